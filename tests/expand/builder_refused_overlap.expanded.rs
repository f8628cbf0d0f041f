// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[repr(C)]
struct Shared {
    raw_value: u8,
}
impl Shared {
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
    pub const fn new_with_raw_value(value: u8) -> Shared {
        Shared {
            raw_value: value
        }
    }
    #[inline]
    pub const fn a(&self) -> u4 {
        slimnum::u4::extract_u8(self.raw_value, 0usize)
    }
    #[inline]
    pub const fn with_a(&self, field_value: u4) -> Self {
        Self {
            raw_value: (self.raw_value & !(((1u8 << 4usize) - 1u8) << 0usize)) | ((field_value.value() as u8) << 0usize)
        }
    }
    #[inline]
    pub fn set_a(&mut self, field_value: u4) {
        self.raw_value = (self.raw_value & !(((1u8 << 4usize) - 1u8) << 0usize)) | ((field_value.value() as u8) << 0usize);
    }
    #[inline]
    pub const fn b(&self) -> u5 {
        slimnum::u5::extract_u8(self.raw_value, 3usize)
    }
    #[inline]
    pub const fn with_b(&self, field_value: u5) -> Self {
        Self {
            raw_value: (self.raw_value & !(((1u8 << 5usize) - 1u8) << 3usize)) | ((field_value.value() as u8) << 3usize)
        }
    }
    #[inline]
    pub fn set_b(&mut self, field_value: u5) {
        self.raw_value = (self.raw_value & !(((1u8 << 5usize) - 1u8) << 3usize)) | ((field_value.value() as u8) << 3usize);
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  Shared  @3:8
// span  Shared  @3:8
// span  u8  @2:12
// span  u8  @2:12
// span  Shared  @3:8
// span  Shared  @3:8
// span  a  @5:5
// span  u4  @5:8
// span  u4  @5:8
// span  u4  @5:8
// span  b  @7:5
// span  u5  @7:8
// span  u5  @7:8
// span  u5  @7:8
