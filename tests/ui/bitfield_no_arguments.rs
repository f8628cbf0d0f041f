use bitweave::bitfield;

#[bitfield]
pub struct Bare;

#[bitfield()]
pub struct Empty;
