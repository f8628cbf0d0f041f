// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

::core::compile_error! {
    "Invalid attribute. Expected either 'uN' where N in range 1..=64, or 'exhaustive = …'."
}

// compile_error @2:11..2:13: "Invalid attribute. Expected either 'uN' where N in range 1..=64, or 'exhaustive = …'."
