// A user type with generic arguments is written `<Wrapped<u8>>::` before
// its `new_with_raw_value` (the plain path would read as comparisons),
// also when written with `::<`, and inside `Option`; the setters call
// methods and keep the type as written.
#[bitfield(u32)]
struct Generic {
    #[bits(0..=7, rw)]
    first: Wrapped<u8>,
    #[bits(8..=15, r)]
    turbofish: Wrapped::<u8>,
    #[bits(16..=31, rw)]
    maybe: Option<Wrapped<u16>>,
}
