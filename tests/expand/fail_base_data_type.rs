// An unknown base data type: the error alone, the item is not parsed.
#[bitfield(i32)]
fn not_a_struct() {}
