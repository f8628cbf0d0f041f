// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[repr(C)]
struct Crossed {
    raw_value: u8,
}
impl Crossed {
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
    pub const fn new_with_raw_value(value: u8) -> Crossed {
        Crossed {
            raw_value: value
        }
    }
    #[inline]
    pub const fn a(&self, index: usize) -> u2 {
        ::core::assert!(index < 2usize);
        slimnum::u2::extract_u8(((((self.raw_value >> (0usize + index * 2usize)) & ((1u8 << 1usize) - 1u8)) << 0usize) | (((self.raw_value >> (2usize + index * 2usize)) & ((1u8 << 1usize) - 1u8)) << 1usize)), 0)
    }
    #[inline]
    pub const fn with_a(&self, index: usize, field_value: u2) -> Self {
        ::core::assert!(index < 2usize);
        Self {
            raw_value: {
                let temp = field_value.value() as u8;
                const MASK: u8 = ((((1u8 << 1usize) - 1u8) << 0usize) | (((1u8 << 1usize) - 1u8) << 2usize));
                self.raw_value & (!(MASK << (index * 2usize))) | (((((temp >> 0usize) & ((1u8 << 1usize) - 1u8)) << 0usize) | (((temp >> 1usize) & ((1u8 << 1usize) - 1u8)) << 2usize)) << (index * 2usize))
            }
        }
    }
    #[inline]
    pub fn set_a(&mut self, index: usize, field_value: u2) {
        ::core::assert!(index < 2usize);
        self.raw_value = {
            let temp = field_value.value() as u8;
            const MASK: u8 = ((((1u8 << 1usize) - 1u8) << 0usize) | (((1u8 << 1usize) - 1u8) << 2usize));
            self.raw_value & (!(MASK << (index * 2usize))) | (((((temp >> 0usize) & ((1u8 << 1usize) - 1u8)) << 0usize) | (((temp >> 1usize) & ((1u8 << 1usize) - 1u8)) << 2usize)) << (index * 2usize))
        };
    }
    #[inline]
    pub const fn b(&self) -> u3 {
        slimnum::u3::extract_u8(self.raw_value, 5usize)
    }
    #[inline]
    pub const fn with_b(&self, field_value: u3) -> Self {
        Self {
            raw_value: (self.raw_value & !(((1u8 << 3usize) - 1u8) << 5usize)) | ((field_value.value() as u8) << 5usize)
        }
    }
    #[inline]
    pub fn set_b(&mut self, field_value: u3) {
        self.raw_value = (self.raw_value & !(((1u8 << 3usize) - 1u8) << 5usize)) | ((field_value.value() as u8) << 5usize);
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  Crossed  @3:8
// span  Crossed  @3:8
// span  u8  @2:12
// span  u8  @2:12
// span  Crossed  @3:8
// span  Crossed  @3:8
// span  a  @5:5
// span  u2  @5:9
// span  u2  @5:9
// span  u2  @5:9
// span  b  @7:5
// span  u3  @7:8
// span  u3  @7:8
// span  u3  @7:8
