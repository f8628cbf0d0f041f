// An array whose element has two ranges: the mask and the new bits of
// element 0 are shifted as a whole.
#[bitfield(u16)]
struct Lanes {
    #[bits([0, 4..=5], rw, stride = 1)]
    lanes: [u3; 2],
}
