// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[repr(C)]
struct Wide {
    raw_value: u128,
}
impl Wide {
    #[doc = r" An instance with every bit zero"]
    pub const ZERO: Self = Self::new_with_raw_value(0);
    #[doc = r" Returns the underlying raw value of this bitfield"]
    #[inline]
    pub const fn raw_value(&self) -> u128 {
        self.raw_value
    }
    #[doc = r" Creates a new instance of this bitfield with the given raw value."]
    #[doc = r""]
    #[doc = r" No checks are performed on the value, so it is possible to set bits that don't have any"]
    #[doc = r" accessors specified."]
    #[inline]
    pub const fn new_with_raw_value(value: u128) -> Wide {
        Wide {
            raw_value: value
        }
    }
    #[doc = r" Creates a builder for this bitfield which ensures that all writable fields are initialized"]
    pub const fn builder() -> PartialWide<0> {
        PartialWide(Wide::new_with_raw_value(0))
    }
    #[inline]
    pub const fn value(&self) -> i128 {
        self.raw_value as i128
    }
    #[inline]
    pub const fn with_value(&self, field_value: i128) -> Self {
        Self {
            raw_value: field_value as u128 as u128
        }
    }
    #[inline]
    pub fn set_value(&mut self, field_value: i128) {
        self.raw_value = field_value as u128 as u128;
    }
}
#[doc = r" A builder that offers `build` once every writable field has been set"]
struct PartialWide<const MASK: u128>(Wide);
impl PartialWide<0x0> {
    pub const fn with_value(&self, value: i128) -> PartialWide<0xffffffffffffffffffffffffffffffff> {
        PartialWide(self.0. with_value(value))
    }
}
impl PartialWide<0xffffffffffffffffffffffffffffffff> {
    #[doc = r" Builds the bitfield from the values passed into this builder"]
    pub const fn build(&self) -> Wide {
        self.0
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  Wide  @4:8
// span  Wide  @4:8
// span  u128  @3:12
// span  u128  @3:12
// span  Wide  @4:8
// span  Wide  @4:8
// span  Wide  @4:8
// span  value  @6:5
// span  i128  @6:12
// span  i128  @6:12
// span  i128  @6:12
// span  i128  @6:12
// span  Wide  @4:8
// span  i128  @6:12
// span  Wide  @4:8
