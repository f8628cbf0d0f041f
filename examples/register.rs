//! A serial port's line-control register, modelled with `#[bitfield]`.
//!
//! The layout follows the classic UART line-control register in its low
//! byte (word length, stop bits, parity, break, divisor latch) and adds,
//! above it, four interrupt enables, a receive-FIFO trigger level, a
//! read-only revision number and a signed baud-rate trim.
//!
//! Run with `cargo run --offline --example register`.
#![deny(warnings)]

use bitweave::{bitenum, bitfield};
use slimnum::u6;

/// Data bits per character.
#[bitenum(u2, exhaustive = true)]
#[derive(Debug, PartialEq, Eq)]
pub enum WordLength {
    Five = 0,
    Six = 1,
    Seven = 2,
    Eight = 3,
}

/// Parity modes; the other three codes are reserved.
#[bitenum(u3, exhaustive = false)]
#[derive(Debug, PartialEq, Eq)]
pub enum Parity {
    None = 0,
    Odd = 1,
    Even = 3,
    Mark = 5,
    Space = 7,
}

/// Interrupt enables, by their index in `interrupts`.
const INTERRUPT_NAMES: [&str; 4] = [
    "received data",
    "transmitter empty",
    "line status",
    "modem status",
];

/// Resets to 8 data bits, one stop bit, no parity.
#[bitfield(u32, default = 0x0000_0003)]
pub struct LineControl {
    #[bits(0..=1, rw)]
    word_length: WordLength,
    #[bit(2, rw)]
    two_stop_bits: bool,
    /// Reads as `Err(code)` for the reserved parity codes.
    #[bits(3..=5, rw)]
    parity: Option<Parity>,
    #[bit(6, rw)]
    break_enable: bool,
    /// While set, the data registers address the baud-rate divisor.
    #[bit(7, rw)]
    divisor_latch: bool,
    #[bit(8, rw)]
    interrupts: [bool; 4],
    /// Receive-FIFO fill level that raises the received-data interrupt.
    #[bits(12..=17, rw)]
    fifo_trigger: u6,
    /// Written by the hardware; the builder leaves it at the default.
    #[bits(18..=23, r)]
    revision: u6,
    /// Fine adjustment of the baud rate, in steps of 1/256 of the divisor.
    #[bits(24..=31, rw)]
    baud_trim: i8,
}

fn show(title: &str, register: LineControl) {
    println!("{title}: raw value {:#010x}", register.raw_value());
    println!("  word length       {:?}", register.word_length());
    println!("  two stop bits     {}", register.two_stop_bits());
    match register.parity() {
        Ok(parity) => println!("  parity            {parity:?}"),
        Err(code) => println!("  parity            reserved code {code}"),
    }
    println!("  break             {}", register.break_enable());
    println!("  divisor latch     {}", register.divisor_latch());
    for (index, name) in INTERRUPT_NAMES.iter().enumerate() {
        println!(
            "  interrupt {index}       {} ({name})",
            register.interrupts(index)
        );
    }
    println!("  fifo trigger      {}", register.fifo_trigger().value());
    println!("  revision          {}", register.revision().value());
    println!("  baud trim         {}", register.baud_trim());
}

/// Every writable field must be given, in declaration order, before
/// `build()` exists; a const item shows that the whole chain is `const`.
const SEVEN_EVEN_TWO: LineControl = LineControl::builder()
    .with_word_length(WordLength::Seven)
    .with_two_stop_bits(true)
    .with_parity(Parity::Even)
    .with_break_enable(false)
    .with_divisor_latch(false)
    .with_interrupts([true, false, true, false])
    .with_fifo_trigger(u6::new(14))
    .with_baud_trim(-3)
    .build();

fn main() {
    show("after reset", LineControl::DEFAULT);
    show("built", SEVEN_EVEN_TWO);

    // `with_` returns a changed copy and leaves the original alone.
    let latched = SEVEN_EVEN_TWO.with_divisor_latch(true).with_baud_trim(12);
    println!(
        "with_: original {:#010x}, copy {:#010x}",
        SEVEN_EVEN_TWO.raw_value(),
        latched.raw_value()
    );

    // `set_` changes the value in place.
    let mut register = latched;
    register.set_divisor_latch(false);
    register.set_interrupts(1, true);
    register.set_parity(Parity::Mark);
    register.set_word_length(WordLength::Eight);
    show("after set_", register);

    // The hardware may report anything, reserved codes and a revision too.
    show(
        "read back from hardware",
        LineControl::new_with_raw_value(0x2A05_0E32),
    );
}
