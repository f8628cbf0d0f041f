// The widest storage.
#[bitenum(u64)]
enum Big {
    Zero = 0,
    All = 0xFFFF_FFFF_FFFF_FFFF,
}
