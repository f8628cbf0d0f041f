// An odd width, exhaustive: `Self` and `unreachable!()`.
#[bitenum(u2, exhaustive = true)]
pub enum Mode {
    Off = 0,
    Low = 1,
    High = 2,
    Max = 3,
}
