// The widest odd base: a u127 in a u128, with one field over all of it.
#[bitfield(u127)]
struct Big {
    #[bits(0..=126, rw)]
    value: u127,
}
