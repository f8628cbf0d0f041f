// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[repr(C)]
struct Folded {
    raw_value: u8,
}
impl Folded {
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
    pub const fn new_with_raw_value(value: u8) -> Folded {
        Folded {
            raw_value: value
        }
    }
    #[inline]
    pub const fn a(&self) -> u8 {
        ((((self.raw_value >> (0usize)) & ((1u8 << 4usize) - 1u8)) << 0usize) | (((self.raw_value >> (2usize)) & ((1u8 << 4usize) - 1u8)) << 4usize)) as u8
    }
    #[inline]
    pub const fn with_a(&self, field_value: u8) -> Self {
        Self {
            raw_value: {
                let temp = field_value as u8;
                const CLEAR_MASK: u8 = !(((((1u8 << 4usize) - 1u8) << 0usize) | (((1u8 << 4usize) - 1u8) << 2usize)));
                self.raw_value & CLEAR_MASK | ((((temp >> 0usize) & ((1u8 << 4usize) - 1u8)) << 0usize) | (((temp >> 4usize) & ((1u8 << 4usize) - 1u8)) << 2usize))
            }
        }
    }
    #[inline]
    pub fn set_a(&mut self, field_value: u8) {
        self.raw_value = {
            let temp = field_value as u8;
            const CLEAR_MASK: u8 = !(((((1u8 << 4usize) - 1u8) << 0usize) | (((1u8 << 4usize) - 1u8) << 2usize)));
            self.raw_value & CLEAR_MASK | ((((temp >> 0usize) & ((1u8 << 4usize) - 1u8)) << 0usize) | (((temp >> 4usize) & ((1u8 << 4usize) - 1u8)) << 2usize))
        };
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  Folded  @3:8
// span  Folded  @3:8
// span  u8  @2:12
// span  u8  @2:12
// span  Folded  @3:8
// span  Folded  @3:8
// span  a  @5:5
// span  u8  @5:8
// span  u8  @5:8
// span  u8  @5:8
// span  u8  @5:8
