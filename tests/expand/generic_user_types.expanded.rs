// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[repr(C)]
struct Generic {
    raw_value: u32,
}
impl Generic {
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
    pub const fn new_with_raw_value(value: u32) -> Generic {
        Generic {
            raw_value: value
        }
    }
    #[inline]
    pub const fn first(&self) -> Wrapped<u8>{
        let extracted_bits = ((((self.raw_value >> (0usize)) & ((1u32 << 8usize) - 1u32)) << 0usize)) as u8;
        < Wrapped<u8>> ::new_with_raw_value(extracted_bits)
    }
    #[inline]
    pub const fn with_first(&self, field_value: Wrapped<u8>) -> Self {
        Self {
            raw_value: (self.raw_value & !(((1u32 << 8usize) - 1u32) << 0usize)) | ((field_value.raw_value() as u32) << 0usize)
        }
    }
    #[inline]
    pub fn set_first(&mut self, field_value: Wrapped<u8>) {
        self.raw_value = (self.raw_value & !(((1u32 << 8usize) - 1u32) << 0usize)) | ((field_value.raw_value() as u32) << 0usize);
    }
    #[inline]
    pub const fn turbofish(&self) -> Wrapped::<u8>{
        let extracted_bits = ((((self.raw_value >> (8usize)) & ((1u32 << 8usize) - 1u32)) << 0usize)) as u8;
        < Wrapped::<u8>> ::new_with_raw_value(extracted_bits)
    }
    #[inline]
    pub const fn maybe(&self) -> ::core::result::Result<Wrapped<u16>, u16> {
        let extracted_bits = ((((self.raw_value >> (16usize)) & ((1u32 << 16usize) - 1u32)) << 0usize)) as u16;
        < Wrapped<u16>> ::new_with_raw_value(extracted_bits)
    }
    #[inline]
    pub const fn with_maybe(&self, field_value: Wrapped<u16>) -> Self {
        Self {
            raw_value: (self.raw_value & !(((1u32 << 16usize) - 1u32) << 16usize)) | ((field_value.raw_value() as u32) << 16usize)
        }
    }
    #[inline]
    pub fn set_maybe(&mut self, field_value: Wrapped<u16>) {
        self.raw_value = (self.raw_value & !(((1u32 << 16usize) - 1u32) << 16usize)) | ((field_value.raw_value() as u32) << 16usize);
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  Generic  @6:8
// span  Generic  @6:8
// span  u32  @5:12
// span  u32  @5:12
// span  Generic  @6:8
// span  Generic  @6:8
// span  first  @8:5
// span  Wrapped  @8:12
// span  <  @8:19
// span  u8  @8:20
// span  >  @8:22
// span  Wrapped  @8:12
// span  <  @8:19
// span  u8  @8:20
// span  >  @8:22
// span  Wrapped  @8:12
// span  <  @8:19
// span  u8  @8:20
// span  >  @8:22
// span  Wrapped  @8:12
// span  <  @8:19
// span  u8  @8:20
// span  >  @8:22
// span  turbofish  @10:5
// span  Wrapped  @10:16
// span  :  @10:23
// span  :  @10:24
// span  <  @10:25
// span  u8  @10:26
// span  >  @10:28
// span  Wrapped  @10:16
// span  :  @10:23
// span  :  @10:24
// span  <  @10:25
// span  u8  @10:26
// span  >  @10:28
// span  maybe  @12:5
// span  Wrapped  @12:19
// span  <  @12:26
// span  u16  @12:27
// span  >  @12:30
// span  Wrapped  @12:19
// span  <  @12:26
// span  u16  @12:27
// span  >  @12:30
// span  Wrapped  @12:19
// span  <  @12:26
// span  u16  @12:27
// span  >  @12:30
// span  Wrapped  @12:19
// span  <  @12:26
// span  u16  @12:27
// span  >  @12:30
