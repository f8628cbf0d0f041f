// On a struct: the parser's error alone.
#[bitenum(u8)]
#[derive(Debug)]
pub struct Mode {
    a: u8,
}
