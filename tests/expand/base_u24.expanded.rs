// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[repr(C)]
struct Color {
    raw_value: u32,
}
impl Color {
    #[doc = r" An instance with every bit zero"]
    pub const ZERO: Self = Self::new_with_raw_value(u24::new(0));
    const DEFAULT_RAW_VALUE: u24 = u24::new(0x12_3456);
    #[doc = "An instance that uses the default value 0x12_3456"]
    #[inline]
    pub const DEFAULT: Self = Self::new_with_raw_value(Self::DEFAULT_RAW_VALUE);#[doc = r" Returns the default value; deprecated in favour of `DEFAULT` and `Default`"]
    #[deprecated(note = "Use Color::Default (or Color::DEFAULT in const context) instead")]
    pub const fn new() -> Self {
        Self::DEFAULT
    }
    #[doc = r" Returns the underlying raw value of this bitfield"]
    #[inline]
    pub const fn raw_value(&self) -> u24 {
        u24::extract_u32(self.raw_value, 0)
    }
    #[doc = r" Creates a new instance of this bitfield with the given raw value."]
    #[doc = r""]
    #[doc = r" No checks are performed on the value, so it is possible to set bits that don't have any"]
    #[doc = r" accessors specified."]
    #[inline]
    pub const fn new_with_raw_value(value: u24) -> Color {
        Color {
            raw_value: value.value()
        }
    }
    #[doc = r" Creates a builder for this bitfield which ensures that all writable fields are initialized"]
    pub const fn builder() -> PartialColor<0> {
        PartialColor(Color::DEFAULT)
    }
    #[inline]
    pub const fn red(&self) -> u8 {
        ((((self.raw_value >> (0usize)) & ((1u32 << 8usize) - 1u32)) << 0usize)) as u8
    }
    #[inline]
    pub const fn with_red(&self, field_value: u8) -> Self {
        Self {
            raw_value: (self.raw_value & !(((1u32 << 8usize) - 1u32) << 0usize)) | ((field_value as u32) << 0usize)
        }
    }
    #[inline]
    pub fn set_red(&mut self, field_value: u8) {
        self.raw_value = (self.raw_value & !(((1u32 << 8usize) - 1u32) << 0usize)) | ((field_value as u32) << 0usize);
    }
    #[inline]
    pub const fn green(&self) -> u8 {
        ((((self.raw_value >> (8usize)) & ((1u32 << 8usize) - 1u32)) << 0usize)) as u8
    }
    #[inline]
    pub const fn with_green(&self, field_value: u8) -> Self {
        Self {
            raw_value: (self.raw_value & !(((1u32 << 8usize) - 1u32) << 8usize)) | ((field_value as u32) << 8usize)
        }
    }
    #[inline]
    pub fn set_green(&mut self, field_value: u8) {
        self.raw_value = (self.raw_value & !(((1u32 << 8usize) - 1u32) << 8usize)) | ((field_value as u32) << 8usize);
    }
    #[inline]
    pub const fn blue(&self) -> u8 {
        ((((self.raw_value >> (16usize)) & ((1u32 << 8usize) - 1u32)) << 0usize)) as u8
    }
    #[inline]
    pub const fn with_blue(&self, field_value: u8) -> Self {
        Self {
            raw_value: (self.raw_value & !(((1u32 << 8usize) - 1u32) << 16usize)) | ((field_value as u32) << 16usize)
        }
    }
    #[inline]
    pub fn set_blue(&mut self, field_value: u8) {
        self.raw_value = (self.raw_value & !(((1u32 << 8usize) - 1u32) << 16usize)) | ((field_value as u32) << 16usize);
    }
}
impl ::core::default::Default for Color {
    fn default() -> Self {
        Self::DEFAULT
    }
}
#[doc = r" A builder that offers `build` once every writable field has been set"]
struct PartialColor<const MASK: u32>(Color);
impl PartialColor<0x0> {
    pub const fn with_red(&self, value: u8) -> PartialColor<0xff> {
        PartialColor(self.0. with_red(value))
    }
}
impl PartialColor<0xff> {
    pub const fn with_green(&self, value: u8) -> PartialColor<0xffff> {
        PartialColor(self.0. with_green(value))
    }
}
impl PartialColor<0xffff> {
    pub const fn with_blue(&self, value: u8) -> PartialColor<0xffffff> {
        PartialColor(self.0. with_blue(value))
    }
}
impl PartialColor<0xffffff> {
    #[doc = r" Builds the bitfield from the values passed into this builder"]
    pub const fn build(&self) -> Color {
        self.0
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  Color  @4:8
// span  Color  @4:8
// span  u24  @3:12
// span  u24  @3:12
// span  u24  @3:12
// span  0x12_3456  @3:27
// span  u24  @3:12
// span  u24  @3:12
// span  u24  @3:12
// span  Color  @4:8
// span  Color  @4:8
// span  Color  @4:8
// span  red  @6:5
// span  u8  @6:10
// span  u8  @6:10
// span  u8  @6:10
// span  u8  @6:10
// span  green  @8:5
// span  u8  @8:12
// span  u8  @8:12
// span  u8  @8:12
// span  u8  @8:12
// span  blue  @10:5
// span  u8  @10:11
// span  u8  @10:11
// span  u8  @10:11
// span  u8  @10:11
// span  Color  @4:8
// span  Color  @4:8
// span  u8  @6:10
// span  u8  @8:12
// span  u8  @10:11
// span  Color  @4:8
