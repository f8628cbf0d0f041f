// Two writable fields share bit 3: no builder.
#[bitfield(u8)]
struct Shared {
    #[bits(0..=3, rw)]
    a: u4,
    #[bits(3..=7, rw)]
    b: u5,
}
