// Fields made of several ranges: the first range holds the lowest bits,
// whatever order the ranges are written in.
#[bitfield(u32)]
struct Split {
    #[bits([0..=3, 8..=11], rw)]
    plain: u8,
    #[bits([16..=19, 12..=15], rw)]
    reversed: u8,
    #[bits([4..=7, 20..=27], rw)]
    odd: u12,
}
