// A u64 base.
#[bitfield(u64)]
pub struct Long {
    #[bits(0..=31, rw)]
    low: u32,
    #[bits(32..=63, r)]
    high: u32,
}
