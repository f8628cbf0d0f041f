// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[repr(C)]
struct Documented {
    raw_value: u8,
}
impl Documented {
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
    pub const fn new_with_raw_value(value: u8) -> Documented {
        Documented {
            raw_value: value
        }
    }
    #[doc = " First."]
    #[doc = " Second."]
    #[doc = "Third."]
    #[inline]
    pub const fn ready(&self) -> bool {
        (self.raw_value & (1u8 << (2usize))) != 0
    }
    #[doc = " First."]
    #[doc = " Second."]
    #[doc = "Third."]
    #[inline]
    pub const fn with_ready(&self, field_value: bool) -> Self {
        Self {
            raw_value: if field_value {
                self.raw_value | (1u8 << 2usize)
            } else {
                self.raw_value & !(1u8 << 2usize)
            }
        }
    }
    #[doc = " First."]
    #[doc = " Second."]
    #[doc = "Third."]
    #[inline]
    pub fn set_ready(&mut self, field_value: bool) {
        self.raw_value = if field_value {
            self.raw_value | (1u8 << 2usize)
        } else {
            self.raw_value & !(1u8 << 2usize)
        };
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  Documented  @3:8
// span  Documented  @3:8
// span  u8  @2:12
// span  u8  @2:12
// span  Documented  @3:8
// span  Documented  @3:8
// span  #  @4:5  (input: /// First.)
// span  […]  @4:5
// span  doc  @4:5  (input: /// First.)
// span  =  @4:5  (input: /// First.)
// span  " First."  @4:5  (input: /// First.)
// span  #  @5:5  (input: /// Second.)
// span  […]  @5:5
// span  doc  @5:5  (input: /// Second.)
// span  =  @5:5  (input: /// Second.)
// span  " Second."  @5:5  (input: /// Second.)
// span  #  @6:5
// span  […]  @6:6
// span  doc  @6:7
// span  =  @6:11
// span  "Third."  @6:13
// span  ready  @8:5
// span  bool  @8:12
// span  #  @4:5  (input: /// First.)
// span  […]  @4:5
// span  doc  @4:5  (input: /// First.)
// span  =  @4:5  (input: /// First.)
// span  " First."  @4:5  (input: /// First.)
// span  #  @5:5  (input: /// Second.)
// span  […]  @5:5
// span  doc  @5:5  (input: /// Second.)
// span  =  @5:5  (input: /// Second.)
// span  " Second."  @5:5  (input: /// Second.)
// span  #  @6:5
// span  […]  @6:6
// span  doc  @6:7
// span  =  @6:11
// span  "Third."  @6:13
// span  bool  @8:12
// span  #  @4:5  (input: /// First.)
// span  […]  @4:5
// span  doc  @4:5  (input: /// First.)
// span  =  @4:5  (input: /// First.)
// span  " First."  @4:5  (input: /// First.)
// span  #  @5:5  (input: /// Second.)
// span  […]  @5:5
// span  doc  @5:5  (input: /// Second.)
// span  =  @5:5  (input: /// Second.)
// span  " Second."  @5:5  (input: /// Second.)
// span  #  @6:5
// span  […]  @6:6
// span  doc  @6:7
// span  =  @6:11
// span  "Third."  @6:13
// span  bool  @8:12
