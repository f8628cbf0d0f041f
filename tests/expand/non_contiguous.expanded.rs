// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[repr(C)]
struct Split {
    raw_value: u32,
}
impl Split {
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
    pub const fn new_with_raw_value(value: u32) -> Split {
        Split {
            raw_value: value
        }
    }
    #[inline]
    pub const fn plain(&self) -> u8 {
        ((((self.raw_value >> (0usize)) & ((1u32 << 4usize) - 1u32)) << 0usize) | (((self.raw_value >> (8usize)) & ((1u32 << 4usize) - 1u32)) << 4usize)) as u8
    }
    #[inline]
    pub const fn with_plain(&self, field_value: u8) -> Self {
        Self {
            raw_value: {
                let temp = field_value as u32;
                const CLEAR_MASK: u32 = !(((((1u32 << 4usize) - 1u32) << 0usize) | (((1u32 << 4usize) - 1u32) << 8usize)));
                self.raw_value & CLEAR_MASK | ((((temp >> 0usize) & ((1u32 << 4usize) - 1u32)) << 0usize) | (((temp >> 4usize) & ((1u32 << 4usize) - 1u32)) << 8usize))
            }
        }
    }
    #[inline]
    pub fn set_plain(&mut self, field_value: u8) {
        self.raw_value = {
            let temp = field_value as u32;
            const CLEAR_MASK: u32 = !(((((1u32 << 4usize) - 1u32) << 0usize) | (((1u32 << 4usize) - 1u32) << 8usize)));
            self.raw_value & CLEAR_MASK | ((((temp >> 0usize) & ((1u32 << 4usize) - 1u32)) << 0usize) | (((temp >> 4usize) & ((1u32 << 4usize) - 1u32)) << 8usize))
        };
    }
    #[inline]
    pub const fn reversed(&self) -> u8 {
        ((((self.raw_value >> (16usize)) & ((1u32 << 4usize) - 1u32)) << 0usize) | (((self.raw_value >> (12usize)) & ((1u32 << 4usize) - 1u32)) << 4usize)) as u8
    }
    #[inline]
    pub const fn with_reversed(&self, field_value: u8) -> Self {
        Self {
            raw_value: {
                let temp = field_value as u32;
                const CLEAR_MASK: u32 = !(((((1u32 << 4usize) - 1u32) << 16usize) | (((1u32 << 4usize) - 1u32) << 12usize)));
                self.raw_value & CLEAR_MASK | ((((temp >> 0usize) & ((1u32 << 4usize) - 1u32)) << 16usize) | (((temp >> 4usize) & ((1u32 << 4usize) - 1u32)) << 12usize))
            }
        }
    }
    #[inline]
    pub fn set_reversed(&mut self, field_value: u8) {
        self.raw_value = {
            let temp = field_value as u32;
            const CLEAR_MASK: u32 = !(((((1u32 << 4usize) - 1u32) << 16usize) | (((1u32 << 4usize) - 1u32) << 12usize)));
            self.raw_value & CLEAR_MASK | ((((temp >> 0usize) & ((1u32 << 4usize) - 1u32)) << 16usize) | (((temp >> 4usize) & ((1u32 << 4usize) - 1u32)) << 12usize))
        };
    }
    #[inline]
    pub const fn odd(&self) -> u12 {
        slimnum::u12::extract_u32(((((self.raw_value >> (4usize)) & ((1u32 << 4usize) - 1u32)) << 0usize) | (((self.raw_value >> (20usize)) & ((1u32 << 8usize) - 1u32)) << 4usize)), 0)
    }
    #[inline]
    pub const fn with_odd(&self, field_value: u12) -> Self {
        Self {
            raw_value: {
                let temp = field_value.value() as u32;
                const CLEAR_MASK: u32 = !(((((1u32 << 4usize) - 1u32) << 4usize) | (((1u32 << 8usize) - 1u32) << 20usize)));
                self.raw_value & CLEAR_MASK | ((((temp >> 0usize) & ((1u32 << 4usize) - 1u32)) << 4usize) | (((temp >> 4usize) & ((1u32 << 8usize) - 1u32)) << 20usize))
            }
        }
    }
    #[inline]
    pub fn set_odd(&mut self, field_value: u12) {
        self.raw_value = {
            let temp = field_value.value() as u32;
            const CLEAR_MASK: u32 = !(((((1u32 << 4usize) - 1u32) << 4usize) | (((1u32 << 8usize) - 1u32) << 20usize)));
            self.raw_value & CLEAR_MASK | ((((temp >> 0usize) & ((1u32 << 4usize) - 1u32)) << 4usize) | (((temp >> 4usize) & ((1u32 << 8usize) - 1u32)) << 20usize))
        };
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  Split  @4:8
// span  Split  @4:8
// span  u32  @3:12
// span  u32  @3:12
// span  Split  @4:8
// span  Split  @4:8
// span  plain  @6:5
// span  u8  @6:12
// span  u8  @6:12
// span  u8  @6:12
// span  u8  @6:12
// span  reversed  @8:5
// span  u8  @8:15
// span  u8  @8:15
// span  u8  @8:15
// span  u8  @8:15
// span  odd  @10:5
// span  u12  @10:10
// span  u12  @10:10
// span  u12  @10:10
