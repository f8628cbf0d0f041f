// An odd base counts its declared bits (12, not 16) and starts its
// builder from a `ZERO` of the odd type; the wrapper keeps the visibility.
#[bitfield(u12)]
pub(super) struct S {
    #[bits(0..=5, rw)]
    a: u6,
    #[bits(6..=11, rw)]
    b: u6,
}
