//! Array fields of `#[bitfield]` structs, compiled by rustc: each element
//! is written through `with_` and `set_` with its index, read back, and the
//! raw value compared with a reference built from plain shifts.
#![deny(warnings)]

use bitweave::bitfield;
use slimnum::{u2, u3, u4};

const STARTS: [u64; 4] = [0, u64::MAX, 0xA5A5_A5A5_A5A5_A5A5, 0x0123_4567_89AB_CDEF];

/// `before` with `len` bits from `start` replaced by `value`.
fn reference(before: u64, start: usize, len: usize, value: u64) -> u64 {
    let mask = if len == 64 {
        u64::MAX
    } else {
        ((1u64 << len) - 1) << start
    };
    (before & !mask) | ((value << start) & mask)
}

#[derive(Copy, Clone, Debug, PartialEq, Eq)]
pub enum Lane {
    Off = 0,
    Rx = 1,
    Tx = 2,
    Both = 3,
}

impl Lane {
    const ALL: [Lane; 4] = [Lane::Off, Lane::Rx, Lane::Tx, Lane::Both];

    const fn new_with_raw_value(value: u2) -> Lane {
        Lane::ALL[value.value() as usize]
    }

    const fn raw_value(self) -> u2 {
        u2::new(self as u8)
    }
}

#[derive(Copy, Clone, Debug, PartialEq, Eq)]
pub enum Level {
    Low = 0,
    Mid = 3,
    High = 6,
}

impl Level {
    const fn new_with_raw_value(value: u3) -> Result<Level, u8> {
        match value.value() {
            0 => Ok(Level::Low),
            3 => Ok(Level::Mid),
            6 => Ok(Level::High),
            other => Err(other),
        }
    }

    const fn raw_value(self) -> u3 {
        u3::new(self as u8)
    }
}

#[bitfield(u64)]
pub struct Arrays {
    /// Bits 2, 4, 6 and 8: a stride wider than the element.
    #[bit(2, rw, stride = 2)]
    flags: [bool; 4],
    #[bits(16..=23, rw)]
    bytes: [u8; 3],
    #[bits(40..=43, rw, stride = 6)]
    nibbles: [u4; 4],
    #[bits(0..=15, rw)]
    halves: [i16; 4],
    #[bits(56..=57, rw)]
    lanes: [Lane; 4],
    #[bits(10..=12, rw, stride = 3)]
    levels: [Option<Level>; 2],
    #[bits(0..=31, rw)]
    words: [u32; 2],
}

#[test]
fn bool_elements_use_their_start_and_stride() {
    for before in STARTS {
        for index in 0..4 {
            for value in [false, true] {
                let written = Arrays::new_with_raw_value(before).with_flags(index, value);
                assert_eq!(written.flags(index), value);
                assert_eq!(
                    written.raw_value(),
                    reference(before, 2 + 2 * index, 1, value as u64)
                );
            }
        }
    }
}

#[test]
fn integer_elements() {
    for before in STARTS {
        for index in 0..3 {
            for value in [0u8, 0x5A, 0xFF] {
                let mut set = Arrays::new_with_raw_value(before);
                set.set_bytes(index, value);
                assert_eq!(set.bytes(index), value);
                assert_eq!(
                    set.raw_value(),
                    reference(before, 16 + 8 * index, 8, value as u64)
                );
            }
        }
        for index in 0..4 {
            for value in [0u8, 0x9, 0xF] {
                let written =
                    Arrays::new_with_raw_value(before).with_nibbles(index, u4::new(value));
                assert_eq!(written.nibbles(index).value(), value);
                assert_eq!(
                    written.raw_value(),
                    reference(before, 40 + 6 * index, 4, value as u64)
                );
            }
            for value in [i16::MIN, -1, 0, 0x1234] {
                let written = Arrays::new_with_raw_value(before).with_halves(index, value);
                assert_eq!(written.halves(index), value);
                assert_eq!(
                    written.raw_value(),
                    reference(before, 16 * index, 16, value as u16 as u64)
                );
            }
        }
        for index in 0..2 {
            let value = 0xDEAD_BEEF_u32.rotate_left(index as u32 * 8);
            let written = Arrays::new_with_raw_value(before).with_words(index, value);
            assert_eq!(written.words(index), value);
            assert_eq!(
                written.raw_value(),
                reference(before, 32 * index, 32, value as u64)
            );
        }
    }
}

#[test]
fn user_type_elements() {
    for before in STARTS {
        for index in 0..4 {
            for lane in Lane::ALL {
                let written = Arrays::new_with_raw_value(before).with_lanes(index, lane);
                assert_eq!(written.lanes(index), lane);
                assert_eq!(
                    written.raw_value(),
                    reference(before, 56 + 2 * index, 2, lane as u64)
                );
            }
        }
        for index in 0..2 {
            for level in [Level::Low, Level::Mid, Level::High] {
                let mut set = Arrays::new_with_raw_value(before);
                set.set_levels(index, level);
                assert_eq!(set.levels(index), Ok(level));
                assert_eq!(
                    set.raw_value(),
                    reference(before, 10 + 3 * index, 3, level as u64)
                );
            }
        }
    }
    assert_eq!(Arrays::new_with_raw_value(0b101 << 13).levels(1), Err(5));
}

#[test]
#[should_panic(expected = "assertion failed: index < 4usize")]
fn index_past_the_end_panics() {
    let _ = Arrays::new_with_raw_value(0).flags(4);
}

#[test]
#[should_panic(expected = "assertion failed: index < 3usize")]
fn setter_index_past_the_end_panics() {
    let mut value = Arrays::new_with_raw_value(0);
    value.set_bytes(3, 1);
}

/// Elements made of two ranges each: element i of `pairs` occupies bits
/// 4i..=4i+1 (its low half) and 16+4i..=17+4i; `reversed` lists its high
/// range first, so its low half lands in the upper bits.
#[bitfield(u32)]
pub struct SplitArray {
    #[bits([0..=1, 16..=17], rw, stride = 4)]
    pairs: [u4; 4],
    #[bits([26..=27, 2..=3], rw, stride = 4)]
    reversed: [u4; 2],
}

#[test]
fn non_contiguous_elements_move_both_ranges() {
    for before in STARTS {
        let before = before as u32;
        for value in [0u8, 0x3, 0xC, 0xA, 0xF] {
            for index in 0..4 {
                let written =
                    SplitArray::new_with_raw_value(before).with_pairs(index, u4::new(value));
                assert_eq!(written.pairs(index).value(), value);
                let low = reference(before as u64, 4 * index, 2, value as u64 & 3);
                let expected = reference(low, 16 + 4 * index, 2, value as u64 >> 2);
                assert_eq!(written.raw_value() as u64, expected);
            }
            for index in 0..2 {
                let mut set = SplitArray::new_with_raw_value(before);
                set.set_reversed(index, u4::new(value));
                assert_eq!(set.reversed(index).value(), value);
                let low = reference(before as u64, 26 + 4 * index, 2, value as u64 & 3);
                let expected = reference(low, 2 + 4 * index, 2, value as u64 >> 2);
                assert_eq!(set.raw_value() as u64, expected);
            }
        }
    }
    let written = SplitArray::new_with_raw_value(0).with_reversed(0, u4::new(0b1001));
    assert_eq!(written.raw_value(), (0b01 << 26) | (0b10 << 2));
}

const FLAGS: Arrays = Arrays::new_with_raw_value(0)
    .with_flags(0, true)
    .with_flags(3, true)
    .with_nibbles(2, u4::new(0xB));
const FLAG_3: bool = FLAGS.flags(3);
const NIBBLE_2: u8 = FLAGS.nibbles(2).value();

#[test]
fn array_accessors_in_const_context() {
    assert_eq!(FLAGS.raw_value(), (1 << 2) | (1 << 8) | (0xB << 52));
    let flag_3 = FLAG_3;
    assert!(flag_3, "flag 3 was set in a const context");
    assert_eq!(NIBBLE_2, 0xB);
}
