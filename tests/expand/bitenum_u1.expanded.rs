// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[derive(Debug, PartialEq)]
pub enum Polarity {
    Low = 0,
    High = 1,
}
impl Polarity {
    #[doc = r" Returns the underlying raw value of this bitfield."]
    pub const fn raw_value(self) -> slimnum::UInt::<u8, 1usize> {
        slimnum::UInt::<u8, 1usize> ::new(self as u8)
    }
    #[doc = r" Creates a new instance of this bitfield with the given raw value."]
    pub const fn new_with_raw_value(value: slimnum::UInt::<u8, 1usize>) -> Self {
        match value.value() {
            (0) => (Self::Low),
            (1) => (Self::High),
            _ => ::core::unreachable!()
        }
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  #  @3:1
// span  […]  @3:2
// span  derive  @3:3
// span  (…)  @3:9
// span  Debug  @3:10
// span  ,  @3:15
// span  PartialEq  @3:17
// span  pub  @4:1
// span  Polarity  @4:10
// span  Low  @5:5
// span  =  @5:9
// span  0  @5:11
// span  ,  @5:12
// span  High  @6:5
// span  =  @6:10
// span  1  @6:12
// span  ,  @6:13
// span  Polarity  @4:10
// span  u8  @2:11  (input: u1)
// span  u8  @2:11  (input: u1)
// span  u8  @2:11  (input: u1)
// span  u8  @2:11  (input: u1)
// span  0  @5:11
// span  Low  @5:5
// span  1  @6:12
// span  High  @6:5
