// Array fields: every method takes an index, checks it, and moves the
// element's bits by index times the stride.
#[bitfield(u64)]
struct Arrays {
    #[bit(0, rw)]
    flags: [bool; 4],
    #[bits(4..=7, rw)]
    nibbles: [u4; 2],
    #[bits(12..=19, rw, stride = 10)]
    bytes: [u8; 2],
    #[bits(32..=34, rw)]
    modes: [Mode; 2],
    #[bits(40..=41, r)]
    levels: [u2; 3],
}
