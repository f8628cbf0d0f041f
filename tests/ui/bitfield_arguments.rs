use bitweave::bitfield;

// The base data type must be a plain unsigned integer or an odd width.
#[bitfield(i32)]
pub struct Signed;

// An unknown key aborts the expansion.
#[bitfield(u32, flags = 1)]
pub struct Flags;
