// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[repr(C)]
struct Status {
    raw_value: u8,
}
impl Status {
    #[doc = r" An instance with every bit zero"]
    pub const ZERO: Self = Self::new_with_raw_value(0);
    const DEFAULT_RAW_VALUE: u8 = 0;
    #[doc = "An instance that uses the default value 0"]
    #[inline]
    pub const DEFAULT: Self = Self::new_with_raw_value(Self::DEFAULT_RAW_VALUE);#[doc = r" Returns the default value; deprecated in favour of `DEFAULT` and `Default`"]
    #[deprecated(note = "Use Status::Default (or Status::DEFAULT in const context) instead")]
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
    pub const fn new_with_raw_value(value: u8) -> Status {
        Status {
            raw_value: value
        }
    }
    #[doc = r" Creates a builder for this bitfield which ensures that all writable fields are initialized"]
    pub const fn builder() -> PartialStatus<0> {
        PartialStatus(Status::DEFAULT)
    }
    #[inline]
    pub const fn low(&self) -> u4 {
        slimnum::u4::extract_u8(self.raw_value, 0usize)
    }
    #[inline]
    pub const fn with_high(&self, field_value: u4) -> Self {
        Self {
            raw_value: (self.raw_value & !(((1u8 << 4usize) - 1u8) << 4usize)) | ((field_value.value() as u8) << 4usize)
        }
    }
    #[inline]
    pub fn set_high(&mut self, field_value: u4) {
        self.raw_value = (self.raw_value & !(((1u8 << 4usize) - 1u8) << 4usize)) | ((field_value.value() as u8) << 4usize);
    }
}
impl ::core::default::Default for Status {
    fn default() -> Self {
        Self::DEFAULT
    }
}
#[doc = r" A builder that offers `build` once every writable field has been set"]
struct PartialStatus<const MASK: u8>(Status);
impl PartialStatus<0x0> {
    pub const fn with_high(&self, value: u4) -> PartialStatus<0xf0> {
        PartialStatus(self.0. with_high(value))
    }
}
impl PartialStatus<0xf0> {
    #[doc = r" Builds the bitfield from the values passed into this builder"]
    pub const fn build(&self) -> Status {
        self.0
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  Status  @4:8
// span  Status  @4:8
// span  u8  @3:12
// span  0  @3:26
// span  u8  @3:12
// span  u8  @3:12
// span  Status  @4:8
// span  Status  @4:8
// span  Status  @4:8
// span  low  @6:5
// span  u4  @6:10
// span  u4  @8:11
// span  u4  @8:11
// span  Status  @4:8
// span  Status  @4:8
// span  u4  @8:11
// span  Status  @4:8
