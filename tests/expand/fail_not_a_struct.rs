// On an enum the expansion aborts.
#[bitfield(u32)]
enum E {
    A,
}
