// An argument other than `default` aborts.
#[bitfield(u32, flags = 1)]
struct S;
