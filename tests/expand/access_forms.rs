// Access decides which methods a field gets: none, the getter (r), the
// two setters (w) or all three (rw).
#[bitfield(u32)]
struct Access {
    #[bits(0..=7)]
    hidden: u8,
    #[bits(8..=15, r)]
    read: u8,
    #[bits(16..=23, w)]
    write: u8,
    #[bits(24..=31, rw)]
    both: u8,
}
