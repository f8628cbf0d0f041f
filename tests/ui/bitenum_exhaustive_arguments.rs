use bitweave::bitenum;

#[bitenum(u8, exhaustive)]
enum Bare {
    A = 0,
}

#[bitenum(u8, exhaustive = True)]
enum Capital {
    A = 0,
}

#[bitenum(u8, exhaustive = "true")]
enum Quoted {
    A = 0,
}

#[bitenum(u8, exhaustive = true foo)]
enum Trailing {
    A = 0,
}

fn main() {}
