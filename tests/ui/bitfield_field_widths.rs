use bitweave::bitfield;

// The first attribute is the span, a documentation comment included.
#[bitfield(u8)]
pub struct WideBool {
    /// Enabled?
    #[bits(2..=3, rw)]
    enabled: bool,
}

// A width that does not match the type is shown at the type.
#[bitfield(u8)]
pub struct Mismatch {
    #[bits(4..=7, rw)]
    value: u8,
}

// A non-contiguous array without a stride is shown over the whole field.
#[bitfield(u16)]
pub struct NoStride {
    #[bits([0..=3, 8..=11], rw)]
    pub values: [u8; 2],
}
