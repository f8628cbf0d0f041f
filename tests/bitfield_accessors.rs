//! Accessors of `#[bitfield]` structs, compiled by rustc: every kind of
//! field is written through `with_` and `set_`, read back through its getter
//! and `raw_value()`, and the raw value is compared with a reference built
//! from plain shifts, so bits outside the field must stay as they were.
#![deny(warnings)]

use bitweave::bitfield;
use slimnum::{u12, u13, u3, u4, u7, u9};

/// Raw values a write starts from: zeros, ones and two patterns whose
/// neighbouring bits differ, so a mask that is one bit too wide or too
/// narrow shows.
const STARTS: [u128; 4] = [
    0,
    u128::MAX,
    0xA5A5_A5A5_A5A5_A5A5_A5A5_A5A5_A5A5_A5A5,
    0x0123_4567_89AB_CDEF_FEDC_BA98_7654_3210,
];

fn ones(len: usize) -> u128 {
    if len == 128 {
        u128::MAX
    } else {
        (1u128 << len) - 1
    }
}

/// `before` with `len` bits from `start` replaced by `value`, cut to
/// `width` bits of storage.
fn reference(before: u128, start: usize, len: usize, value: u128, width: usize) -> u128 {
    let mask = ones(len) << start;
    ((before & !mask) | ((value & ones(len)) << start)) & ones(width)
}

/// `before` with `value`'s bits spread over `ranges` (inclusive), the first
/// range taking the lowest value bits.
fn reference_ranges(before: u128, ranges: &[(usize, usize)], value: u128, width: usize) -> u128 {
    let mut out = before;
    let mut pos = 0;
    for &(first, last) in ranges {
        let len = last - first + 1;
        out = reference(out, first, len, value >> pos, width);
        pos += len;
    }
    out
}

// ---------------------------------------------------------------- user types

#[derive(Copy, Clone, Debug, PartialEq, Eq)]
pub enum Mode {
    Off = 0,
    Slow = 1,
    Fast = 2,
    Burst = 3,
    Idle = 4,
    Sleep = 5,
    Test = 6,
    Reset = 7,
}

impl Mode {
    const ALL: [Mode; 8] = [
        Mode::Off,
        Mode::Slow,
        Mode::Fast,
        Mode::Burst,
        Mode::Idle,
        Mode::Sleep,
        Mode::Test,
        Mode::Reset,
    ];

    const fn new_with_raw_value(value: u3) -> Mode {
        Mode::ALL[value.value() as usize]
    }

    const fn raw_value(self) -> u3 {
        u3::new(self as u8)
    }
}

/// Four bits, of which only three values mean something: read through
/// `Option<Kind>` as a `Result`.
#[derive(Copy, Clone, Debug, PartialEq, Eq)]
pub enum Kind {
    Data = 1,
    Control = 5,
    Status = 14,
}

impl Kind {
    const fn new_with_raw_value(value: u4) -> Result<Kind, u8> {
        match value.value() {
            1 => Ok(Kind::Data),
            5 => Ok(Kind::Control),
            14 => Ok(Kind::Status),
            other => Err(other),
        }
    }

    const fn raw_value(self) -> u4 {
        u4::new(self as u8)
    }
}

/// A user type of exactly eight bits goes through the plain cast.
#[derive(Copy, Clone, Debug, PartialEq, Eq)]
pub struct Code(u8);

impl Code {
    const fn new_with_raw_value(value: u8) -> Code {
        Code(value)
    }

    const fn raw_value(self) -> u8 {
        self.0
    }
}

/// A user type of one bit is not a bool: it is read through `u1`.
#[derive(Copy, Clone, Debug, PartialEq, Eq)]
pub enum Polarity {
    Low = 0,
    High = 1,
}

impl Polarity {
    const fn new_with_raw_value(value: slimnum::u1) -> Polarity {
        if value.value() == 0 {
            Polarity::Low
        } else {
            Polarity::High
        }
    }

    const fn raw_value(self) -> slimnum::u1 {
        slimnum::u1::new(self as u8)
    }
}

// ---------------------------------------------------------------- a u32 mix

#[bitfield(u32)]
pub struct Mixed {
    #[bit(0, rw)]
    low_flag: bool,
    #[bits(1..=7, rw)]
    small: u7,
    #[bits(8..=15, rw)]
    byte: u8,
    #[bits(16..=23, rw)]
    signed: i8,
    #[bits(24..=26, rw)]
    mode: Mode,
    #[bits(27..=30, rw)]
    kind: Option<Kind>,
    #[bit(31, rw)]
    top_flag: bool,
}

#[test]
fn bools_at_bit_zero_and_at_the_top() {
    for start in STARTS {
        let before = start as u32;
        for value in [false, true] {
            let written = Mixed::new_with_raw_value(before).with_low_flag(value);
            assert_eq!(written.low_flag(), value);
            assert_eq!(
                written.raw_value() as u128,
                reference(before as u128, 0, 1, value as u128, 32)
            );

            let mut set = Mixed::new_with_raw_value(before);
            set.set_top_flag(value);
            assert_eq!(set.top_flag(), value);
            assert_eq!(
                set.raw_value() as u128,
                reference(before as u128, 31, 1, value as u128, 32)
            );
        }
    }
}

#[test]
fn integer_fields_in_the_middle() {
    for start in STARTS {
        let before = start as u32;
        for value in [0u8, 1, 0x7F, 0x80, 0xA5, 0xFF] {
            let written = Mixed::new_with_raw_value(before).with_byte(value);
            assert_eq!(written.byte(), value);
            assert_eq!(
                written.raw_value() as u128,
                reference(before as u128, 8, 8, value as u128, 32)
            );

            let signed = value as i8;
            let mut set = Mixed::new_with_raw_value(before);
            set.set_signed(signed);
            assert_eq!(set.signed(), signed);
            assert_eq!(
                set.raw_value() as u128,
                reference(before as u128, 16, 8, value as u128, 32)
            );
        }
        for value in [0u8, 1, 0x2A, 0x7F] {
            let written = Mixed::new_with_raw_value(before).with_small(u7::new(value));
            assert_eq!(written.small().value(), value);
            assert_eq!(
                written.raw_value() as u128,
                reference(before as u128, 1, 7, value as u128, 32)
            );
        }
    }
}

#[test]
fn user_types_and_options() {
    for start in STARTS {
        let before = start as u32;
        for mode in Mode::ALL {
            let written = Mixed::new_with_raw_value(before).with_mode(mode);
            assert_eq!(written.mode(), mode);
            assert_eq!(
                written.raw_value() as u128,
                reference(before as u128, 24, 3, mode as u128, 32)
            );
        }
        for kind in [Kind::Data, Kind::Control, Kind::Status] {
            let mut set = Mixed::new_with_raw_value(before);
            set.set_kind(kind);
            assert_eq!(set.kind(), Ok(kind));
            assert_eq!(
                set.raw_value() as u128,
                reference(before as u128, 27, 4, kind as u128, 32)
            );
        }
    }
    // Bit patterns that no variant has come back as the raw number.
    assert_eq!(Mixed::new_with_raw_value(0b0111 << 27).kind(), Err(7));
    assert_eq!(Mixed::new_with_raw_value(u32::MAX).kind(), Err(15));
}

#[test]
fn with_leaves_the_original_unchanged() {
    let original = Mixed::new_with_raw_value(0x1234_5678);
    let changed = original.with_byte(0xFF).with_top_flag(true);
    assert_eq!(original.raw_value(), 0x1234_5678);
    assert_eq!(changed.raw_value(), 0x9234_FF78);
}

// ---------------------------------------------------------------- whole storage

#[bitfield(u8)]
pub struct Whole8 {
    #[bits(0..=7, rw)]
    unsigned: u8,
    #[bits(0..=7, rw)]
    signed: i8,
    #[bits(0..=7, rw)]
    code: Code,
}

#[bitfield(u16)]
pub struct Whole16 {
    #[bits(0..=15, rw)]
    unsigned: u16,
    #[bits(0..=15, rw)]
    signed: i16,
}

#[bitfield(u32)]
pub struct Whole32 {
    #[bits(0..=31, rw)]
    unsigned: u32,
    #[bits(0..=31, rw)]
    signed: i32,
}

#[bitfield(u64)]
pub struct Whole64 {
    #[bits(0..=63, rw)]
    unsigned: u64,
    #[bits(0..=63, rw)]
    signed: i64,
}

#[bitfield(u128)]
pub struct Whole128 {
    #[bits(0..=127, rw)]
    unsigned: u128,
    #[bits(0..=127, rw)]
    signed: i128,
}

#[test]
fn fields_as_wide_as_the_storage() {
    for value in STARTS {
        let w8 = Whole8::new_with_raw_value(0).with_unsigned(value as u8);
        assert_eq!(w8.raw_value(), value as u8);
        assert_eq!(w8.signed(), value as i8);
        assert_eq!(w8.code(), Code(value as u8));
        assert_eq!(
            Whole8::new_with_raw_value(0)
                .with_signed(value as i8)
                .raw_value(),
            value as u8
        );
        assert_eq!(
            Whole8::new_with_raw_value(0)
                .with_code(Code(value as u8))
                .raw_value(),
            value as u8
        );

        let w16 = Whole16::new_with_raw_value(0).with_signed(value as i16);
        assert_eq!(
            (w16.raw_value(), w16.unsigned(), w16.signed()),
            (value as u16, value as u16, value as i16)
        );
        let w32 = Whole32::new_with_raw_value(0).with_signed(value as i32);
        assert_eq!(
            (w32.raw_value(), w32.unsigned(), w32.signed()),
            (value as u32, value as u32, value as i32)
        );
        let w64 = Whole64::new_with_raw_value(0).with_unsigned(value as u64);
        assert_eq!(
            (w64.raw_value(), w64.unsigned(), w64.signed()),
            (value as u64, value as u64, value as i64)
        );
        let mut w128 = Whole128::new_with_raw_value(0);
        w128.set_signed(value as i128);
        assert_eq!(
            (w128.raw_value(), w128.unsigned(), w128.signed()),
            (value, value, value as i128)
        );
    }
}

// ---------------------------------------------------------------- wide storage

#[bitfield(u128)]
pub struct Wide {
    #[bits(0..=63, rw)]
    low: u64,
    #[bits(64..=127, rw)]
    high: i64,
    #[bits(40..=71, rw)]
    middle: u32,
    #[bits(100..=115, rw)]
    half: i16,
    #[bits(1..=12, rw)]
    odd: u12,
    #[bit(127, rw)]
    top: bool,
}

#[test]
fn u128_storage_with_fields_across_the_middle() {
    for before in STARTS {
        for value in STARTS {
            let written = Wide::new_with_raw_value(before).with_low(value as u64);
            assert_eq!(written.low(), value as u64);
            assert_eq!(written.raw_value(), reference(before, 0, 64, value, 128));

            let written = Wide::new_with_raw_value(before).with_high(value as i64);
            assert_eq!(written.high(), value as i64);
            assert_eq!(written.raw_value(), reference(before, 64, 64, value, 128));

            let written = Wide::new_with_raw_value(before).with_middle(value as u32);
            assert_eq!(written.middle(), value as u32);
            assert_eq!(written.raw_value(), reference(before, 40, 32, value, 128));

            let mut set = Wide::new_with_raw_value(before);
            set.set_half(value as i16);
            assert_eq!(set.half(), value as i16);
            assert_eq!(set.raw_value(), reference(before, 100, 16, value, 128));

            let odd = (value as u16) & 0xFFF;
            let written = Wide::new_with_raw_value(before).with_odd(u12::new(odd));
            assert_eq!(written.odd().value(), odd);
            assert_eq!(
                written.raw_value(),
                reference(before, 1, 12, odd as u128, 128)
            );
        }
        for value in [false, true] {
            let written = Wide::new_with_raw_value(before).with_top(value);
            assert_eq!(written.top(), value);
            assert_eq!(
                written.raw_value(),
                reference(before, 127, 1, value as u128, 128)
            );
        }
    }
}

#[bitfield(u64)]
pub struct Signed64 {
    #[bits(3..=34, rw)]
    word: i32,
    #[bits(35..=50, rw)]
    half: u16,
    #[bits(51..=63, rw)]
    top: u13,
}

#[test]
fn u64_storage_with_signed_and_odd_fields() {
    for before in STARTS {
        let before = before as u64;
        for value in [i32::MIN, -1, 0, 1, i32::MAX, 0x1234_5678] {
            let written = Signed64::new_with_raw_value(before).with_word(value);
            assert_eq!(written.word(), value);
            assert_eq!(
                written.raw_value() as u128,
                reference(before as u128, 3, 32, value as u32 as u128, 64)
            );
        }
        let mut set = Signed64::new_with_raw_value(before);
        set.set_half(0xBEEF);
        set.set_top(u13::new(0x1ABC));
        assert_eq!((set.half(), set.top().value()), (0xBEEF, 0x1ABC));
        let expected = reference(
            reference(before as u128, 35, 16, 0xBEEF, 64),
            51,
            13,
            0x1ABC,
            64,
        );
        assert_eq!(set.raw_value() as u128, expected);
    }
}

// ---------------------------------------------------------------- non-contiguous

#[bitfield(u32)]
pub struct Split {
    #[bits([0..=3, 8..=11], rw)]
    ascending: u8,
    #[bits([20..=23, 12..=15], rw)]
    descending: u8,
    #[bits([4..=5, 16..=19, 24..=29], rw)]
    three: u12,
    #[bits([6, 30..=31], rw)]
    mode: Mode,
}

#[test]
fn non_contiguous_fields_in_both_range_orders() {
    for before in STARTS {
        let before = before as u32;
        for value in [0u8, 0x0F, 0xF0, 0xA5, 0xFF, 0x3C] {
            let written = Split::new_with_raw_value(before).with_ascending(value);
            assert_eq!(written.ascending(), value);
            let expected = reference_ranges(before as u128, &[(0, 3), (8, 11)], value as u128, 32);
            assert_eq!(written.raw_value() as u128, expected);

            let mut set = Split::new_with_raw_value(before);
            set.set_descending(value);
            assert_eq!(set.descending(), value);
            let expected =
                reference_ranges(before as u128, &[(20, 23), (12, 15)], value as u128, 32);
            assert_eq!(set.raw_value() as u128, expected);
        }
        for value in [0u16, 0xFFF, 0xA5C, 0x3F0, 0x00F] {
            let written = Split::new_with_raw_value(before).with_three(u12::new(value));
            assert_eq!(written.three().value(), value);
            let expected = reference_ranges(
                before as u128,
                &[(4, 5), (16, 19), (24, 29)],
                value as u128,
                32,
            );
            assert_eq!(written.raw_value() as u128, expected);
        }
        for mode in Mode::ALL {
            let written = Split::new_with_raw_value(before).with_mode(mode);
            assert_eq!(written.mode(), mode);
            let expected = reference_ranges(before as u128, &[(6, 6), (30, 31)], mode as u128, 32);
            assert_eq!(written.raw_value() as u128, expected);
        }
    }
    // The low nibble of the value goes to the range written first.
    assert_eq!(
        Split::new_with_raw_value(0)
            .with_descending(0x21)
            .raw_value(),
        0x0010_2000
    );
}

// ---------------------------------------------------------------- odd base

#[bitfield(u12)]
pub struct Odd12 {
    #[bits(0..=2, rw)]
    mode: Mode,
    #[bits(3..=11, rw)]
    rest: u9,
    #[bit(11, r)]
    top: bool,
}

#[test]
fn odd_base_type() {
    for before in [0u16, 0xFFF, 0xA5A, 0x5A5] {
        for mode in Mode::ALL {
            let written = Odd12::new_with_raw_value(u12::new(before)).with_mode(mode);
            assert_eq!(written.mode(), mode);
            assert_eq!(
                written.raw_value().value() as u128,
                reference(before as u128, 0, 3, mode as u128, 12)
            );
        }
        for rest in [0u16, 0x1FF, 0x100, 0x0AA] {
            let mut set = Odd12::new_with_raw_value(u12::new(before));
            set.set_rest(u9::new(rest));
            assert_eq!(set.rest().value(), rest);
            assert_eq!(set.top(), rest & 0x100 != 0);
            assert_eq!(
                set.raw_value().value() as u128,
                reference(before as u128, 3, 9, rest as u128, 12)
            );
        }
    }
}

// ---------------------------------------------------------------- access

#[bitfield(u16)]
pub struct Access {
    #[bits(0..=3, r)]
    read_only: u4,
    #[bits(4..=7, w)]
    write_only: u4,
    #[bits(8..=15, rw)]
    both: u8,
    #[bit(0, rw)]
    polarity: Polarity,
}

#[test]
fn read_only_write_only_and_one_bit_user_types() {
    let value = Access::new_with_raw_value(0x00A5);
    assert_eq!(value.read_only().value(), 0x5);
    assert_eq!(value.with_write_only(u4::new(0xC)).raw_value(), 0x00C5);
    assert_eq!(value.with_both(0x3C).both(), 0x3C);
    assert_eq!(value.polarity(), Polarity::High);
    assert_eq!(value.with_polarity(Polarity::Low).raw_value(), 0x00A4);
    let mut set = Access::new_with_raw_value(0);
    set.set_polarity(Polarity::High);
    set.set_write_only(u4::new(0xF));
    assert_eq!(set.raw_value(), 0x00F1);
}

// ---------------------------------------------------------------- raw names

#[bitfield(u8)]
pub struct Keywords {
    #[bits(0..=3, rw)]
    r#type: u4,
    #[bits(4..=7, rw)]
    r#match: u4,
}

#[test]
fn raw_identifier_fields() {
    let value = Keywords::new_with_raw_value(0)
        .with_type(u4::new(3))
        .with_match(u4::new(9));
    assert_eq!(
        (
            value.r#type().value(),
            value.r#match().value(),
            value.raw_value()
        ),
        (3, 9, 0x93)
    );
    let mut set = value;
    set.set_type(u4::new(0xF));
    assert_eq!(set.raw_value(), 0x9F);
}

// ---------------------------------------------------------------- const

const BUILT: Mixed = Mixed::new_with_raw_value(0)
    .with_low_flag(true)
    .with_small(u7::new(0x55))
    .with_byte(0xC3)
    .with_signed(-2)
    .with_mode(Mode::Idle)
    .with_kind(Kind::Control)
    .with_top_flag(true);
const BUILT_RAW: u32 = BUILT.raw_value();
const BUILT_MODE: Mode = BUILT.mode();
const BUILT_KIND: Result<Kind, u8> = BUILT.kind();
const BUILT_SIGNED: i8 = BUILT.signed();
const SPLIT: u8 = Split::new_with_raw_value(0x0000_0F0A).ascending();
const WIDE: i64 = Wide::new_with_raw_value(u128::MAX).with_high(-5).high();

#[test]
fn accessors_in_const_context() {
    let expected = 1 | (0x55 << 1) | (0xC3 << 8) | (0xFE << 16) | (4 << 24) | (5 << 27) | (1 << 31);
    assert_eq!(BUILT_RAW, expected);
    assert_eq!(BUILT_MODE, Mode::Idle);
    assert_eq!(BUILT_KIND, Ok(Kind::Control));
    assert_eq!(BUILT_SIGNED, -2);
    assert!(BUILT.low_flag() && BUILT.top_flag());
    assert_eq!(BUILT.small().value(), 0x55);
    assert_eq!(BUILT.byte(), 0xC3);
    assert_eq!(SPLIT, 0xFA);
    assert_eq!(WIDE, -5);
}
