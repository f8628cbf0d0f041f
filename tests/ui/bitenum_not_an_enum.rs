use bitweave::bitenum;

#[bitenum(u8)]
struct Mode {
    raw: u8,
}

fn main() {}
