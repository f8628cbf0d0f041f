// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[repr(C)]
struct S {
    raw_value: u16,
}
impl S {
    #[doc = r" An instance with every bit zero"]
    pub const ZERO: Self = Self::new_with_raw_value(u12::new(0));
    #[doc = r" Returns the underlying raw value of this bitfield"]
    #[inline]
    pub const fn raw_value(&self) -> u12 {
        u12::extract_u16(self.raw_value, 0)
    }
    #[doc = r" Creates a new instance of this bitfield with the given raw value."]
    #[doc = r""]
    #[doc = r" No checks are performed on the value, so it is possible to set bits that don't have any"]
    #[doc = r" accessors specified."]
    #[inline]
    pub const fn new_with_raw_value(value: u12) -> S {
        S {
            raw_value: value.value()
        }
    }
    #[inline]
    pub const fn a(&self) -> u16 {
        self.raw_value as u16
    }
    #[inline]
    pub const fn with_a(&self, field_value: u16) -> Self {
        Self {
            raw_value: field_value as u16
        }
    }
    #[inline]
    pub fn set_a(&mut self, field_value: u16) {
        self.raw_value = field_value as u16;
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  S  @4:8
// span  S  @4:8
// span  u12  @3:12
// span  u12  @3:12
// span  u12  @3:12
// span  u12  @3:12
// span  S  @4:8
// span  S  @4:8
// span  a  @6:5
// span  u16  @6:8
// span  u16  @6:8
// span  u16  @6:8
// span  u16  @6:8
