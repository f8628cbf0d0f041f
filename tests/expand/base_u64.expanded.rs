// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[repr(C)]
pub struct Long {
    raw_value: u64,
}
impl Long {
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
    pub const fn new_with_raw_value(value: u64) -> Long {
        Long {
            raw_value: value
        }
    }
    #[inline]
    pub const fn low(&self) -> u32 {
        ((((self.raw_value >> (0usize)) & ((1u64 << 32usize) - 1u64)) << 0usize)) as u32
    }
    #[inline]
    pub const fn with_low(&self, field_value: u32) -> Self {
        Self {
            raw_value: (self.raw_value & !(((1u64 << 32usize) - 1u64) << 0usize)) | ((field_value as u64) << 0usize)
        }
    }
    #[inline]
    pub fn set_low(&mut self, field_value: u32) {
        self.raw_value = (self.raw_value & !(((1u64 << 32usize) - 1u64) << 0usize)) | ((field_value as u64) << 0usize);
    }
    #[inline]
    pub const fn high(&self) -> u32 {
        ((((self.raw_value >> (32usize)) & ((1u64 << 32usize) - 1u64)) << 0usize)) as u32
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  pub  @3:1
// span  Long  @3:12
// span  Long  @3:12
// span  u64  @2:12
// span  u64  @2:12
// span  Long  @3:12
// span  Long  @3:12
// span  low  @5:5
// span  u32  @5:10
// span  u32  @5:10
// span  u32  @5:10
// span  u32  @5:10
// span  high  @7:5
// span  u32  @7:11
// span  u32  @7:11
