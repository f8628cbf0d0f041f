// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[repr(C)]
struct Halves {
    raw_value: u64,
}
impl Halves {
    #[doc = r" An instance with every bit zero"]
    pub const ZERO: Self = Self::new_with_raw_value(0);
    #[doc = r" Returns the underlying raw value of this bitfield"]
    #[inline]
    pub const fn raw_value(&self) -> u64 {
        self.raw_value
    }
    #[doc = r" Creates a new instance of this bitfield with the given raw value."]
    #[doc = r""]
    #[doc = r" No checks are performed on the value, so it is possible to set bits that don't have any"]
    #[doc = r" accessors specified."]
    #[inline]
    pub const fn new_with_raw_value(value: u64) -> Halves {
        Halves {
            raw_value: value
        }
    }
    #[doc = r" Creates a builder for this bitfield which ensures that all writable fields are initialized"]
    pub const fn builder() -> PartialHalves<0> {
        PartialHalves(Halves::new_with_raw_value(0))
    }
    #[inline]
    pub const fn halves(&self, index: usize) -> u32 {
        ::core::assert!(index < 2usize);
        ((((self.raw_value >> (0usize + index * 32usize)) & ((1u64 << 32usize) - 1u64)) << 0usize)) as u32
    }
    #[inline]
    pub const fn with_halves(&self, index: usize, field_value: u32) -> Self {
        ::core::assert!(index < 2usize);
        Self {
            raw_value: {
                let effective_index = 0usize + index * 32usize;
                (self.raw_value & !(((1u64 << 32usize) - 1u64) << effective_index)) | ((field_value as u64) << effective_index)
            }
        }
    }
    #[inline]
    pub fn set_halves(&mut self, index: usize, field_value: u32) {
        ::core::assert!(index < 2usize);
        self.raw_value = {
            let effective_index = 0usize + index * 32usize;
            (self.raw_value & !(((1u64 << 32usize) - 1u64) << effective_index)) | ((field_value as u64) << effective_index)
        };
    }
}
#[doc = r" A builder that offers `build` once every writable field has been set"]
struct PartialHalves<const MASK: u64>(Halves);
impl PartialHalves<0x0> {
    pub const fn with_halves(&self, value: [u32; 2usize]) -> PartialHalves<0xffffffffffffffff> {
        PartialHalves(self.0.with_halves(0usize, value[0usize]).with_halves(1usize, value[1usize]))
    }
}
impl PartialHalves<0xffffffffffffffff> {
    #[doc = r" Builds the bitfield from the values passed into this builder"]
    pub const fn build(&self) -> Halves {
        self.0
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  Halves  @4:8
// span  Halves  @4:8
// span  u64  @3:12
// span  u64  @3:12
// span  Halves  @4:8
// span  Halves  @4:8
// span  Halves  @4:8
// span  halves  @6:5
// span  u32  @6:14
// span  u32  @6:14
// span  u32  @6:14
// span  u32  @6:14
// span  Halves  @4:8
// span  u32  @6:14
// span  Halves  @4:8
