// Writable fields that cover every bit get a builder; a read-only field
// may overlap them; documentation reaches the builder method too.
#[bitfield(u8)]
pub struct Status {
    #[bits(0..=3, rw)]
    low: u4,
    /// The high nibble.
    #[bits(4..=7, w)]
    high: u4,
    #[bits(2..=5, r)]
    middle: u4,
}
