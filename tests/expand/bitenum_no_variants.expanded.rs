// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
enum Never {}
impl Never {
    #[doc = r" Returns the underlying raw value of this bitfield."]
    pub const fn raw_value(self) -> u16 {
        (self as u16)
    }
    #[doc = r" Creates a new instance of this bitfield with the given raw value."]
    pub const fn new_with_raw_value(value: u16) -> ::core::result::Result<Self, u16> {
        match value {
            value => ::core::result::Result::Err(value)
        }
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  Never  @3:6
// span  Never  @3:6
// span  u16  @2:11
// span  u16  @2:11
// span  u16  @2:11
// span  u16  @2:11
