// A field error: the whole output is the compile error at the type.
#[bitfield(u8)]
struct S {
    #[bits(0..=3, rw)]
    a: u8,
    #[bit(4, rw)]
    b: bool,
}
