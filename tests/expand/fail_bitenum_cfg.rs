// A `#[cfg]` variant needs exhaustive = conditional.
#[bitenum(u2, exhaustive = true)]
enum E {
    A = 0,
    #[cfg(test)]
    B = 1,
}
