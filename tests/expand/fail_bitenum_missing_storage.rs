// No storage type: the stub, and the error at the call site.
#[bitenum(exhaustive = true)]
enum Mode {
    Off = 0,
    On = 1,
}
