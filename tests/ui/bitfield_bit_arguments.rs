use bitweave::bitfield;

// Tokens inside a bracketed group keep their spans: the error points at
// the offending token within the group.
#[bitfield(u16)]
pub struct HexInGroup {
    #[bits([0..=3, 8..=0x0B], rw)]
    a: u8,
}

#[bitfield(u16)]
pub struct AccessInGroup {
    #[bits([0..=3, rw])]
    a: u4,
}

// A later range in the same attribute is reported on the first one.
#[bitfield(u16)]
pub struct TwoRanges {
    #[bits(0..=3, 8..=11, rw)]
    a: u8,
}

// Only bracketed groups are read as lists of bits.
#[bitfield(u16)]
pub struct Parenthesised {
    #[bits((0..=3), rw)]
    a: u4,
}
