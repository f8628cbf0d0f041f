//! The type-state builder of `#[bitfield]` structs, compiled by rustc.
//! Chains that are wrong (a field missed, a field twice, a struct without a
//! builder) live in the compile-fail fixtures under `tests/ui/builder_*`.
#![deny(warnings)]

use bitweave::bitfield;
use slimnum::{u12, u3, u4, u6};

#[derive(Copy, Clone, Debug, PartialEq, Eq)]
pub enum Parity {
    Off = 0,
    Odd = 1,
    Even = 3,
}

impl Parity {
    const fn new_with_raw_value(value: slimnum::u2) -> Result<Parity, u8> {
        match value.value() {
            0 => Ok(Parity::Off),
            1 => Ok(Parity::Odd),
            3 => Ok(Parity::Even),
            other => Err(other),
        }
    }

    const fn raw_value(self) -> slimnum::u2 {
        slimnum::u2::new(self as u8)
    }
}

#[bitfield(u32)]
pub struct Control {
    #[bit(0, rw)]
    enable: bool,
    #[bits(1..=3, rw)]
    mode: u3,
    #[bits(4..=5, rw)]
    parity: Option<Parity>,
    #[bit(6, rw)]
    lanes: [bool; 2],
    #[bits([8..=11, 28..=31], rw)]
    split: u8,
    #[bits(12..=27, rw)]
    offset: i16,
    /// Read-only fields take no part in the chain and may overlap.
    #[bits(0..=7, r)]
    low_byte: u8,
}

#[test]
fn chain_over_all_writable_fields() {
    let built = Control::builder()
        .with_enable(true)
        .with_mode(u3::new(5))
        .with_parity(Parity::Even)
        .with_lanes([false, true])
        .with_split(0xA7)
        .with_offset(-3)
        .build();
    let expected: u32 =
        1 | (5 << 1) | (3 << 4) | (0b10 << 6) | (0x7 << 8) | (0xA << 28) | (0xFFFD << 12);
    assert_eq!(built.raw_value(), expected);
    assert_eq!(built.offset(), -3);
    assert_eq!(built.split(), 0xA7);
    assert_eq!(built.parity(), Ok(Parity::Even));
    assert_eq!(built.low_byte(), expected as u8);
}

const BUILT_IN_CONST: Control = Control::builder()
    .with_enable(false)
    .with_mode(u3::new(1))
    .with_parity(Parity::Odd)
    .with_lanes([true, true])
    .with_split(0)
    .with_offset(i16::MAX)
    .build();

#[test]
fn chain_in_const_context() {
    assert_eq!(
        BUILT_IN_CONST.raw_value(),
        (1 << 1) | (1 << 4) | (0b11 << 6) | (0x7FFF << 12)
    );
}

/// With a default, read-only bits keep the default's value and fields that
/// are never written need not be covered.
#[bitfield(u16, default = 0xF0F0)]
pub struct Defaulted {
    #[bits(0..=3, rw)]
    low: u4,
    #[bits(4..=7, r)]
    high: u4,
    #[bits(8..=11, w)]
    upper: u4,
}

#[test]
fn chain_starts_from_the_default() {
    let built = Defaulted::builder()
        .with_low(u4::new(0x3))
        .with_upper(u4::new(0x9))
        .build();
    assert_eq!(built.raw_value(), 0xF9F3);
    assert_eq!(built.high().value(), 0xF);
}

#[bitfield(u8, default = 0x5A)]
pub struct OnlyDefault {
    #[bits(0..=7, r)]
    all: u8,
}

#[test]
fn no_writable_field_and_a_default() {
    assert_eq!(OnlyDefault::builder().build().raw_value(), 0x5A);
    assert_eq!(
        OnlyDefault::builder().build().all(),
        OnlyDefault::DEFAULT.all()
    );
}

/// An odd base: the chain starts from a `u12` zero and covers 12 bits.
#[bitfield(u12)]
pub struct Odd {
    #[bits(0..=5, rw)]
    low: u6,
    #[bits(6..=11, rw)]
    high: u6,
}

#[test]
fn odd_base_builder() {
    let built = Odd::builder()
        .with_low(u6::new(0x15))
        .with_high(u6::new(0x2A))
        .build();
    assert_eq!(built.raw_value(), u12::new(0xA95));
}

/// Whole-storage fields in `u128`: the mask of all 128 bits.
#[bitfield(u128)]
pub struct Wide {
    #[bits(0..=127, rw)]
    all: i128,
}

#[test]
fn u128_builder() {
    assert_eq!(Wide::builder().with_all(-1).build().raw_value(), u128::MAX);
}

/// A raw struct name still gets a builder, named without the `r#`.
#[bitfield(u8)]
pub struct r#Type {
    #[bits(0..=3, rw)]
    r#type: u4,
    #[bits(4..=7, rw)]
    r#loop: u4,
}

#[test]
fn raw_struct_name() {
    let partial: PartialType<0> = r#Type::builder();
    let built = partial
        .with_type(u4::new(0x1))
        .with_loop(u4::new(0xE))
        .build();
    assert_eq!(built.raw_value(), 0xE1);
}

/// Arrays whose elements use several ranges go into the chain as one value.
#[bitfield(u16)]
pub struct Interleaved {
    #[bits([0..=1, 8..=9], rw, stride = 2)]
    pairs: [u4; 4],
}

#[test]
fn array_of_non_contiguous_elements() {
    let built = Interleaved::builder()
        .with_pairs([u4::new(0x1), u4::new(0x6), u4::new(0xB), u4::new(0xF)])
        .build();
    // Element i: low half at bits 2i..=2i+1, high half at 8+2i..=9+2i.
    let mut expected = 0u16;
    for (index, value) in [0x1u16, 0x6, 0xB, 0xF].into_iter().enumerate() {
        expected |= (value & 3) << (2 * index);
        expected |= (value >> 2) << (8 + 2 * index);
    }
    assert_eq!(built.raw_value(), expected);
}
