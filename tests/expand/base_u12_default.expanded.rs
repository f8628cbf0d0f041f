// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[repr(C)]
#[allow(dead_code)]
pub struct Named {
    raw_value: u16,
}
impl Named {
    #[doc = r" An instance with every bit zero"]
    pub const ZERO: Self = Self::new_with_raw_value(u12::new(0));
    const DEFAULT_RAW_VALUE: u12 = u12::new(0x1F);
    #[doc = "An instance that uses the default value 0x1F"]
    #[inline]
    pub const DEFAULT: Self = Self::new_with_raw_value(Self::DEFAULT_RAW_VALUE);#[doc = r" Returns the default value; deprecated in favour of `DEFAULT` and `Default`"]
    #[deprecated(note = "Use Named::Default (or Named::DEFAULT in const context) instead")]
    pub const fn new() -> Self {
        Self::DEFAULT
    }
    #[doc = r" Returns the underlying raw value of this bitfield"]
    #[inline]
    pub const fn raw_value(&self) -> u12 {
        u12::extract_u16(self.raw_value, 0)
    }
    #[doc = r" Creates a new instance of this bitfield with the given raw value."]
    #[doc = r""]
    #[doc = r" No checks are performed on the value, so it is possible to set bits that don't have any"]
    #[doc = r" accessors specified."]
    #[inline]
    pub const fn new_with_raw_value(value: u12) -> Named {
        Named {
            raw_value: value.value()
        }
    }
    #[doc = r" Creates a builder for this bitfield which ensures that all writable fields are initialized"]
    pub const fn builder() -> PartialNamed<0> {
        PartialNamed(Named::DEFAULT)
    }
}
impl ::core::default::Default for Named {
    fn default() -> Self {
        Self::DEFAULT
    }
}
#[doc = r" A builder that offers `build` once every writable field has been set"]
pub struct PartialNamed<const MASK: u16>(Named);
impl PartialNamed<0x0> {
    #[doc = r" Builds the bitfield from the values passed into this builder"]
    pub const fn build(&self) -> Named {
        self.0
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  #  @4:1
// span  […]  @4:2
// span  allow  @4:3
// span  (…)  @4:8
// span  dead_code  @4:9
// span  pub  @5:1
// span  Named  @5:12
// span  Named  @5:12
// span  u12  @3:12
// span  u12  @3:12
// span  u12  @3:12
// span  0x1F  @3:27
// span  u12  @3:12
// span  u12  @3:12
// span  u12  @3:12
// span  Named  @5:12
// span  Named  @5:12
// span  Named  @5:12
// span  Named  @5:12
// span  pub  @5:1
// span  Named  @5:12
// span  Named  @5:12
