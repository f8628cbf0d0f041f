//! A crate that denies missing docs, with a bitenum that fails: the only
//! error is the bitenum's own. The stub output beside it adds no error: its
//! functions are hidden from the docs (rustc itself checks for missing docs
//! only in a crate without errors), and it names `Copy`, `Clone` and
//! `panic!` by absolute path, so the module's own meanings of these names
//! do not reach it.
#![deny(missing_docs)]

use bitweave::bitenum;

macro_rules! panic {
    ($($t:tt)*) => {
        ::core::compile_error!("the module's own `panic!` was used")
    };
}
use ::core::fmt::Debug as Copy;
use ::core::hash::Hash as Clone;

/// Three variants, but two bits need four to be exhaustive.
#[bitenum(u2, exhaustive = true)]
pub enum Mode {
    /// Off.
    Off = 0,
    /// Slow.
    Slow = 1,
    /// Fast.
    Fast = 2,
}

/// The stub's conversions stay callable, and the enum is `Copy`.
pub fn raw(mode: Mode) -> u8 {
    let first: u8 = mode.raw_value();
    let second: u8 = mode.raw_value();
    let parsed: Mode = Mode::new_with_raw_value(first).unwrap();
    first + second + parsed.raw_value::<u8>()
}
