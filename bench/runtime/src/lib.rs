//! The same register read and written two ways: through the accessors
//! `#[bitfield]` generates and through hand-written shift/mask code.
//! `main.rs` times both; the `asm_*` functions exist so that the optimised
//! code of a generated getter and of its hand-written twin can be compared
//! instruction by instruction (`--emit asm`).
use bitweave::bitfield;
use slimnum::{u4, u5, u6};

/// One field of every form.
#[bitfield(u32)]
pub struct Reg {
    /// A single bit.
    #[bit(0, rw)]
    pub flag: bool,
    /// An odd width.
    #[bits(1..=5, rw)]
    pub odd: u5,
    /// Non-contiguous: bits 6..=7 are the low two bits, 16..=19 the rest.
    #[bits([6..=7, 16..=19], rw)]
    pub split: u6,
    /// A plain integer type.
    #[bits(8..=15, rw)]
    pub byte: u8,
    /// Array elements at 20..=23 and 24..=27.
    #[bits(20..=23, rw)]
    pub lanes: [u4; 2],
    #[bits(28..=31, rw)]
    pub top: u4,
}

/// Hand-written shift/mask code for the same layout.
pub mod hand {
    #[inline]
    pub fn flag(raw: u32) -> bool {
        raw & 1 != 0
    }
    #[inline]
    pub fn set_flag(raw: u32, value: bool) -> u32 {
        (raw & !1) | value as u32
    }
    #[inline]
    pub fn odd(raw: u32) -> u8 {
        ((raw >> 1) & 0x1F) as u8
    }
    #[inline]
    pub fn set_odd(raw: u32, value: u8) -> u32 {
        (raw & !(0x1F << 1)) | ((value as u32 & 0x1F) << 1)
    }
    #[inline]
    pub fn split(raw: u32) -> u8 {
        (((raw >> 6) & 0x3) | (((raw >> 16) & 0xF) << 2)) as u8
    }
    #[inline]
    pub fn set_split(raw: u32, value: u8) -> u32 {
        let value = value as u32;
        (raw & !((0x3 << 6) | (0xF << 16))) | ((value & 0x3) << 6) | (((value >> 2) & 0xF) << 16)
    }
    #[inline]
    pub fn byte(raw: u32) -> u8 {
        (raw >> 8) as u8
    }
    #[inline]
    pub fn set_byte(raw: u32, value: u8) -> u32 {
        (raw & !(0xFF << 8)) | ((value as u32) << 8)
    }
    // Indexed like the generated accessor: out of range panics.
    #[inline]
    pub fn lane(raw: u32, index: usize) -> u8 {
        assert!(index < 2, "index out of range");
        ((raw >> (20 + 4 * index)) & 0xF) as u8
    }
    #[inline]
    pub fn set_lane(raw: u32, index: usize, value: u8) -> u32 {
        assert!(index < 2, "index out of range");
        let shift = 20 + 4 * index;
        (raw & !(0xF << shift)) | ((value as u32 & 0xF) << shift)
    }
}

// Out-of-line twins for the assembly listing.
#[inline(never)]
#[no_mangle]
pub fn asm_generated_odd(raw: u32) -> u8 {
    Reg::new_with_raw_value(raw).odd().value()
}
#[inline(never)]
#[no_mangle]
pub fn asm_hand_odd(raw: u32) -> u8 {
    hand::odd(raw)
}
#[inline(never)]
#[no_mangle]
pub fn asm_generated_split(raw: u32) -> u8 {
    Reg::new_with_raw_value(raw).split().value()
}
#[inline(never)]
#[no_mangle]
pub fn asm_hand_split(raw: u32) -> u8 {
    hand::split(raw)
}
#[inline(never)]
#[no_mangle]
pub fn asm_generated_set_split(raw: u32, value: u6) -> u32 {
    Reg::new_with_raw_value(raw).with_split(value).raw_value()
}
#[inline(never)]
#[no_mangle]
pub fn asm_hand_set_split(raw: u32, value: u8) -> u32 {
    hand::set_split(raw, value)
}

/// The same values as `u8` (for the hand-written code) and as the field
/// types (for the accessors), so both sides write identical data.
pub struct Values {
    pub raw: Vec<u32>,
    pub bytes: Vec<u8>,
    pub flags: Vec<bool>,
    pub u4s: Vec<u4>,
    pub u5s: Vec<u5>,
    pub u6s: Vec<u6>,
}

impl Values {
    pub fn new(len: usize) -> Values {
        // xorshift: the same data on every run, no pattern the optimiser sees.
        let mut state = 0x2545_F491_u32;
        let raw: Vec<u32> = (0..len)
            .map(|_| {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                state
            })
            .collect();
        let bytes: Vec<u8> = raw.iter().map(|r| r.rotate_left(7) as u8).collect();
        Values {
            flags: bytes.iter().map(|b| b & 1 != 0).collect(),
            u4s: bytes.iter().map(|b| u4::new(b & 0xF)).collect(),
            u5s: bytes.iter().map(|b| u5::new(b & 0x1F)).collect(),
            u6s: bytes.iter().map(|b| u6::new(b & 0x3F)).collect(),
            raw,
            bytes,
        }
    }
}
