// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[repr(C)]
struct Swapped {
    raw_value: u8,
}
impl Swapped {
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
    pub const fn new_with_raw_value(value: u8) -> Swapped {
        Swapped {
            raw_value: value
        }
    }
    #[doc = r" Creates a builder for this bitfield which ensures that all writable fields are initialized"]
    pub const fn builder() -> PartialSwapped<0> {
        PartialSwapped(Swapped::new_with_raw_value(0))
    }
    #[inline]
    pub const fn a(&self) -> u8 {
        ((((self.raw_value >> (4usize)) & ((1u8 << 4usize) - 1u8)) << 0usize) | (((self.raw_value >> (0usize)) & ((1u8 << 4usize) - 1u8)) << 4usize)) as u8
    }
    #[inline]
    pub const fn with_a(&self, field_value: u8) -> Self {
        Self {
            raw_value: {
                let temp = field_value as u8;
                const CLEAR_MASK: u8 = !(((((1u8 << 4usize) - 1u8) << 4usize) | (((1u8 << 4usize) - 1u8) << 0usize)));
                self.raw_value & CLEAR_MASK | ((((temp >> 0usize) & ((1u8 << 4usize) - 1u8)) << 4usize) | (((temp >> 4usize) & ((1u8 << 4usize) - 1u8)) << 0usize))
            }
        }
    }
    #[inline]
    pub fn set_a(&mut self, field_value: u8) {
        self.raw_value = {
            let temp = field_value as u8;
            const CLEAR_MASK: u8 = !(((((1u8 << 4usize) - 1u8) << 4usize) | (((1u8 << 4usize) - 1u8) << 0usize)));
            self.raw_value & CLEAR_MASK | ((((temp >> 0usize) & ((1u8 << 4usize) - 1u8)) << 4usize) | (((temp >> 4usize) & ((1u8 << 4usize) - 1u8)) << 0usize))
        };
    }
}
#[doc = r" A builder that offers `build` once every writable field has been set"]
struct PartialSwapped<const MASK: u8>(Swapped);
impl PartialSwapped<0x0> {
    pub const fn with_a(&self, value: u8) -> PartialSwapped<0xff> {
        PartialSwapped(self.0. with_a(value))
    }
}
impl PartialSwapped<0xff> {
    #[doc = r" Builds the bitfield from the values passed into this builder"]
    pub const fn build(&self) -> Swapped {
        self.0
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  Swapped  @4:8
// span  Swapped  @4:8
// span  u8  @3:12
// span  u8  @3:12
// span  Swapped  @4:8
// span  Swapped  @4:8
// span  Swapped  @4:8
// span  a  @6:5
// span  u8  @6:8
// span  u8  @6:8
// span  u8  @6:8
// span  u8  @6:8
// span  Swapped  @4:8
// span  u8  @6:8
// span  Swapped  @4:8
