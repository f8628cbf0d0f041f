//! A library that denies missing documentation, as embedded and driver
//! crates usually do. Every item and field written here is documented, so
//! it builds only when every public item that the macros generate is
//! documented too: `ZERO`, the deprecated `new()`, the builder and the
//! enum's conversions.
#![deny(missing_docs)]
#![deny(warnings)]

use bitweave::{bitenum, bitfield};

/// How the device runs.
#[bitenum(u2)]
#[derive(Debug, PartialEq, Eq)]
pub enum Mode {
    /// Switched off.
    Off = 0,
    /// Running slowly.
    Slow = 1,
    /// Running at full speed.
    Fast = 3,
}

/// How fast the device reports.
#[bitenum(u2, exhaustive = true)]
#[derive(Debug, PartialEq, Eq)]
pub enum Rate {
    /// Once a second.
    Low = 0,
    /// Ten times a second.
    Medium = 1,
    /// A hundred times a second.
    High = 2,
    /// As fast as it can.
    Highest = 3,
}

/// The control register of the device.
#[bitfield(u8, default = 0x80)]
pub struct Control {
    /// Whether the device is on.
    #[bit(0, rw)]
    pub enabled: bool,
    /// How it runs; raw values without a mode read as an error.
    #[bits(1..=2, rw)]
    pub mode: Option<Mode>,
    /// How fast it reports.
    #[bits(3..=4, rw)]
    pub rate: Rate,
    /// The two interrupt lines.
    #[bit(5, rw)]
    pub interrupts: [bool; 2],
}

#[cfg(test)]
mod tests {
    use super::*;

    #[test]
    fn documented_items_work() {
        assert_eq!(Control::ZERO.raw_value(), 0);
        #[allow(deprecated)]
        let default = Control::new();
        assert_eq!(default.raw_value(), 0x80);

        let control = Control::builder()
            .with_enabled(true)
            .with_mode(Mode::Fast)
            .with_rate(Rate::High)
            .with_interrupts([false, true])
            .build();
        assert_eq!(
            control.raw_value(),
            0x80 | 1 | (3 << 1) | (2 << 3) | (1 << 6)
        );
        assert_eq!(control.mode(), Ok(Mode::Fast));
        assert_eq!(control.rate(), Rate::High);
        assert!(control.interrupts(1));
        assert_eq!(Control::new_with_raw_value(0b100).mode(), Err(2));
    }
}
