use bitweave::bitenum;

#[bitenum(U8)]
enum Upper {
    A = 0,
}

#[bitenum(u8x)]
enum Suffix {
    A = 0,
}

#[bitenum(foo = 1)]
enum Key {
    A = 0,
}

fn main() {}
