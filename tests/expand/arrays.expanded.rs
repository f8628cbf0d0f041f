// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

#[derive(::core::marker::Copy, ::core::clone::Clone)]
#[repr(C)]
struct Arrays {
    raw_value: u64,
}
impl Arrays {
    #[doc = r" An instance with every bit zero"]
    pub const ZERO: Self = Self::new_with_raw_value(0);
    #[doc = r" Returns the underlying raw value of this bitfield"]
    #[inline]
    pub const fn raw_value(&self) -> u64 {
        self.raw_value
    }
    #[doc = r" Creates a new instance of this bitfield with the given raw value."]
    #[doc = r""]
    #[doc = r" No checks are performed on the value, so it is possible to set bits that don't have any"]
    #[doc = r" accessors specified."]
    #[inline]
    pub const fn new_with_raw_value(value: u64) -> Arrays {
        Arrays {
            raw_value: value
        }
    }
    #[inline]
    pub const fn flags(&self, index: usize) -> bool {
        ::core::assert!(index < 4usize);
        (self.raw_value & (1u64 << (0usize + index * 1usize))) != 0
    }
    #[inline]
    pub const fn with_flags(&self, index: usize, field_value: bool) -> Self {
        ::core::assert!(index < 4usize);
        Self {
            raw_value: {
                let effective_index = 0usize + index * 1usize;
                if field_value {
                    self.raw_value | (1u64 << effective_index)
                } else {
                    self.raw_value & !(1u64 << effective_index)
                }
            }
        }
    }
    #[inline]
    pub fn set_flags(&mut self, index: usize, field_value: bool) {
        ::core::assert!(index < 4usize);
        self.raw_value = {
            let effective_index = 0usize + index * 1usize;
            if field_value {
                self.raw_value | (1u64 << effective_index)
            } else {
                self.raw_value & !(1u64 << effective_index)
            }
        };
    }
    #[inline]
    pub const fn nibbles(&self, index: usize) -> u4 {
        ::core::assert!(index < 2usize);
        slimnum::u4::extract_u64(self.raw_value, 4usize + index * 4usize)
    }
    #[inline]
    pub const fn with_nibbles(&self, index: usize, field_value: u4) -> Self {
        ::core::assert!(index < 2usize);
        Self {
            raw_value: {
                let effective_index = 4usize + index * 4usize;
                (self.raw_value & !(((1u64 << 4usize) - 1u64) << effective_index)) | ((field_value.value() as u64) << effective_index)
            }
        }
    }
    #[inline]
    pub fn set_nibbles(&mut self, index: usize, field_value: u4) {
        ::core::assert!(index < 2usize);
        self.raw_value = {
            let effective_index = 4usize + index * 4usize;
            (self.raw_value & !(((1u64 << 4usize) - 1u64) << effective_index)) | ((field_value.value() as u64) << effective_index)
        };
    }
    #[inline]
    pub const fn bytes(&self, index: usize) -> u8 {
        ::core::assert!(index < 2usize);
        ((((self.raw_value >> (12usize + index * 10usize)) & ((1u64 << 8usize) - 1u64)) << 0usize)) as u8
    }
    #[inline]
    pub const fn with_bytes(&self, index: usize, field_value: u8) -> Self {
        ::core::assert!(index < 2usize);
        Self {
            raw_value: {
                let effective_index = 12usize + index * 10usize;
                (self.raw_value & !(((1u64 << 8usize) - 1u64) << effective_index)) | ((field_value as u64) << effective_index)
            }
        }
    }
    #[inline]
    pub fn set_bytes(&mut self, index: usize, field_value: u8) {
        ::core::assert!(index < 2usize);
        self.raw_value = {
            let effective_index = 12usize + index * 10usize;
            (self.raw_value & !(((1u64 << 8usize) - 1u64) << effective_index)) | ((field_value as u64) << effective_index)
        };
    }
    #[inline]
    pub const fn modes(&self, index: usize) -> Mode {
        ::core::assert!(index < 2usize);
        let extracted_bits = slimnum::u3::extract_u64(self.raw_value, 32usize + index * 3usize);
        Mode::new_with_raw_value(extracted_bits)
    }
    #[inline]
    pub const fn with_modes(&self, index: usize, field_value: Mode) -> Self {
        ::core::assert!(index < 2usize);
        Self {
            raw_value: {
                let effective_index = 32usize + index * 3usize;
                (self.raw_value & !(((1u64 << 3usize) - 1u64) << effective_index)) | ((field_value.raw_value().value() as u64) << effective_index)
            }
        }
    }
    #[inline]
    pub fn set_modes(&mut self, index: usize, field_value: Mode) {
        ::core::assert!(index < 2usize);
        self.raw_value = {
            let effective_index = 32usize + index * 3usize;
            (self.raw_value & !(((1u64 << 3usize) - 1u64) << effective_index)) | ((field_value.raw_value().value() as u64) << effective_index)
        };
    }
    #[inline]
    pub const fn levels(&self, index: usize) -> u2 {
        ::core::assert!(index < 3usize);
        slimnum::u2::extract_u64(self.raw_value, 40usize + index * 2usize)
    }
}

// Tokens with a user span, in output order, at the input line:column they point at.
// span  Arrays  @4:8
// span  Arrays  @4:8
// span  u64  @3:12
// span  u64  @3:12
// span  Arrays  @4:8
// span  Arrays  @4:8
// span  flags  @6:5
// span  bool  @6:13
// span  bool  @6:13
// span  bool  @6:13
// span  nibbles  @8:5
// span  u4  @8:15
// span  u4  @8:15
// span  u4  @8:15
// span  bytes  @10:5
// span  u8  @10:13
// span  u8  @10:13
// span  u8  @10:13
// span  u8  @10:13
// span  modes  @12:5
// span  Mode  @12:13
// span  Mode  @12:13
// span  Mode  @12:13
// span  Mode  @12:13
// span  levels  @14:5
// span  u2  @14:14
