// A writable array field takes all its elements in one builder step.
#[bitfield(u8)]
struct Pair {
    #[bits(0..=3, rw)]
    nibbles: [u4; 2],
}
