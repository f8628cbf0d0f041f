// With a default the writable fields need not cover every bit: the
// builder starts from DEFAULT.
#[bitfield(u8, default = 0)]
struct Status {
    #[bits(0..=3, r)]
    low: u4,
    #[bits(4..=7, w)]
    high: u4,
}
