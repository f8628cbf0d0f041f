// The core's expansion of the .rs file beside this one; BLESS=1 rewrites it.

// abort: bitfield!: Must be used on struct
