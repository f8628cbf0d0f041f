// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

// abort: bitfield! No arguments given, but need at least base data type (e.g. 'bitfield(u32)')
