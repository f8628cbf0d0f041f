use bitweave::bitenum;

#[bitenum(u2, exhaustive = false)]
enum Mode {
    Off = 0,
    #[cfg(test)]
    High = 2,
}

fn main() {
    let mode = Mode::new_with_raw_value(0u8).unwrap();
    let _raw: u8 = mode.raw_value();
}
