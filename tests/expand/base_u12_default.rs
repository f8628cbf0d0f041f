// An odd base with a default: the raw value is a u12 stored in a u16, the
// default goes through `u12::new`.
#[bitfield(u12, default = 0x1F)]
#[allow(dead_code)]
pub struct Named;
