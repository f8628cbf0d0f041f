// A u16 base with a default: the default items, and a builder from
// DEFAULT although nothing is writable.
#[bitfield(u16, default = 7)]
struct R;
