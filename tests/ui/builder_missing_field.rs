// A chain that skips a writable field never reaches the state with `build`.
use bitweave::bitfield;

#[bitfield(u16)]
pub struct Pair {
    #[bits(0..=7, rw)]
    low: u8,
    #[bits(8..=15, rw)]
    high: u8,
}

fn main() {
    let _ = Pair::builder().with_low(1).build();
}
