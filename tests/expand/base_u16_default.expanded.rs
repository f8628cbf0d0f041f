// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[repr(C)]
struct R {
    raw_value: u16,
}
impl R {
    #[doc = r" An instance with every bit zero"]
    pub const ZERO: Self = Self::new_with_raw_value(0);
    const DEFAULT_RAW_VALUE: u16 = 7;
    #[doc = "An instance that uses the default value 7"]
    #[inline]
    pub const DEFAULT: Self = Self::new_with_raw_value(Self::DEFAULT_RAW_VALUE);#[doc = r" Returns the default value; deprecated in favour of `DEFAULT` and `Default`"]
    #[deprecated(note = "Use R::Default (or R::DEFAULT in const context) instead")]
    pub const fn new() -> Self {
        Self::DEFAULT
    }
    #[doc = r" Returns the underlying raw value of this bitfield"]
    #[inline]
    pub const fn raw_value(&self) -> u16 {
        self.raw_value
    }
    #[doc = r" Creates a new instance of this bitfield with the given raw value."]
    #[doc = r""]
    #[doc = r" No checks are performed on the value, so it is possible to set bits that don't have any"]
    #[doc = r" accessors specified."]
    #[inline]
    pub const fn new_with_raw_value(value: u16) -> R {
        R {
            raw_value: value
        }
    }
    #[doc = r" Creates a builder for this bitfield which ensures that all writable fields are initialized"]
    pub const fn builder() -> PartialR<0> {
        PartialR(R::DEFAULT)
    }
}
impl ::core::default::Default for R {
    fn default() -> Self {
        Self::DEFAULT
    }
}
#[doc = r" A builder that offers `build` once every writable field has been set"]
struct PartialR<const MASK: u16>(R);
impl PartialR<0x0> {
    #[doc = r" Builds the bitfield from the values passed into this builder"]
    pub const fn build(&self) -> R {
        self.0
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  R  @4:8
// span  R  @4:8
// span  u16  @3:12
// span  7  @3:27
// span  u16  @3:12
// span  u16  @3:12
// span  R  @4:8
// span  R  @4:8
// span  R  @4:8
// span  R  @4:8
// span  R  @4:8
// span  R  @4:8
