// One field whose own ranges overlap: no builder.
#[bitfield(u8)]
struct Folded {
    #[bits([0..=3, 2..=5], rw)]
    a: u8,
}
