// The narrowest storage.
#[bitenum(u1, exhaustive = true)]
#[derive(Debug, PartialEq)]
pub enum Polarity {
    Low = 0,
    High = 1,
}
