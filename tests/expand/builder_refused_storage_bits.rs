// A u12 base whose writable field covers all 16 storage bits: 16 bits
// written, 12 declared, no default, so no builder.
#[bitfield(u12)]
struct S {
    #[bits(0..=15, rw)]
    a: u16,
}
