// An array of two u32 halves of a u64: the array range form, even though
// each element is a plain integer.
#[bitfield(u64)]
struct Halves {
    #[bits(0..=31, rw)]
    halves: [u32; 2],
}
