// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[repr(C)]
struct Status {
    raw_value: u8,
}
impl Status {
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
    pub const fn new_with_raw_value(value: u8) -> Status {
        Status {
            raw_value: value
        }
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

// Tokens with a user span, in output order, at the input line:column they point at.
// span  Status  @3:8
// span  Status  @3:8
// span  u8  @2:12
// span  u8  @2:12
// span  Status  @3:8
// span  Status  @3:8
// span  low  @5:5
// span  u4  @5:10
// span  u4  @7:11
// span  u4  @7:11
