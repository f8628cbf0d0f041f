// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

::core::compile_error! {
    "bitfield!: Field x uses bit 14, but the storage has only 8 bits"
}

// compile_error @4:5..4:25: "bitfield!: Field x uses bit 14, but the storage has only 8 bits"
