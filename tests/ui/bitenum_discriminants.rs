use bitweave::bitenum;

const X: isize = 5;

#[bitenum(u2)]
enum Missing {
    Off,
    High = 100,
}

#[bitenum(u8)]
enum NonLiteral {
    Low = 4,
    Mid = 1,
    High = X,
}

#[bitenum(u8)]
enum TooLarge {
    Low = 0,
    High = 256,
}

fn main() {
    let _raw: u8 = Missing::new_with_raw_value(0u8).unwrap().raw_value();
    let _raw: u8 = NonLiteral::new_with_raw_value(0u8).unwrap().raw_value();
    let _raw: u16 = TooLarge::new_with_raw_value(0u16).unwrap().raw_value();
}
