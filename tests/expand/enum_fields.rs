// Fields of types made by bitenum (or any type with the two
// conversions): odd widths call `value()` on the raw value, plain ones do
// not; `Option<E>` reads a Result and writes an E.
#[bitfield(u32)]
struct Typed {
    #[bits(0..=2, rw)]
    mode: Mode,
    #[bits(3..=10, rw)]
    code: Code,
    #[bit(11, rw)]
    polarity: Polarity,
    #[bits(12..=14, rw)]
    maybe: Option<Mode>,
    #[bits(16..=31, rw)]
    wide: Wide,
}
