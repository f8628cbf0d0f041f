// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[repr(C)]
struct Odd {
    raw_value: u16,
}
impl Odd {
    #[doc = r" An instance with every bit zero"]
    pub const ZERO: Self = Self::new_with_raw_value(0);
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
    pub const fn new_with_raw_value(value: u16) -> Odd {
        Odd {
            raw_value: value
        }
    }
    #[doc = r" Creates a builder for this bitfield which ensures that all writable fields are initialized"]
    pub const fn builder() -> PartialOdd<0> {
        PartialOdd(Odd::new_with_raw_value(0))
    }
    #[inline]
    pub const fn five(&self) -> u5 {
        slimnum::u5::extract_u16(self.raw_value, 0usize)
    }
    #[inline]
    pub const fn with_five(&self, field_value: u5) -> Self {
        Self {
            raw_value: (self.raw_value & !(((1u16 << 5usize) - 1u16) << 0usize)) | ((field_value.value() as u16) << 0usize)
        }
    }
    #[inline]
    pub fn set_five(&mut self, field_value: u5) {
        self.raw_value = (self.raw_value & !(((1u16 << 5usize) - 1u16) << 0usize)) | ((field_value.value() as u16) << 0usize);
    }
    #[inline]
    pub const fn one(&self) -> u1 {
        slimnum::u1::extract_u16(self.raw_value, 5usize)
    }
    #[inline]
    pub const fn with_one(&self, field_value: u1) -> Self {
        Self {
            raw_value: (self.raw_value & !(((1u16 << 1usize) - 1u16) << 5usize)) | ((field_value.value() as u16) << 5usize)
        }
    }
    #[inline]
    pub fn set_one(&mut self, field_value: u1) {
        self.raw_value = (self.raw_value & !(((1u16 << 1usize) - 1u16) << 5usize)) | ((field_value.value() as u16) << 5usize);
    }
    #[inline]
    pub const fn ten(&self) -> u10 {
        slimnum::u10::extract_u16(self.raw_value, 6usize)
    }
    #[inline]
    pub const fn with_ten(&self, field_value: u10) -> Self {
        Self {
            raw_value: (self.raw_value & !(((1u16 << 10usize) - 1u16) << 6usize)) | ((field_value.value() as u16) << 6usize)
        }
    }
    #[inline]
    pub fn set_ten(&mut self, field_value: u10) {
        self.raw_value = (self.raw_value & !(((1u16 << 10usize) - 1u16) << 6usize)) | ((field_value.value() as u16) << 6usize);
    }
}
#[doc = r" A builder that offers `build` once every writable field has been set"]
struct PartialOdd<const MASK: u16>(Odd);
impl PartialOdd<0x0> {
    pub const fn with_five(&self, value: u5) -> PartialOdd<0x1f> {
        PartialOdd(self.0. with_five(value))
    }
}
impl PartialOdd<0x1f> {
    pub const fn with_one(&self, value: u1) -> PartialOdd<0x3f> {
        PartialOdd(self.0. with_one(value))
    }
}
impl PartialOdd<0x3f> {
    pub const fn with_ten(&self, value: u10) -> PartialOdd<0xffff> {
        PartialOdd(self.0. with_ten(value))
    }
}
impl PartialOdd<0xffff> {
    #[doc = r" Builds the bitfield from the values passed into this builder"]
    pub const fn build(&self) -> Odd {
        self.0
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  Odd  @4:8
// span  Odd  @4:8
// span  u16  @3:12
// span  u16  @3:12
// span  Odd  @4:8
// span  Odd  @4:8
// span  Odd  @4:8
// span  five  @6:5
// span  u5  @6:11
// span  u5  @6:11
// span  u5  @6:11
// span  one  @8:5
// span  u1  @8:10
// span  u1  @8:10
// span  u1  @8:10
// span  ten  @10:5
// span  u10  @10:10
// span  u10  @10:10
// span  u10  @10:10
// span  Odd  @4:8
// span  u5  @6:11
// span  u1  @8:10
// span  u10  @10:10
// span  Odd  @4:8
