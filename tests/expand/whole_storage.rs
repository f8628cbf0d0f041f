// A field over the whole storage is read and written without masks, and
// its builder mask is every bit.
#[bitfield(u32)]
struct Word {
    #[bits(0..=31, rw)]
    all: u32,
}
