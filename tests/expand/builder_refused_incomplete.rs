// Writable fields that leave bits unwritten, and no default: no builder.
#[bitfield(u8)]
struct Status {
    #[bits(0..=3, r)]
    low: u4,
    #[bits(4..=7, w)]
    high: u4,
}
