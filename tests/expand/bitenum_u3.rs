// An odd width, not exhaustive: the scrutinee is `value.value()`.
#[bitenum(u3)]
enum Mode {
    Off = 0,
    Max = 5
}
