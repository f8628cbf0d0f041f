use bitweave::bitenum;

#[bitenum(exhaustive = true)]
enum Mode {
    Off = 0,
    On = 1,
}

fn main() {
    // The stub keeps both conversions: no further error here.
    let mode = Mode::new_with_raw_value(1u8).unwrap();
    let _raw: u8 = mode.raw_value();
}
