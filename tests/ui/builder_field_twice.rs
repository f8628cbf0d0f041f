// Once a field is written its `with_` method is gone from the builder.
use bitweave::bitfield;

#[bitfield(u16)]
pub struct Pair {
    #[bits(0..=7, rw)]
    low: u8,
    #[bits(8..=15, rw)]
    high: u8,
}

fn main() {
    let _ = Pair::builder().with_low(1).with_low(2).with_high(3).build();
}
