// Odd widths go through slimnum: a read by `extract_u16`, a write by
// `value()`.
#[bitfield(u16)]
struct Odd {
    #[bits(0..=4, rw)]
    five: u5,
    #[bits(5..=5, rw)]
    one: u1,
    #[bits(6..=15, rw)]
    ten: u10,
}
