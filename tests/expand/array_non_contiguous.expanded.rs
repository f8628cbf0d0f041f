// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[repr(C)]
struct Lanes {
    raw_value: u16,
}
impl Lanes {
    #[doc = r" An instance with every bit zero"]
    pub const ZERO: Self = Self::new_with_raw_value(0);
    #[doc = r" Returns the underlying raw value of this bitfield"]
    #[inline]
    pub const fn raw_value(&self) -> u16 {
        self.raw_value
    }
    #[doc = r" Creates a new instance of this bitfield with the given raw value."]
    #[doc = r""]
    #[doc = r" No checks are performed on the value, so it is possible to set bits that don't have any"]
    #[doc = r" accessors specified."]
    #[inline]
    pub const fn new_with_raw_value(value: u16) -> Lanes {
        Lanes {
            raw_value: value
        }
    }
    #[inline]
    pub const fn lanes(&self, index: usize) -> u3 {
        ::core::assert!(index < 2usize);
        slimnum::u3::extract_u16(((((self.raw_value >> (0usize + index * 1usize)) & ((1u16 << 1usize) - 1u16)) << 0usize) | (((self.raw_value >> (4usize + index * 1usize)) & ((1u16 << 2usize) - 1u16)) << 1usize)), 0)
    }
    #[inline]
    pub const fn with_lanes(&self, index: usize, field_value: u3) -> Self {
        ::core::assert!(index < 2usize);
        Self {
            raw_value: {
                let temp = field_value.value() as u16;
                const MASK: u16 = ((((1u16 << 1usize) - 1u16) << 0usize) | (((1u16 << 2usize) - 1u16) << 4usize));
                self.raw_value & (!(MASK << (index * 1usize))) | (((((temp >> 0usize) & ((1u16 << 1usize) - 1u16)) << 0usize) | (((temp >> 1usize) & ((1u16 << 2usize) - 1u16)) << 4usize)) << (index * 1usize))
            }
        }
    }
    #[inline]
    pub fn set_lanes(&mut self, index: usize, field_value: u3) {
        ::core::assert!(index < 2usize);
        self.raw_value = {
            let temp = field_value.value() as u16;
            const MASK: u16 = ((((1u16 << 1usize) - 1u16) << 0usize) | (((1u16 << 2usize) - 1u16) << 4usize));
            self.raw_value & (!(MASK << (index * 1usize))) | (((((temp >> 0usize) & ((1u16 << 1usize) - 1u16)) << 0usize) | (((temp >> 1usize) & ((1u16 << 2usize) - 1u16)) << 4usize)) << (index * 1usize))
        };
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  Lanes  @4:8
// span  Lanes  @4:8
// span  u16  @3:12
// span  u16  @3:12
// span  Lanes  @4:8
// span  Lanes  @4:8
// span  lanes  @6:5
// span  u3  @6:13
// span  u3  @6:13
// span  u3  @6:13
