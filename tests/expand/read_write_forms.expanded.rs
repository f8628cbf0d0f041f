// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[repr(C)]
pub struct Forms {
    raw_value: u32,
}
impl Forms {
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
    pub const fn new_with_raw_value(value: u32) -> Forms {
        Forms {
            raw_value: value
        }
    }
    #[inline]
    pub const fn flag(&self) -> bool {
        (self.raw_value & (1u32 << (3usize))) != 0
    }
    #[inline]
    pub const fn with_flag(&self, field_value: bool) -> Self {
        Self {
            raw_value: if field_value {
                self.raw_value | (1u32 << 3usize)
            } else {
                self.raw_value & !(1u32 << 3usize)
            }
        }
    }
    #[inline]
    pub fn set_flag(&mut self, field_value: bool) {
        self.raw_value = if field_value {
            self.raw_value | (1u32 << 3usize)
        } else {
            self.raw_value & !(1u32 << 3usize)
        };
    }
    #[inline]
    pub const fn byte(&self) -> u8 {
        ((((self.raw_value >> (8usize)) & ((1u32 << 8usize) - 1u32)) << 0usize)) as u8
    }
    #[inline]
    pub const fn with_byte(&self, field_value: u8) -> Self {
        Self {
            raw_value: (self.raw_value & !(((1u32 << 8usize) - 1u32) << 8usize)) | ((field_value as u32) << 8usize)
        }
    }
    #[inline]
    pub fn set_byte(&mut self, field_value: u8) {
        self.raw_value = (self.raw_value & !(((1u32 << 8usize) - 1u32) << 8usize)) | ((field_value as u32) << 8usize);
    }
    #[inline]
    pub const fn signed(&self) -> i8 {
        ((((self.raw_value >> (16usize)) & ((1u32 << 8usize) - 1u32)) << 0usize)) as i8
    }
    #[inline]
    pub const fn with_signed(&self, field_value: i8) -> Self {
        Self {
            raw_value: (self.raw_value & !(((1u32 << 8usize) - 1u32) << 16usize)) | ((field_value as u8 as u32) << 16usize)
        }
    }
    #[inline]
    pub fn set_signed(&mut self, field_value: i8) {
        self.raw_value = (self.raw_value & !(((1u32 << 8usize) - 1u32) << 16usize)) | ((field_value as u8 as u32) << 16usize);
    }
    #[inline]
    pub const fn odd(&self) -> u5 {
        slimnum::u5::extract_u32(self.raw_value, 24usize)
    }
    #[inline]
    pub const fn with_odd(&self, field_value: u5) -> Self {
        Self {
            raw_value: (self.raw_value & !(((1u32 << 5usize) - 1u32) << 24usize)) | ((field_value.value() as u32) << 24usize)
        }
    }
    #[inline]
    pub fn set_odd(&mut self, field_value: u5) {
        self.raw_value = (self.raw_value & !(((1u32 << 5usize) - 1u32) << 24usize)) | ((field_value.value() as u32) << 24usize);
    }
    #[inline]
    pub const fn mode(&self) -> Mode {
        let extracted_bits = slimnum::u3::extract_u32(self.raw_value, 29usize);
        Mode::new_with_raw_value(extracted_bits)
    }
    #[inline]
    pub const fn with_mode(&self, field_value: Mode) -> Self {
        Self {
            raw_value: (self.raw_value & !(((1u32 << 3usize) - 1u32) << 29usize)) | ((field_value.raw_value().value() as u32) << 29usize)
        }
    }
    #[inline]
    pub fn set_mode(&mut self, field_value: Mode) {
        self.raw_value = (self.raw_value & !(((1u32 << 3usize) - 1u32) << 29usize)) | ((field_value.raw_value().value() as u32) << 29usize);
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  pub  @3:1
// span  Forms  @3:12
// span  Forms  @3:12
// span  u32  @2:12
// span  u32  @2:12
// span  Forms  @3:12
// span  Forms  @3:12
// span  flag  @5:5
// span  bool  @5:11
// span  bool  @5:11
// span  bool  @5:11
// span  byte  @7:5
// span  u8  @7:11
// span  u8  @7:11
// span  u8  @7:11
// span  u8  @7:11
// span  signed  @9:5
// span  i8  @9:13
// span  i8  @9:13
// span  i8  @9:13
// span  i8  @9:13
// span  odd  @11:5
// span  u5  @11:10
// span  u5  @11:10
// span  u5  @11:10
// span  mode  @13:5
// span  Mode  @13:11
// span  Mode  @13:11
// span  Mode  @13:11
// span  Mode  @13:11
