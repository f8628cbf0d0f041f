//! Bitfields declared through `macro_rules!`: the macro receives `$vis`
//! and `#[$m:meta]` in invisible groups (an empty one for a private
//! struct), and must read them as a visibility and an attribute.
#![deny(warnings)]

use slimnum::u4;

macro_rules! nibble_struct {
    ($(#[$m:meta])* $vis:vis struct $name:ident) => {
        #[bitweave::bitfield(u8)]
        $(#[$m])*
        $vis struct $name {
            #[bits(0..=3, rw)]
            low: u4,
        }
    };
}

mod declared {
    use slimnum::u4;

    nibble_struct!(pub struct Public);
    nibble_struct!(
        /// Only this module and its children see it.
        #[derive(Debug)]
        struct Private
    );

    pub fn private_round_trip(raw: u8, low: u4) -> (u4, u8) {
        let value = Private::new_with_raw_value(raw).with_low(low);
        // `Debug` came through the forwarded attribute.
        assert!(format!("{value:?}").contains("Private"));
        (value.low(), value.raw_value())
    }
}

use declared::Public;

#[test]
fn public_struct_from_a_macro_has_working_accessors() {
    let value = Public::new_with_raw_value(0xA5);
    assert_eq!(value.low(), u4::new(0x5));
    let written = value.with_low(u4::new(0xC));
    assert_eq!(written.low(), u4::new(0xC));
    assert_eq!(written.raw_value(), 0xAC);
    let mut set = written;
    set.set_low(u4::new(0x3));
    assert_eq!(set.raw_value(), 0xA3);
}

#[test]
fn private_struct_from_a_macro_has_working_accessors() {
    assert_eq!(
        declared::private_round_trip(0xF0, u4::new(0x9)),
        (u4::new(0x9), 0xF9)
    );
    assert_eq!(
        declared::private_round_trip(0x0F, u4::new(0x0)),
        (u4::new(0x0), 0x00)
    );
}

// A base data type passed as `$base:ty` and an array length passed as
// `$count:expr` arrive in invisible groups; they read as the type and the
// number inside.
macro_rules! lanes_struct {
    ($name:ident, $base:ty, $count:expr) => {
        #[bitweave::bitfield($base)]
        struct $name {
            #[bits(0..=3, rw)]
            lanes: [u4; $count],
        }
    };
}

lanes_struct!(Lanes, u16, 4);

#[test]
fn base_type_and_array_length_from_fragments() {
    let value = Lanes::new_with_raw_value(0x4321);
    let raw: u16 = value.raw_value();
    assert_eq!(raw, 0x4321);
    assert_eq!(value.lanes(0), u4::new(0x1));
    assert_eq!(value.lanes(3), u4::new(0x4));
    assert_eq!(value.with_lanes(2, u4::new(0xA)).raw_value(), 0x4A21);
}
