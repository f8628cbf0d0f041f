// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[repr(C)]
struct Fixed {
    raw_value: u8,
}
impl Fixed {
    #[doc = r" An instance with every bit zero"]
    pub const ZERO: Self = Self::new_with_raw_value(0);
    const DEFAULT_RAW_VALUE: u8 = 7;
    #[doc = "An instance that uses the default value 7"]
    #[inline]
    pub const DEFAULT: Self = Self::new_with_raw_value(Self::DEFAULT_RAW_VALUE);#[doc = r" Returns the default value; deprecated in favour of `DEFAULT` and `Default`"]
    #[deprecated(note = "Use Fixed::Default (or Fixed::DEFAULT in const context) instead")]
    pub const fn new() -> Self {
        Self::DEFAULT
    }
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
    pub const fn new_with_raw_value(value: u8) -> Fixed {
        Fixed {
            raw_value: value
        }
    }
    #[doc = r" Creates a builder for this bitfield which ensures that all writable fields are initialized"]
    pub const fn builder() -> PartialFixed<0> {
        PartialFixed(Fixed::DEFAULT)
    }
    #[inline]
    pub const fn all(&self) -> u8 {
        self.raw_value as u8
    }
}
impl ::core::default::Default for Fixed {
    fn default() -> Self {
        Self::DEFAULT
    }
}
#[doc = r" A builder that offers `build` once every writable field has been set"]
struct PartialFixed<const MASK: u8>(Fixed);
impl PartialFixed<0x0> {
    #[doc = r" Builds the bitfield from the values passed into this builder"]
    pub const fn build(&self) -> Fixed {
        self.0
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  Fixed  @3:8
// span  Fixed  @3:8
// span  u8  @2:12
// span  7  @2:26
// span  u8  @2:12
// span  u8  @2:12
// span  Fixed  @3:8
// span  Fixed  @3:8
// span  Fixed  @3:8
// span  all  @5:5
// span  u8  @5:10
// span  u8  @5:10
// span  Fixed  @3:8
// span  Fixed  @3:8
// span  Fixed  @3:8
