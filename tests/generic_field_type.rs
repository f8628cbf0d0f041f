//! Fields of user types with generic arguments. The getter calls the
//! type's `new_with_raw_value`, which for `Wrapped<u8>` has to be written
//! `<Wrapped<u8>>::new_with_raw_value`: the plain path would read as two
//! comparisons.
#![deny(warnings)]

use bitweave::bitfield;

#[derive(Copy, Clone, Debug, PartialEq, Eq)]
pub struct Wrapped<T>(T);

// Each instance of the generic type has its own conversions: `u8` in a
// plain field, `u16` in an `Option` field that reads as a `Result`.
impl Wrapped<u8> {
    const fn new_with_raw_value(value: u8) -> Self {
        Wrapped(value)
    }

    const fn raw_value(self) -> u8 {
        self.0
    }
}

impl Wrapped<u16> {
    const fn new_with_raw_value(value: u16) -> Result<Self, u16> {
        if value < 1000 {
            Ok(Wrapped(value))
        } else {
            Err(value)
        }
    }

    const fn raw_value(self) -> u16 {
        self.0
    }
}

#[bitfield(u32)]
struct Pair {
    #[bits(0..=7, rw)]
    first: Wrapped<u8>,
    #[bits(8..=23, rw)]
    second: Option<Wrapped<u16>>,
}

#[test]
fn generic_fields_read_and_write() {
    let pair = Pair::new_with_raw_value(0)
        .with_first(Wrapped(0x5A))
        .with_second(Wrapped(999));
    assert_eq!(pair.raw_value(), 0x5A | (999 << 8));
    assert_eq!(pair.first(), Wrapped(0x5A));
    assert_eq!(pair.second(), Ok(Wrapped(999)));

    let mut pair = pair.with_first(Wrapped(0xFF));
    pair.set_second(Wrapped(7));
    assert_eq!(pair.raw_value(), 0xFF | (7 << 8));
    assert_eq!(pair.first(), Wrapped(0xFF));

    let out_of_range = Pair::new_with_raw_value(1000 << 8);
    let second: Result<Wrapped<u16>, u16> = out_of_range.second();
    assert_eq!(second, Err(1000));
}
