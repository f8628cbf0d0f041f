use bitweave::bitenum;

// Four variants fill u2, but exhaustive defaults to false.
#[bitenum(u2)]
enum Full {
    A = 0,
    B = 1,
    C = 2,
    D = 3,
}

#[bitenum(u2, exhaustive = true)]
enum Partial {
    A = 0,
    B = 1,
    C = 2,
}

#[bitenum(u1, exhaustive = true)]
enum Crowded {
    A = 0,
    B = 1,
    C = 2,
}

fn main() {
    let _raw: u8 = Full::new_with_raw_value(0u8).unwrap().raw_value();
    let _raw: u8 = Partial::new_with_raw_value(0u8).unwrap().raw_value();
    let _raw: u8 = Crowded::new_with_raw_value(0u8).unwrap().raw_value();
}
