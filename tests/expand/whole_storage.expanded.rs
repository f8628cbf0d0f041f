// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[repr(C)]
struct Word {
    raw_value: u32,
}
impl Word {
    #[doc = r" An instance with every bit zero"]
    pub const ZERO: Self = Self::new_with_raw_value(0);
    #[doc = r" Returns the underlying raw value of this bitfield"]
    #[inline]
    pub const fn raw_value(&self) -> u32 {
        self.raw_value
    }
    #[doc = r" Creates a new instance of this bitfield with the given raw value."]
    #[doc = r""]
    #[doc = r" No checks are performed on the value, so it is possible to set bits that don't have any"]
    #[doc = r" accessors specified."]
    #[inline]
    pub const fn new_with_raw_value(value: u32) -> Word {
        Word {
            raw_value: value
        }
    }
    #[doc = r" Creates a builder for this bitfield which ensures that all writable fields are initialized"]
    pub const fn builder() -> PartialWord<0> {
        PartialWord(Word::new_with_raw_value(0))
    }
    #[inline]
    pub const fn all(&self) -> u32 {
        self.raw_value as u32
    }
    #[inline]
    pub const fn with_all(&self, field_value: u32) -> Self {
        Self {
            raw_value: field_value as u32
        }
    }
    #[inline]
    pub fn set_all(&mut self, field_value: u32) {
        self.raw_value = field_value as u32;
    }
}
#[doc = r" A builder that offers `build` once every writable field has been set"]
struct PartialWord<const MASK: u32>(Word);
impl PartialWord<0x0> {
    pub const fn with_all(&self, value: u32) -> PartialWord<0xffffffff> {
        PartialWord(self.0. with_all(value))
    }
}
impl PartialWord<0xffffffff> {
    #[doc = r" Builds the bitfield from the values passed into this builder"]
    pub const fn build(&self) -> Word {
        self.0
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  Word  @4:8
// span  Word  @4:8
// span  u32  @3:12
// span  u32  @3:12
// span  Word  @4:8
// span  Word  @4:8
// span  Word  @4:8
// span  all  @6:5
// span  u32  @6:10
// span  u32  @6:10
// span  u32  @6:10
// span  u32  @6:10
// span  Word  @4:8
// span  u32  @6:10
// span  Word  @4:8
