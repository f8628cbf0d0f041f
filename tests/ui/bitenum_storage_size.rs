use bitweave::bitenum;

#[bitenum(u65)]
enum Mode {
    Off = 0,
    On = 1,
}

fn main() {
    let mode = Mode::new_with_raw_value(1u128).unwrap();
    let _raw: u128 = mode.raw_value();
}
