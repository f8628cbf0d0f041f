// An odd base of 24 bits in a u32 storage, with a default and fields that
// cover it.
#[bitfield(u24, default = 0x12_3456)]
struct Color {
    #[bits(0..=7, rw)]
    red: u8,
    #[bits(8..=15, rw)]
    green: u8,
    #[bits(16..=23, rw)]
    blue: u8,
}
