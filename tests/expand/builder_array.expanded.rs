// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[repr(C)]
struct Pair {
    raw_value: u8,
}
impl Pair {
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
    pub const fn new_with_raw_value(value: u8) -> Pair {
        Pair {
            raw_value: value
        }
    }
    #[doc = r" Creates a builder for this bitfield which ensures that all writable fields are initialized"]
    pub const fn builder() -> PartialPair<0> {
        PartialPair(Pair::new_with_raw_value(0))
    }
    #[inline]
    pub const fn nibbles(&self, index: usize) -> u4 {
        ::core::assert!(index < 2usize);
        slimnum::u4::extract_u8(self.raw_value, 0usize + index * 4usize)
    }
    #[inline]
    pub const fn with_nibbles(&self, index: usize, field_value: u4) -> Self {
        ::core::assert!(index < 2usize);
        Self {
            raw_value: {
                let effective_index = 0usize + index * 4usize;
                (self.raw_value & !(((1u8 << 4usize) - 1u8) << effective_index)) | ((field_value.value() as u8) << effective_index)
            }
        }
    }
    #[inline]
    pub fn set_nibbles(&mut self, index: usize, field_value: u4) {
        ::core::assert!(index < 2usize);
        self.raw_value = {
            let effective_index = 0usize + index * 4usize;
            (self.raw_value & !(((1u8 << 4usize) - 1u8) << effective_index)) | ((field_value.value() as u8) << effective_index)
        };
    }
}
#[doc = r" A builder that offers `build` once every writable field has been set"]
struct PartialPair<const MASK: u8>(Pair);
impl PartialPair<0x0> {
    pub const fn with_nibbles(&self, value: [u4; 2usize]) -> PartialPair<0xff> {
        PartialPair(self.0.with_nibbles(0usize, value[0usize]).with_nibbles(1usize, value[1usize]))
    }
}
impl PartialPair<0xff> {
    #[doc = r" Builds the bitfield from the values passed into this builder"]
    pub const fn build(&self) -> Pair {
        self.0
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  Pair  @3:8
// span  Pair  @3:8
// span  u8  @2:12
// span  u8  @2:12
// span  Pair  @3:8
// span  Pair  @3:8
// span  Pair  @3:8
// span  nibbles  @5:5
// span  u4  @5:15
// span  u4  @5:15
// span  u4  @5:15
// span  Pair  @3:8
// span  u4  @5:15
// span  Pair  @3:8
