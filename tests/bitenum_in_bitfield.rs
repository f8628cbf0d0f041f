// #[bitenum] enums as field types of #[bitfield] structs: the bitfield's
// accessors call the enum's generated conversions, so both outputs must
// agree on the raw types (plain integers for regular widths, slimnum types
// for odd ones, a Result of the raw integer for non-exhaustive enums).
#![deny(warnings)]

use bitweave::{bitenum, bitfield};
use slimnum::*;

#[bitenum(u2, exhaustive = true)]
#[derive(Debug, PartialEq, Eq)]
enum Speed {
    Stop = 0,
    Slow = 1,
    Fast = 2,
    Max = 3,
}

#[bitenum(u3)]
#[derive(Debug, PartialEq, Eq)]
enum Kind {
    Data = 1,
    Control = 0b101,
}

#[bitenum(u8)]
#[derive(Debug, PartialEq, Eq)]
enum Code {
    Ack = 0x06,
    Nak = 0x15,
}

#[bitenum(u1, exhaustive = true)]
#[derive(Debug, PartialEq, Eq)]
enum Polarity {
    Low = 0,
    High = 1,
}

#[bitfield(u32)]
struct Frame {
    #[bits(0..=1, rw)]
    speed: Speed,
    #[bits(2..=4, rw)]
    kind: Option<Kind>,
    #[bit(5, rw)]
    polarity: Polarity,
    #[bits(8..=15, rw)]
    code: Option<Code>,
    #[bits(16..=31, rw)]
    rest: u16,
}

#[test]
fn exhaustive_enum_field_reads_and_writes_every_variant() {
    let start = Frame::new_with_raw_value(0xFFFF_FFFF);
    for (speed, raw) in [
        (Speed::Stop, 0u32),
        (Speed::Slow, 1),
        (Speed::Fast, 2),
        (Speed::Max, 3),
    ] {
        let frame = start.with_speed(speed);
        assert_eq!(frame.speed(), speed);
        // Only bits 0..=1 change.
        assert_eq!(frame.raw_value(), 0xFFFF_FFFC | raw);
        assert_eq!(Frame::new_with_raw_value(raw).speed(), speed);
    }
    let mut frame = Frame::new_with_raw_value(0);
    frame.set_polarity(Polarity::High);
    assert_eq!(frame.raw_value(), 1 << 5);
    assert_eq!(frame.polarity(), Polarity::High);
}

#[test]
fn optional_enum_fields_report_unknown_raw_values() {
    let mut frame = Frame::new_with_raw_value(0);
    frame.set_kind(Kind::Control);
    frame.set_code(Code::Nak);
    assert_eq!(frame.raw_value(), (0b101 << 2) | (0x15 << 8));
    // The stored bits are the enum's own raw value.
    assert_eq!(
        u3::new(((frame.raw_value() >> 2) & 0b111) as u8),
        Kind::Control.raw_value()
    );
    assert_eq!(frame.kind(), Ok(Kind::Control));
    assert_eq!(frame.code(), Ok(Code::Nak));
    assert_eq!(frame.with_kind(Kind::Data).kind(), Ok(Kind::Data));
    assert_eq!(
        frame.with_code(Code::Ack).raw_value(),
        (0b101 << 2) | (0x06 << 8)
    );

    // Values without a variant come back as the raw integer of the field.
    let unknown = Frame::new_with_raw_value((0b111 << 2) | (0xAB << 8));
    let kind: Result<Kind, u8> = unknown.kind();
    assert_eq!(kind, Err(0b111));
    assert_eq!(unknown.code(), Err(0xAB));
}

const BUILT: Frame = Frame::new_with_raw_value(0)
    .with_speed(Speed::Fast)
    .with_kind(Kind::Data)
    .with_code(Code::Ack)
    .with_rest(0x1234);
const BUILT_SPEED: Speed = BUILT.speed();
const BUILT_KIND: Result<Kind, u8> = BUILT.kind();

#[test]
fn fields_work_in_const_context() {
    assert_eq!(
        BUILT.raw_value(),
        2 | (1 << 2) | (0x06 << 8) | (0x1234 << 16)
    );
    assert_eq!(BUILT_SPEED, Speed::Fast);
    assert_eq!(BUILT_KIND, Ok(Kind::Data));
}
