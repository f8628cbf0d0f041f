use bitweave::bitfield;

// A field must lie inside the storage, or its accessors would shift past
// the storage width.
#[bitfield(u8)]
pub struct Beyond {
    #[bits(12..=14, rw)]
    x: u3,
}

// As long as the storage, but not starting at bit 0.
#[bitfield(u8)]
pub struct Shifted {
    #[bits(4..=11, rw)]
    x: u8,
}

// The storage of an odd base is the next plain integer: bit 15 is inside
// a u12 bitfield, bit 16 is not.
#[bitfield(u12)]
pub struct OddBase {
    #[bits([0..=2, 15..=15], rw)]
    inside: u4,
    #[bits([3..=5, 16..=16], rw)]
    outside: u4,
}
