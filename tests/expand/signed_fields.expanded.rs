// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[repr(C)]
struct Signed {
    raw_value: u64,
}
impl Signed {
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
    pub const fn new_with_raw_value(value: u64) -> Signed {
        Signed {
            raw_value: value
        }
    }
    #[inline]
    pub const fn a(&self) -> i8 {
        ((((self.raw_value >> (0usize)) & ((1u64 << 8usize) - 1u64)) << 0usize)) as i8
    }
    #[inline]
    pub const fn with_a(&self, field_value: i8) -> Self {
        Self {
            raw_value: (self.raw_value & !(((1u64 << 8usize) - 1u64) << 0usize)) | ((field_value as u8 as u64) << 0usize)
        }
    }
    #[inline]
    pub fn set_a(&mut self, field_value: i8) {
        self.raw_value = (self.raw_value & !(((1u64 << 8usize) - 1u64) << 0usize)) | ((field_value as u8 as u64) << 0usize);
    }
    #[inline]
    pub const fn b(&self) -> i16 {
        ((((self.raw_value >> (8usize)) & ((1u64 << 16usize) - 1u64)) << 0usize)) as i16
    }
    #[inline]
    pub const fn with_b(&self, field_value: i16) -> Self {
        Self {
            raw_value: (self.raw_value & !(((1u64 << 16usize) - 1u64) << 8usize)) | ((field_value as u16 as u64) << 8usize)
        }
    }
    #[inline]
    pub fn set_b(&mut self, field_value: i16) {
        self.raw_value = (self.raw_value & !(((1u64 << 16usize) - 1u64) << 8usize)) | ((field_value as u16 as u64) << 8usize);
    }
    #[inline]
    pub const fn c(&self) -> i32 {
        ((((self.raw_value >> (24usize)) & ((1u64 << 32usize) - 1u64)) << 0usize)) as i32
    }
    #[inline]
    pub const fn with_c(&self, field_value: i32) -> Self {
        Self {
            raw_value: (self.raw_value & !(((1u64 << 32usize) - 1u64) << 24usize)) | ((field_value as u32 as u64) << 24usize)
        }
    }
    #[inline]
    pub fn set_c(&mut self, field_value: i32) {
        self.raw_value = (self.raw_value & !(((1u64 << 32usize) - 1u64) << 24usize)) | ((field_value as u32 as u64) << 24usize);
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  Signed  @4:8
// span  Signed  @4:8
// span  u64  @3:12
// span  u64  @3:12
// span  Signed  @4:8
// span  Signed  @4:8
// span  a  @6:5
// span  i8  @6:8
// span  i8  @6:8
// span  i8  @6:8
// span  i8  @6:8
// span  b  @8:5
// span  i16  @8:8
// span  i16  @8:8
// span  i16  @8:8
// span  i16  @8:8
// span  c  @10:5
// span  i32  @10:8
// span  i32  @10:8
// span  i32  @10:8
// span  i32  @10:8
