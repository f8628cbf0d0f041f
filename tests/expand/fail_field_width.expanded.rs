// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

::core::compile_error! {
    "bitfield!: Field a has type u8, which doesn't match the number of bits (4) that are being used for it"
}

// compile_error @5:8..5:10: "bitfield!: Field a has type u8, which doesn't match the number of bits (4) that are being used for it"
