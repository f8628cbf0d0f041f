// Array elements at bits 0 and 2, then 2 and 4, share bit 2: no builder.
#[bitfield(u8)]
struct Crossed {
    #[bits([0, 2], rw, stride = 2)]
    a: [u2; 2],
    #[bits(5..=7, rw)]
    b: u3,
}
