// Two writable fields share bit 7: there is no builder at all.
use bitweave::bitfield;

#[bitfield(u16)]
pub struct Overlap {
    #[bits(0..=7, rw)]
    low: u8,
    #[bits(7..=14, rw)]
    high: u8,
    #[bit(15, rw)]
    top: bool,
}

fn main() {
    let _ = Overlap::builder();
}
