// Raw identifiers: the getter keeps `r#type`, the setters and the builder
// drop the `r#`.
#[bitfield(u8)]
struct r#Type {
    /// The kind.
    #[bits(0..=7, rw)]
    r#type: u8,
}
