// A field beyond the storage: the error covers the attribute.
#[bitfield(u8)]
struct Beyond {
    #[bits(12..=14, rw)]
    x: u3,
}
