// A failed check: the stub output, then the error.
#[bitenum(u1)]
#[derive(Debug)]
enum E {
    A = 0,
    B = 1,
    C = 2,
}
