// raw_value / new_with_raw_value of #[bitenum] enums through real rustc:
// every variant round-trips, values without a variant come back as
// Err(raw), and both conversions work in const items.
#![deny(warnings)]

use bitweave::bitenum;
use slimnum::*;

#[bitenum(u8)]
#[derive(Debug, PartialEq, Eq)]
enum Radix {
    Zero = 0,
    Hex = 0x1F,
    Bin = 0b101,
    Oct = 0o17,
    Underscored = 1_00,
    Max = 255,
}

#[test]
fn regular_width_round_trips_every_radix() {
    let cases = [
        (Radix::Zero, 0u8),
        (Radix::Hex, 31),
        (Radix::Bin, 5),
        (Radix::Oct, 15),
        (Radix::Underscored, 100),
        (Radix::Max, 255),
    ];
    for (variant, raw) in cases {
        assert_eq!(variant.raw_value(), raw);
        assert_eq!(Radix::new_with_raw_value(raw), Ok(variant));
    }
    for raw in [1u8, 6, 30, 32, 101, 254] {
        assert_eq!(Radix::new_with_raw_value(raw), Err(raw));
    }
}

// A suffixed discriminant needs a matching repr; the arm copies the
// suffix, so the match must still accept a plain u16.
#[bitenum(u16)]
#[repr(u16)]
#[derive(Debug, PartialEq, Eq)]
pub enum Suffixed {
    Low = 7u16,
    High = 0xFFFF_u16,
}

#[test]
fn suffixed_discriminants() {
    assert_eq!(Suffixed::Low.raw_value(), 7u16);
    assert_eq!(Suffixed::High.raw_value(), 0xFFFF);
    assert_eq!(Suffixed::new_with_raw_value(0xFFFF), Ok(Suffixed::High));
    assert_eq!(Suffixed::new_with_raw_value(8), Err(8));
}

#[bitenum(u64)]
#[repr(u64)]
#[derive(Debug, PartialEq, Eq)]
enum Wide {
    Small = 1,
    Largest = 0xFFFF_FFFF_FFFF_FFFF,
}

#[test]
fn u64_holds_its_largest_value() {
    assert_eq!(Wide::Largest.raw_value(), u64::MAX);
    assert_eq!(Wide::new_with_raw_value(u64::MAX), Ok(Wide::Largest));
    assert_eq!(Wide::new_with_raw_value(1), Ok(Wide::Small));
    assert_eq!(Wide::new_with_raw_value(u64::MAX - 1), Err(u64::MAX - 1));
}

#[bitenum(u3, exhaustive = true)]
#[derive(Debug, PartialEq, Eq)]
enum Octet {
    A = 0,
    B = 1,
    C = 2,
    D = 3,
    E = 0x4,
    F = 0b101,
    G = 0o6,
    H = 7,
}

#[test]
fn odd_exhaustive_returns_the_enum_itself() {
    let all = [
        Octet::A,
        Octet::B,
        Octet::C,
        Octet::D,
        Octet::E,
        Octet::F,
        Octet::G,
        Octet::H,
    ];
    for (raw, variant) in all.into_iter().enumerate() {
        let raw = u3::new(raw as u8);
        assert_eq!(variant.raw_value(), raw);
        // No Result: the type annotation is the check.
        let back: Octet = Octet::new_with_raw_value(raw);
        assert_eq!(back, variant);
    }
}

#[bitenum(u1, exhaustive = true)]
#[derive(Debug, PartialEq, Eq)]
enum Flag {
    Off = 0,
    On = 1,
}

#[test]
fn one_bit_exhaustive() {
    assert_eq!(Flag::On.raw_value(), u1::new(1));
    assert_eq!(Flag::new_with_raw_value(u1::new(0)), Flag::Off);
    assert_eq!(Flag::new_with_raw_value(u1::new(1)), Flag::On);
}

// Odd widths in each of the larger base types: the error carries the plain
// base integer, not the odd-width type.
#[bitenum(u12)]
#[derive(Debug, PartialEq, Eq)]
enum Twelve {
    First = 0x001,
    Last = 0xFFF,
}

#[bitenum(u24, exhaustive = false)]
#[derive(Debug, PartialEq, Eq)]
enum TwentyFour {
    Mid = 0x80_0000,
}

#[bitenum(u33)]
#[repr(u64)]
#[derive(Debug, PartialEq, Eq)]
enum ThirtyThree {
    Top = 0x1_FFFF_FFFF,
}

#[test]
fn odd_non_exhaustive_widths() {
    assert_eq!(Twelve::Last.raw_value(), u12::new(0xFFF));
    assert_eq!(Twelve::new_with_raw_value(u12::new(1)), Ok(Twelve::First));
    let unknown: Result<Twelve, u16> = Twelve::new_with_raw_value(u12::new(2));
    assert_eq!(unknown, Err(2u16));

    assert_eq!(TwentyFour::Mid.raw_value().value(), 0x80_0000u32);
    assert_eq!(
        TwentyFour::new_with_raw_value(u24::new(0x80_0000)),
        Ok(TwentyFour::Mid)
    );
    assert_eq!(TwentyFour::new_with_raw_value(u24::new(3)), Err(3u32));

    assert_eq!(ThirtyThree::Top.raw_value(), u33::new(0x1_FFFF_FFFF));
    assert_eq!(
        ThirtyThree::new_with_raw_value(u33::new(0x1_FFFF_FFFF)),
        Ok(ThirtyThree::Top)
    );
    assert_eq!(ThirtyThree::new_with_raw_value(u33::new(0)), Err(0u64));
}

// Integration tests build with cfg(test): `Present` exists, `Absent` does
// not, and its arm must vanish with it.
#[bitenum(u2, exhaustive = conditional)]
#[derive(Debug, PartialEq, Eq)]
enum Conditional {
    Off = 0,
    On = 1,
    /// Only in test builds.
    #[cfg(test)]
    Present = 2,
    #[cfg(not(test))]
    Absent = 3,
}

#[test]
fn conditional_variants_follow_cfg() {
    assert_eq!(Conditional::Present.raw_value(), u2::new(2));
    assert_eq!(
        Conditional::new_with_raw_value(u2::new(2)),
        Ok(Conditional::Present)
    );
    assert_eq!(
        Conditional::new_with_raw_value(u2::new(1)),
        Ok(Conditional::On)
    );
    assert_eq!(Conditional::new_with_raw_value(u2::new(3)), Err(3u8));
}

// Conditional keeps the Result form even when every value has a variant.
#[bitenum(u1, exhaustive = conditional)]
#[derive(Debug, PartialEq, Eq)]
enum FullConditional {
    No = 0,
    Yes = 1,
}

#[test]
fn conditional_with_every_value_is_still_fallible() {
    let back: Result<FullConditional, u8> = FullConditional::new_with_raw_value(u1::new(1));
    assert_eq!(back, Ok(FullConditional::Yes));
}

#[bitenum(u4)]
#[derive(Debug, PartialEq, Eq)]
enum Empty {}

#[test]
fn enum_without_variants_rejects_everything() {
    for raw in 0..16u8 {
        assert_eq!(Empty::new_with_raw_value(u4::new(raw)), Err(raw));
    }
}

// Storage written as a path is taken as the plain integer type.
#[bitenum(::core::primitive::u8)]
#[derive(Debug, PartialEq, Eq)]
enum PathStorage {
    One = 1,
}

#[test]
fn storage_path_as_written() {
    let raw: u8 = PathStorage::One.raw_value();
    assert_eq!(raw, 1);
    assert_eq!(PathStorage::new_with_raw_value(1), Ok(PathStorage::One));
}

// Trailing comma in the arguments and in the variants, an own derive of
// Clone (the generated derive comes first and is not merged), generated
// methods are `pub` on a private enum.
mod inner {
    use bitweave::bitenum;

    #[bitenum(u8, exhaustive = false)]
    #[derive(Debug)]
    pub(crate) enum Kept {
        A = 3,
    }
}

#[test]
fn methods_are_public() {
    assert_eq!(inner::Kept::A.raw_value(), 3);
    assert!(matches!(
        inner::Kept::new_with_raw_value(3),
        Ok(inner::Kept::A)
    ));
}

const HEX_RAW: u8 = Radix::Hex.raw_value();
const FROM_RAW: Result<Radix, u8> = Radix::new_with_raw_value(0o17);
const MISSING: Result<Radix, u8> = Radix::new_with_raw_value(2);
const ODD_RAW: u3 = Octet::F.raw_value();
const ODD_BACK: Octet = Octet::new_with_raw_value(u3::new(6));
const _: () = assert!(matches!(
    Conditional::new_with_raw_value(u2::new(0)),
    Ok(Conditional::Off)
));

#[test]
fn conversions_in_const_items() {
    assert_eq!(HEX_RAW, 0x1F);
    assert_eq!(FROM_RAW, Ok(Radix::Oct));
    assert_eq!(MISSING, Err(2));
    assert_eq!(ODD_RAW, u3::new(5));
    assert_eq!(ODD_BACK, Octet::G);
}
