// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[repr(C)]
struct Typed {
    raw_value: u32,
}
impl Typed {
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
    pub const fn new_with_raw_value(value: u32) -> Typed {
        Typed {
            raw_value: value
        }
    }
    #[inline]
    pub const fn mode(&self) -> Mode {
        let extracted_bits = slimnum::u3::extract_u32(self.raw_value, 0usize);
        Mode::new_with_raw_value(extracted_bits)
    }
    #[inline]
    pub const fn with_mode(&self, field_value: Mode) -> Self {
        Self {
            raw_value: (self.raw_value & !(((1u32 << 3usize) - 1u32) << 0usize)) | ((field_value.raw_value().value() as u32) << 0usize)
        }
    }
    #[inline]
    pub fn set_mode(&mut self, field_value: Mode) {
        self.raw_value = (self.raw_value & !(((1u32 << 3usize) - 1u32) << 0usize)) | ((field_value.raw_value().value() as u32) << 0usize);
    }
    #[inline]
    pub const fn code(&self) -> Code {
        let extracted_bits = ((((self.raw_value >> (3usize)) & ((1u32 << 8usize) - 1u32)) << 0usize)) as u8;
        Code::new_with_raw_value(extracted_bits)
    }
    #[inline]
    pub const fn with_code(&self, field_value: Code) -> Self {
        Self {
            raw_value: (self.raw_value & !(((1u32 << 8usize) - 1u32) << 3usize)) | ((field_value.raw_value() as u32) << 3usize)
        }
    }
    #[inline]
    pub fn set_code(&mut self, field_value: Code) {
        self.raw_value = (self.raw_value & !(((1u32 << 8usize) - 1u32) << 3usize)) | ((field_value.raw_value() as u32) << 3usize);
    }
    #[inline]
    pub const fn polarity(&self) -> Polarity {
        let extracted_bits = slimnum::u1::extract_u32(self.raw_value, 11usize);
        Polarity::new_with_raw_value(extracted_bits)
    }
    #[inline]
    pub const fn with_polarity(&self, field_value: Polarity) -> Self {
        Self {
            raw_value: (self.raw_value & !(((1u32 << 1usize) - 1u32) << 11usize)) | ((field_value.raw_value().value() as u32) << 11usize)
        }
    }
    #[inline]
    pub fn set_polarity(&mut self, field_value: Polarity) {
        self.raw_value = (self.raw_value & !(((1u32 << 1usize) - 1u32) << 11usize)) | ((field_value.raw_value().value() as u32) << 11usize);
    }
    #[inline]
    pub const fn maybe(&self) -> ::core::result::Result<Mode, u8> {
        let extracted_bits = slimnum::u3::extract_u32(self.raw_value, 12usize);
        Mode::new_with_raw_value(extracted_bits)
    }
    #[inline]
    pub const fn with_maybe(&self, field_value: Mode) -> Self {
        Self {
            raw_value: (self.raw_value & !(((1u32 << 3usize) - 1u32) << 12usize)) | ((field_value.raw_value().value() as u32) << 12usize)
        }
    }
    #[inline]
    pub fn set_maybe(&mut self, field_value: Mode) {
        self.raw_value = (self.raw_value & !(((1u32 << 3usize) - 1u32) << 12usize)) | ((field_value.raw_value().value() as u32) << 12usize);
    }
    #[inline]
    pub const fn wide(&self) -> Wide {
        let extracted_bits = ((((self.raw_value >> (16usize)) & ((1u32 << 16usize) - 1u32)) << 0usize)) as u16;
        Wide::new_with_raw_value(extracted_bits)
    }
    #[inline]
    pub const fn with_wide(&self, field_value: Wide) -> Self {
        Self {
            raw_value: (self.raw_value & !(((1u32 << 16usize) - 1u32) << 16usize)) | ((field_value.raw_value() as u32) << 16usize)
        }
    }
    #[inline]
    pub fn set_wide(&mut self, field_value: Wide) {
        self.raw_value = (self.raw_value & !(((1u32 << 16usize) - 1u32) << 16usize)) | ((field_value.raw_value() as u32) << 16usize);
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  Typed  @5:8
// span  Typed  @5:8
// span  u32  @4:12
// span  u32  @4:12
// span  Typed  @5:8
// span  Typed  @5:8
// span  mode  @7:5
// span  Mode  @7:11
// span  Mode  @7:11
// span  Mode  @7:11
// span  Mode  @7:11
// span  code  @9:5
// span  Code  @9:11
// span  Code  @9:11
// span  Code  @9:11
// span  Code  @9:11
// span  polarity  @11:5
// span  Polarity  @11:15
// span  Polarity  @11:15
// span  Polarity  @11:15
// span  Polarity  @11:15
// span  maybe  @13:5
// span  Mode  @13:19
// span  Mode  @13:19
// span  Mode  @13:19
// span  Mode  @13:19
// span  wide  @15:5
// span  Wide  @15:11
// span  Wide  @15:11
// span  Wide  @15:11
// span  Wide  @15:11
