// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[repr(C)]
pub(super) struct S {
    raw_value: u16,
}
impl S {
    #[doc = r" An instance with every bit zero"]
    pub const ZERO: Self = Self::new_with_raw_value(u12::new(0));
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
    pub const fn new_with_raw_value(value: u12) -> S {
        S {
            raw_value: value.value()
        }
    }
    #[doc = r" Creates a builder for this bitfield which ensures that all writable fields are initialized"]
    pub const fn builder() -> PartialS<0> {
        const ZERO: u12 = u12::new(0);
        PartialS(S::new_with_raw_value(ZERO))
    }
    #[inline]
    pub const fn a(&self) -> u6 {
        slimnum::u6::extract_u16(self.raw_value, 0usize)
    }
    #[inline]
    pub const fn with_a(&self, field_value: u6) -> Self {
        Self {
            raw_value: (self.raw_value & !(((1u16 << 6usize) - 1u16) << 0usize)) | ((field_value.value() as u16) << 0usize)
        }
    }
    #[inline]
    pub fn set_a(&mut self, field_value: u6) {
        self.raw_value = (self.raw_value & !(((1u16 << 6usize) - 1u16) << 0usize)) | ((field_value.value() as u16) << 0usize);
    }
    #[inline]
    pub const fn b(&self) -> u6 {
        slimnum::u6::extract_u16(self.raw_value, 6usize)
    }
    #[inline]
    pub const fn with_b(&self, field_value: u6) -> Self {
        Self {
            raw_value: (self.raw_value & !(((1u16 << 6usize) - 1u16) << 6usize)) | ((field_value.value() as u16) << 6usize)
        }
    }
    #[inline]
    pub fn set_b(&mut self, field_value: u6) {
        self.raw_value = (self.raw_value & !(((1u16 << 6usize) - 1u16) << 6usize)) | ((field_value.value() as u16) << 6usize);
    }
}
#[doc = r" A builder that offers `build` once every writable field has been set"]
pub(super) struct PartialS<const MASK: u16>(S);
impl PartialS<0x0> {
    pub const fn with_a(&self, value: u6) -> PartialS<0x3f> {
        PartialS(self.0. with_a(value))
    }
}
impl PartialS<0x3f> {
    pub const fn with_b(&self, value: u6) -> PartialS<0xfff> {
        PartialS(self.0. with_b(value))
    }
}
impl PartialS<0xfff> {
    #[doc = r" Builds the bitfield from the values passed into this builder"]
    pub const fn build(&self) -> S {
        self.0
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  pub  @4:1
// span  (…)  @4:4
// span  super  @4:5
// span  S  @4:19
// span  S  @4:19
// span  u12  @3:12
// span  u12  @3:12
// span  u12  @3:12
// span  u12  @3:12
// span  S  @4:19
// span  S  @4:19
// span  u12  @3:12
// span  u12  @3:12
// span  S  @4:19
// span  a  @6:5
// span  u6  @6:8
// span  u6  @6:8
// span  u6  @6:8
// span  b  @8:5
// span  u6  @8:8
// span  u6  @8:8
// span  u6  @8:8
// span  pub  @4:1
// span  (…)  @4:4
// span  super  @4:5
// span  S  @4:19
// span  u6  @6:8
// span  u6  @8:8
// span  S  @4:19
