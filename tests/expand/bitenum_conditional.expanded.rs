// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
enum Mode {
    Off = 0,
    Low = 1,
    #[doc = " High."]
    #[cfg(test)]
    #[cfg_attr(test, allow(dead_code))]
    #[cfg(feature = "x")]
    #[other]
    High = 2,
    Max = 3,
}
impl Mode {
    #[doc = r" Returns the underlying raw value of this bitfield."]
    pub const fn raw_value(self) -> slimnum::UInt::<u8, 2usize> {
        slimnum::UInt::<u8, 2usize> ::new(self as u8)
    }
    #[doc = r" Creates a new instance of this bitfield with the given raw value."]
    pub const fn new_with_raw_value(value: slimnum::UInt::<u8, 2usize>) -> ::core::result::Result<Self, u8> {
        match value.value() {
            (0) => ::core::result::Result::Ok(Self::Off),
            (1) => ::core::result::Result::Ok(Self::Low),
            #[cfg(test)]
            #[cfg(feature = "x")]
            (2) => ::core::result::Result::Ok(Self::High),
            (3) => ::core::result::Result::Ok(Self::Max),
            value => ::core::result::Result::Err(value)
        }
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  Mode  @4:6
// span  Off  @5:5
// span  =  @5:9
// span  0  @5:11
// span  ,  @5:12
// span  Low  @6:5
// span  =  @6:9
// span  1  @6:11
// span  ,  @6:12
// span  #  @7:5  (input: /// High.)
// span  […]  @7:5
// span  doc  @7:5  (input: /// High.)
// span  =  @7:5  (input: /// High.)
// span  " High."  @7:5  (input: /// High.)
// span  #  @8:5
// span  […]  @8:6
// span  cfg  @8:7
// span  (…)  @8:10
// span  test  @8:11
// span  #  @9:5
// span  […]  @9:6
// span  cfg_attr  @9:7
// span  (…)  @9:15
// span  test  @9:16
// span  ,  @9:20
// span  allow  @9:22
// span  (…)  @9:27
// span  dead_code  @9:28
// span  #  @10:5
// span  […]  @10:6
// span  cfg  @10:7
// span  (…)  @10:10
// span  feature  @10:11
// span  =  @10:19
// span  "x"  @10:21
// span  #  @11:5
// span  […]  @11:6
// span  other  @11:7
// span  High  @12:5
// span  =  @12:10
// span  2  @12:12
// span  ,  @12:13
// span  Max  @13:5
// span  =  @13:9
// span  3  @13:11
// span  ,  @13:12
// span  Mode  @4:6
// span  u8  @3:11  (input: u2)
// span  u8  @3:11  (input: u2)
// span  u8  @3:11  (input: u2)
// span  u8  @3:11  (input: u2)
// span  u8  @3:11  (input: u2)
// span  0  @5:11
// span  Off  @5:5
// span  1  @6:11
// span  Low  @6:5
// span  #  @8:5
// span  […]  @8:6
// span  cfg  @8:7
// span  (…)  @8:10
// span  test  @8:11
// span  #  @10:5
// span  […]  @10:6
// span  cfg  @10:7
// span  (…)  @10:10
// span  feature  @10:11
// span  =  @10:19
// span  "x"  @10:21
// span  2  @12:12
// span  High  @12:5
// span  3  @13:11
// span  Max  @13:5
