// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[doc = " Doc"]
#[derive(Clone, Debug)]
#[repr(u8)]
pub(crate) enum Mode {
    A = 0b101,
    B = 1_0,
    C = 7u8,
}
impl Mode {
    #[doc = r" Returns the underlying raw value of this bitfield."]
    pub const fn raw_value(self) -> slimnum::u7 {
        (self as u8)
    }
    #[doc = r" Creates a new instance of this bitfield with the given raw value."]
    pub const fn new_with_raw_value(value: slimnum::u7) -> ::core::result::Result<Self, u8> {
        match value {
            (0b101) => ::core::result::Result::Ok(Self::A),
            (1_0) => ::core::result::Result::Ok(Self::B),
            (7u8) => ::core::result::Result::Ok(Self::C),
            value => ::core::result::Result::Err(value)
        }
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  #  @4:1  (input: /// Doc)
// span  […]  @4:1
// span  doc  @4:1  (input: /// Doc)
// span  =  @4:1  (input: /// Doc)
// span  " Doc"  @4:1  (input: /// Doc)
// span  #  @5:1
// span  […]  @5:2
// span  derive  @5:3
// span  (…)  @5:9
// span  Clone  @5:10
// span  ,  @5:15
// span  Debug  @5:17
// span  #  @6:1
// span  […]  @6:2
// span  repr  @6:3
// span  (…)  @6:7
// span  u8  @6:8
// span  pub  @7:1
// span  (…)  @7:4
// span  crate  @7:5
// span  Mode  @7:17
// span  A  @11:5
// span  =  @11:7
// span  0b101  @11:9
// span  ,  @11:14
// span  B  @12:5
// span  =  @12:7
// span  1_0  @12:9
// span  ,  @12:12
// span  C  @13:5
// span  =  @13:7
// span  7u8  @13:9
// span  ,  @13:12
// span  Mode  @7:17
// span  slimnum  @3:11
// span  :  @3:18
// span  :  @3:19
// span  u7  @3:20
// span  u8  @3:11  (input: slimnum)
// span  slimnum  @3:11
// span  :  @3:18
// span  :  @3:19
// span  u7  @3:20
// span  u8  @3:11  (input: slimnum)
// span  0b101  @11:9
// span  A  @11:5
// span  1_0  @12:9
// span  B  @12:5
// span  7u8  @13:9
// span  C  @13:5
