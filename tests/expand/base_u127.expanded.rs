// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[repr(C)]
struct Big {
    raw_value: u128,
}
impl Big {
    #[doc = r" An instance with every bit zero"]
    pub const ZERO: Self = Self::new_with_raw_value(u127::new(0));
    #[doc = r" Returns the underlying raw value of this bitfield"]
    #[inline]
    pub const fn raw_value(&self) -> u127 {
        u127::extract_u128(self.raw_value, 0)
    }
    #[doc = r" Creates a new instance of this bitfield with the given raw value."]
    #[doc = r""]
    #[doc = r" No checks are performed on the value, so it is possible to set bits that don't have any"]
    #[doc = r" accessors specified."]
    #[inline]
    pub const fn new_with_raw_value(value: u127) -> Big {
        Big {
            raw_value: value.value()
        }
    }
    #[doc = r" Creates a builder for this bitfield which ensures that all writable fields are initialized"]
    pub const fn builder() -> PartialBig<0> {
        const ZERO: u127 = u127::new(0);
        PartialBig(Big::new_with_raw_value(ZERO))
    }
    #[inline]
    pub const fn value(&self) -> u127 {
        slimnum::u127::extract_u128(self.raw_value, 0usize)
    }
    #[inline]
    pub const fn with_value(&self, field_value: u127) -> Self {
        Self {
            raw_value: (self.raw_value & !(((1u128 << 127usize) - 1u128) << 0usize)) | ((field_value.value() as u128) << 0usize)
        }
    }
    #[inline]
    pub fn set_value(&mut self, field_value: u127) {
        self.raw_value = (self.raw_value & !(((1u128 << 127usize) - 1u128) << 0usize)) | ((field_value.value() as u128) << 0usize);
    }
}
#[doc = r" A builder that offers `build` once every writable field has been set"]
struct PartialBig<const MASK: u128>(Big);
impl PartialBig<0x0> {
    pub const fn with_value(&self, value: u127) -> PartialBig<0x7fffffffffffffffffffffffffffffff> {
        PartialBig(self.0. with_value(value))
    }
}
impl PartialBig<0x7fffffffffffffffffffffffffffffff> {
    #[doc = r" Builds the bitfield from the values passed into this builder"]
    pub const fn build(&self) -> Big {
        self.0
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  Big  @3:8
// span  Big  @3:8
// span  u127  @2:12
// span  u127  @2:12
// span  u127  @2:12
// span  u127  @2:12
// span  Big  @3:8
// span  Big  @3:8
// span  u127  @2:12
// span  u127  @2:12
// span  Big  @3:8
// span  value  @5:5
// span  u127  @5:12
// span  u127  @5:12
// span  u127  @5:12
// span  Big  @3:8
// span  u127  @5:12
// span  Big  @3:8
