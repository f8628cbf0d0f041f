// An enum without variants: the match holds only the catch-all arm.
#[bitenum(u16)]
enum Never {}
