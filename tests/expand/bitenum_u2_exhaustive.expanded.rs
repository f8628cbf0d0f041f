// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
pub enum Mode {
    Off = 0,
    Low = 1,
    High = 2,
    Max = 3,
}
impl Mode {
    #[doc = r" Returns the underlying raw value of this bitfield."]
    pub const fn raw_value(self) -> slimnum::UInt::<u8, 2usize> {
        slimnum::UInt::<u8, 2usize> ::new(self as u8)
    }
    #[doc = r" Creates a new instance of this bitfield with the given raw value."]
    pub const fn new_with_raw_value(value: slimnum::UInt::<u8, 2usize>) -> Self {
        match value.value() {
            (0) => (Self::Off),
            (1) => (Self::Low),
            (2) => (Self::High),
            (3) => (Self::Max),
            _ => ::core::unreachable!()
        }
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  pub  @3:1
// span  Mode  @3:10
// span  Off  @4:5
// span  =  @4:9
// span  0  @4:11
// span  ,  @4:12
// span  Low  @5:5
// span  =  @5:9
// span  1  @5:11
// span  ,  @5:12
// span  High  @6:5
// span  =  @6:10
// span  2  @6:12
// span  ,  @6:13
// span  Max  @7:5
// span  =  @7:9
// span  3  @7:11
// span  ,  @7:12
// span  Mode  @3:10
// span  u8  @2:11  (input: u2)
// span  u8  @2:11  (input: u2)
// span  u8  @2:11  (input: u2)
// span  u8  @2:11  (input: u2)
// span  0  @4:11
// span  Off  @4:5
// span  1  @5:11
// span  Low  @5:5
// span  2  @6:12
// span  High  @6:5
// span  3  @7:11
// span  Max  @7:5
