// Two ranges as wide as the storage together are no whole-storage field:
// the gathered form, and the value's low nibble goes to bits 4..=7.
#[bitfield(u8)]
struct Swapped {
    #[bits([4..=7, 0..=3], rw)]
    a: u8,
}
