// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
enum Mode {
    Off = 0,
    Max = 5
}
impl Mode {
    #[doc = r" Returns the underlying raw value of this bitfield."]
    pub const fn raw_value(self) -> slimnum::UInt::<u8, 3usize> {
        slimnum::UInt::<u8, 3usize> ::new(self as u8)
    }
    #[doc = r" Creates a new instance of this bitfield with the given raw value."]
    pub const fn new_with_raw_value(value: slimnum::UInt::<u8, 3usize>) -> ::core::result::Result<Self, u8> {
        match value.value() {
            (0) => ::core::result::Result::Ok(Self::Off),
            (5) => ::core::result::Result::Ok(Self::Max),
            value => ::core::result::Result::Err(value)
        }
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  Mode  @3:6
// span  Off  @4:5
// span  =  @4:9
// span  0  @4:11
// span  ,  @4:12
// span  Max  @5:5
// span  =  @5:9
// span  5  @5:11
// span  Mode  @3:6
// span  u8  @2:11  (input: u3)
// span  u8  @2:11  (input: u3)
// span  u8  @2:11  (input: u3)
// span  u8  @2:11  (input: u3)
// span  u8  @2:11  (input: u3)
// span  0  @4:11
// span  Off  @4:5
// span  5  @5:11
// span  Max  @5:5
