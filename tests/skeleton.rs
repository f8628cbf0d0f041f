//! The struct skeleton end to end: an odd base with a default, through the
//! real compiler.

use bitweave::bitfield;
use slimnum::u12;

#[bitfield(u12, default = 0x1F)]
pub struct S;

#[bitfield(u32)]
pub struct Plain;

#[test]
fn odd_base_with_default() {
    assert_eq!(S::DEFAULT.raw_value().value(), 0x1F);
    assert_eq!(S::default().raw_value(), u12::new(0x1F));
    assert_eq!(S::ZERO.raw_value().value(), 0);
    for raw in [0, 1, 0x1F, 0xABC, 0xFFF] {
        assert_eq!(
            S::new_with_raw_value(u12::new(raw)).raw_value().value(),
            raw
        );
    }
    // The odd base is stored in the next plain integer.
    assert_eq!(std::mem::size_of::<S>(), 2);
}

#[test]
fn regular_base_without_default() {
    assert_eq!(Plain::ZERO.raw_value(), 0);
    assert_eq!(
        Plain::new_with_raw_value(0xDEAD_BEEF).raw_value(),
        0xDEAD_BEEF
    );
    assert_eq!(std::mem::size_of::<Plain>(), 4);
    // Copy and Clone come with the skeleton.
    let a = Plain::new_with_raw_value(7);
    let b = a;
    assert_eq!(a.raw_value(), b.clone().raw_value());
}

// `DEFAULT` is usable in const context, as its note says.
const FROM_CONST: S = S::DEFAULT;

#[test]
fn default_in_const_context() {
    assert_eq!(FROM_CONST.raw_value().value(), 0x1F);
}
