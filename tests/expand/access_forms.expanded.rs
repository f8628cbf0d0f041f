// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[repr(C)]
struct Access {
    raw_value: u32,
}
impl Access {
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
    pub const fn new_with_raw_value(value: u32) -> Access {
        Access {
            raw_value: value
        }
    }
    #[inline]
    pub const fn read(&self) -> u8 {
        ((((self.raw_value >> (8usize)) & ((1u32 << 8usize) - 1u32)) << 0usize)) as u8
    }
    #[inline]
    pub const fn with_write(&self, field_value: u8) -> Self {
        Self {
            raw_value: (self.raw_value & !(((1u32 << 8usize) - 1u32) << 16usize)) | ((field_value as u32) << 16usize)
        }
    }
    #[inline]
    pub fn set_write(&mut self, field_value: u8) {
        self.raw_value = (self.raw_value & !(((1u32 << 8usize) - 1u32) << 16usize)) | ((field_value as u32) << 16usize);
    }
    #[inline]
    pub const fn both(&self) -> u8 {
        ((((self.raw_value >> (24usize)) & ((1u32 << 8usize) - 1u32)) << 0usize)) as u8
    }
    #[inline]
    pub const fn with_both(&self, field_value: u8) -> Self {
        Self {
            raw_value: (self.raw_value & !(((1u32 << 8usize) - 1u32) << 24usize)) | ((field_value as u32) << 24usize)
        }
    }
    #[inline]
    pub fn set_both(&mut self, field_value: u8) {
        self.raw_value = (self.raw_value & !(((1u32 << 8usize) - 1u32) << 24usize)) | ((field_value as u32) << 24usize);
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  Access  @4:8
// span  Access  @4:8
// span  u32  @3:12
// span  u32  @3:12
// span  Access  @4:8
// span  Access  @4:8
// span  read  @8:5
// span  u8  @8:11
// span  u8  @8:11
// span  u8  @10:12
// span  u8  @10:12
// span  both  @12:5
// span  u8  @12:11
// span  u8  @12:11
// span  u8  @12:11
// span  u8  @12:11
