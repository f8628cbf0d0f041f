// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

::core::compile_error! {
    "bitfield!: Supported values for base data type are u8, u16, u32, u64, u128. i32 is invalid"
}

// compile_error @2:12..2:15: "bitfield!: Supported values for base data type are u8, u16, u32, u64, u128. i32 is invalid"
