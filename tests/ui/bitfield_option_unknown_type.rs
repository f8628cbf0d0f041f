use bitweave::bitfield;

// The read type of an `Option<E>` field is built around the user's `E`, so
// rustc reports an unknown `E` at the field (for the read type and for the
// getter's call), never at the attribute.
#[bitfield(u8)]
struct Register {
    #[bits(0..=7, r)]
    mode: Option<Missing>,
}
