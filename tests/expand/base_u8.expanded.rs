// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[repr(C)]
#[doc = " Flags"]
#[allow(dead_code)]
pub(crate) struct G {
    raw_value: u8,
}
impl G {
    #[doc = r" An instance with every bit zero"]
    pub const ZERO: Self = Self::new_with_raw_value(0);
    #[doc = r" Returns the underlying raw value of this bitfield"]
    #[inline]
    pub const fn raw_value(&self) -> u8 {
        self.raw_value
    }
    #[doc = r" Creates a new instance of this bitfield with the given raw value."]
    #[doc = r""]
    #[doc = r" No checks are performed on the value, so it is possible to set bits that don't have any"]
    #[doc = r" accessors specified."]
    #[inline]
    pub const fn new_with_raw_value(value: u8) -> G {
        G {
            raw_value: value
        }
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  #  @5:1  (input: /// Flags)
// span  […]  @5:1
// span  doc  @5:1  (input: /// Flags)
// span  =  @5:1  (input: /// Flags)
// span  " Flags"  @5:1  (input: /// Flags)
// span  #  @6:1
// span  […]  @6:2
// span  allow  @6:3
// span  (…)  @6:8
// span  dead_code  @6:9
// span  pub  @7:1
// span  (…)  @7:4
// span  crate  @7:5
// span  G  @7:19
// span  G  @7:19
// span  u8  @4:12
// span  u8  @4:12
// span  G  @7:19
// span  G  @7:19
