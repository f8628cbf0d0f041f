// Signed fields are read by a cast of the gathered bits and written
// through the unsigned type of their width.
#[bitfield(u64)]
struct Signed {
    #[bits(0..=7, rw)]
    a: i8,
    #[bits(8..=23, rw)]
    b: i16,
    #[bits(24..=55, rw)]
    c: i32,
}
