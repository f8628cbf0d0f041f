// The read and write form of each kind of field type in a u32.
#[bitfield(u32)]
pub struct Forms {
    #[bit(3, rw)]
    flag: bool,
    #[bits(8..=15, rw)]
    byte: u8,
    #[bits(16..=23, rw)]
    signed: i8,
    #[bits(24..=28, rw)]
    odd: u5,
    #[bits(29..=31, rw)]
    mode: Mode,
}
