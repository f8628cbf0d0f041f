// A regular width, not exhaustive (the default): the fallible form.
#[bitenum(u8)]
enum Mode {
    Off = 0,
    Max = 0x10,
}
