// No writable field but a default: the builder is `build()` on 0x0.
#[bitfield(u8, default = 7)]
struct Fixed {
    #[bits(0..=7, r)]
    all: u8,
}
