// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
enum Big {
    Zero = 0,
    All = 0xFFFF_FFFF_FFFF_FFFF,
}
impl Big {
    #[doc = r" Returns the underlying raw value of this bitfield."]
    pub const fn raw_value(self) -> u64 {
        (self as u64)
    }
    #[doc = r" Creates a new instance of this bitfield with the given raw value."]
    pub const fn new_with_raw_value(value: u64) -> ::core::result::Result<Self, u64> {
        match value {
            (0) => ::core::result::Result::Ok(Self::Zero),
            (0xFFFF_FFFF_FFFF_FFFF) => ::core::result::Result::Ok(Self::All),
            value => ::core::result::Result::Err(value)
        }
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  Big  @3:6
// span  Zero  @4:5
// span  =  @4:10
// span  0  @4:12
// span  ,  @4:13
// span  All  @5:5
// span  =  @5:9
// span  0xFFFF_FFFF_FFFF_FFFF  @5:11
// span  ,  @5:32
// span  Big  @3:6
// span  u64  @2:11
// span  u64  @2:11
// span  u64  @2:11
// span  u64  @2:11
// span  0  @4:12
// span  Zero  @4:5
// span  0xFFFF_FFFF_FFFF_FFFF  @5:11
// span  All  @5:5
