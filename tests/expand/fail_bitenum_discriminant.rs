// A discriminant that is no integer literal.
#[bitenum(u8)]
enum E {
    A = 4,
    B = 1,
    High = 5 as u8,
}
