//! The generated code names the standard items it uses by absolute path,
//! so it compiles and runs in a module that gives those names other
//! meanings: a one-parameter `Result`, its own `Ok`, `Err` and `Default`,
//! `assert!`, `unreachable!` and `panic!` macros that refuse to expand, and
//! `Copy` and `Clone` that derive something else. Any bare name in the
//! output would resolve to one of these and fail to compile.
#![deny(warnings)]

use bitweave::{bitenum, bitfield};
use slimnum::{u2, u3, u4};

// Each of these stands in the way of a bare name in the generated code.

#[allow(dead_code)]
type Result<T> = ::core::result::Result<T, ()>;

#[allow(dead_code)]
enum Outcome {
    Ok(u8),
    Err(u8),
}
#[allow(unused_imports)]
use Outcome::{Err, Ok};

#[allow(dead_code)]
trait Default {
    fn shadowed();
}

#[allow(unused_macros)]
macro_rules! assert {
    ($($t:tt)*) => {
        ::core::compile_error!("the module's own `assert!` was used")
    };
}

#[allow(unused_macros)]
macro_rules! unreachable {
    ($($t:tt)*) => {
        ::core::compile_error!("the module's own `unreachable!` was used")
    };
}

#[allow(unused_macros)]
macro_rules! panic {
    ($($t:tt)*) => {
        ::core::compile_error!("the module's own `panic!` was used")
    };
}

// `#[derive(Copy, Clone)]` written bare would derive `Debug` and `Hash`.
#[allow(unused_imports)]
use ::core::fmt::Debug as Copy;
#[allow(unused_imports)]
use ::core::hash::Hash as Clone;

use ::core::result::Result::{Err as Unknown, Ok as Known};

/// Not exhaustive: its conversion returns a `Result`.
#[bitenum(u3)]
#[derive(Debug, PartialEq, Eq)]
pub enum Kind {
    Data = 1,
    Control = 5,
}

/// Exhaustive: its conversion has an `unreachable!()` catch-all.
#[bitenum(u2, exhaustive = true)]
#[derive(Debug, PartialEq, Eq)]
pub enum Speed {
    Stop = 0,
    Slow = 1,
    Fast = 2,
    Max = 3,
}

/// A default (`impl Default`), an `Option<E>` field (a `Result` read
/// type), an exhaustive enum field and array fields (`assert!` on the
/// index); with the default it also has a builder.
#[bitfield(u32, default = 0x8000_0000)]
pub struct Register {
    #[bits(0..=2, rw)]
    kind: Option<Kind>,
    #[bits(3..=4, rw)]
    speed: Speed,
    #[bits(8..=11, rw)]
    lanes: [u4; 2],
    #[bit(16, rw)]
    flags: [bool; 4],
}

const _: () = {
    const fn copy_and_clone<T: ::core::marker::Copy + ::core::clone::Clone>() {}
    copy_and_clone::<Register>();
    copy_and_clone::<Kind>();
    copy_and_clone::<Speed>();
};

#[test]
fn enum_conversions_run() {
    std::assert_eq!(Kind::new_with_raw_value(u3::new(5)), Known(Kind::Control));
    std::assert_eq!(Kind::new_with_raw_value(u3::new(2)), Unknown(2));
    std::assert_eq!(Kind::Data.raw_value(), u3::new(1));
    for (raw, speed) in [
        (0, Speed::Stop),
        (1, Speed::Slow),
        (2, Speed::Fast),
        (3, Speed::Max),
    ] {
        std::assert_eq!(Speed::new_with_raw_value(u2::new(raw)), speed);
        std::assert_eq!(speed.raw_value(), u2::new(raw));
    }
}

#[test]
fn fields_read_and_write() {
    let zero = Register::ZERO
        .with_kind(Kind::Control)
        .with_speed(Speed::Fast)
        .with_lanes(1, u4::new(0xA))
        .with_flags(3, true);
    std::assert_eq!(zero.raw_value(), 5 | (2 << 3) | (0xA << 12) | (1 << 19));
    std::assert_eq!(zero.kind(), Known(Kind::Control));
    std::assert_eq!(zero.speed(), Speed::Fast);
    std::assert_eq!(zero.lanes(1), u4::new(0xA));
    std::assert_eq!(zero.lanes(0), u4::new(0));
    std::assert!(zero.flags(3));
    std::assert!(!zero.flags(0));

    let mut unknown = Register::new_with_raw_value(7);
    std::assert_eq!(unknown.kind(), Unknown(7));
    unknown.set_kind(Kind::Data);
    std::assert_eq!(unknown.kind(), Known(Kind::Data));
}

#[test]
fn default_and_builder() {
    let default = <Register as ::core::default::Default>::default();
    std::assert_eq!(default.raw_value(), 0x8000_0000);
    std::assert_eq!(Register::DEFAULT.raw_value(), 0x8000_0000);

    let built = Register::builder()
        .with_kind(Kind::Data)
        .with_speed(Speed::Max)
        .with_lanes([u4::new(1), u4::new(2)])
        .with_flags([true, false, true, false])
        .build();
    std::assert_eq!(
        built.raw_value(),
        0x8000_0000 | 1 | (3 << 3) | (1 << 8) | (2 << 12) | (1 << 16) | (1 << 18)
    );
}

#[test]
#[should_panic(expected = "index < 2usize")]
fn array_index_is_checked() {
    let _ = Register::ZERO.lanes(2);
}
