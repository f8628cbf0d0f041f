// Without a base data type the expansion aborts.
#[bitfield]
struct S;
