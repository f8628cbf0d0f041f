// exhaustive = conditional: the fallible form although every value has a
// variant; only `cfg` attributes reach the arms, the enum keeps them all.
#[bitenum(u2, exhaustive = conditional)]
enum Mode {
    Off = 0,
    Low = 1,
    /// High.
    #[cfg(test)]
    #[cfg_attr(test, allow(dead_code))]
    #[cfg(feature = "x")]
    #[other]
    High = 2,
    Max = 3,
}
