// An argument error is the whole output: no enum, no stub.
#[bitenum(U8)]
enum Mode {
    Off = 0,
}
