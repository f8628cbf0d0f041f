// A signed field over the whole of a u128: two casts in a row, and a
// builder mask of 32 hexadecimal digits.
#[bitfield(u128)]
struct Wide {
    #[bits(0..=127, rw)]
    value: i128,
}
