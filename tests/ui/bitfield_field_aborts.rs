use bitweave::bitfield;

mod kinds {
    pub enum Mode {
        A,
    }
}

// A user type must be named by one path segment.
#[bitfield(u8)]
pub struct Qualified {
    #[bits(0..=2, rw)]
    mode: kinds::Mode,
}

// Fields need names.
#[bitfield(u8)]
pub struct Tuple(u8);

// Not a struct at all.
#[bitfield(u8)]
pub enum NotAStruct {
    A,
}
