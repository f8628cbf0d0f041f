// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[repr(C)]
struct r#Type {
    raw_value: u8,
}
impl r#Type {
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
    pub const fn new_with_raw_value(value: u8) -> r#Type {
        r#Type {
            raw_value: value
        }
    }
    #[doc = r" Creates a builder for this bitfield which ensures that all writable fields are initialized"]
    pub const fn builder() -> PartialType<0> {
        PartialType(r#Type::new_with_raw_value(0))
    }
    #[doc = " The kind."]
    #[inline]
    pub const fn r#type(&self) -> u8 {
        self.raw_value as u8
    }
    #[doc = " The kind."]
    #[inline]
    pub const fn with_type(&self, field_value: u8) -> Self {
        Self {
            raw_value: field_value as u8
        }
    }
    #[doc = " The kind."]
    #[inline]
    pub fn set_type(&mut self, field_value: u8) {
        self.raw_value = field_value as u8;
    }
}
#[doc = r" A builder that offers `build` once every writable field has been set"]
struct PartialType<const MASK: u8>(r#Type);
impl PartialType<0x0> {
    #[doc = " The kind."]
    pub const fn with_type(&self, value: u8) -> PartialType<0xff> {
        PartialType(self.0. with_type(value))
    }
}
impl PartialType<0xff> {
    #[doc = r" Builds the bitfield from the values passed into this builder"]
    pub const fn build(&self) -> r#Type {
        self.0
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  r#Type  @4:8
// span  r#Type  @4:8
// span  u8  @3:12
// span  u8  @3:12
// span  r#Type  @4:8
// span  r#Type  @4:8
// span  r#Type  @4:8
// span  #  @5:5  (input: /// The kind.)
// span  […]  @5:5
// span  doc  @5:5  (input: /// The kind.)
// span  =  @5:5  (input: /// The kind.)
// span  " The kind."  @5:5  (input: /// The kind.)
// span  r#type  @7:5
// span  u8  @7:13
// span  u8  @7:13
// span  #  @5:5  (input: /// The kind.)
// span  […]  @5:5
// span  doc  @5:5  (input: /// The kind.)
// span  =  @5:5  (input: /// The kind.)
// span  " The kind."  @5:5  (input: /// The kind.)
// span  u8  @7:13
// span  #  @5:5  (input: /// The kind.)
// span  […]  @5:5
// span  doc  @5:5  (input: /// The kind.)
// span  =  @5:5  (input: /// The kind.)
// span  " The kind."  @5:5  (input: /// The kind.)
// span  u8  @7:13
// span  r#Type  @4:8
// span  #  @5:5  (input: /// The kind.)
// span  […]  @5:5
// span  doc  @5:5  (input: /// The kind.)
// span  =  @5:5  (input: /// The kind.)
// span  " The kind."  @5:5  (input: /// The kind.)
// span  u8  @7:13
// span  r#Type  @4:8
