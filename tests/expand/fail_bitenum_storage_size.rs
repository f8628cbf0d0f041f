// A storage width beyond 64 is reported once the checks have passed.
#[bitenum(u65)]
enum E {
    A = 0,
    B = 1,
}
