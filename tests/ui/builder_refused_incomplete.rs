// Writable fields cover 12 of 16 bits and there is no default: no builder.
use bitweave::bitfield;

#[bitfield(u16)]
pub struct Partial {
    #[bits(0..=7, rw)]
    low: u8,
    #[bit(8, rw)]
    nibble: [bool; 4],
    #[bit(12, r)]
    status: [bool; 4],
}

fn main() {
    let _ = Partial::builder();
}
