// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

::core::compile_error! {
    "expected `enum`"
}

// compile_error @4:5..4:11: "expected `enum`"
