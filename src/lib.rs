//! Attribute macros for register-style data: bitfield structs over one
//! integer, and enums with a bit width.
//!
//! - [`#[bitfield(…)]`](macro@bitfield) turns a struct whose fields carry
//!   `#[bit(…)]` or `#[bits(…)]` attributes into a struct that holds one raw
//!   integer, with a getter and setters for every field.
//! - [`#[bitenum(…)]`](macro@bitenum) gives an enum a storage width of N
//!   bits, checks its discriminants against it, and generates the
//!   conversions that bitfield fields of that enum type use.
//!
//! ```
//! use bitweave::{bitenum, bitfield};
//! use slimnum::{u4, u12};
//!
//! #[bitenum(u2, exhaustive = true)]
//! #[derive(Debug, PartialEq)]
//! pub enum Mode {
//!     Off = 0,
//!     Slow = 1,
//!     Fast = 2,
//!     Burst = 3,
//! }
//!
//! /// A device's control register.
//! #[bitfield(u32, default = 0x0000_0100)]
//! pub struct Control {
//!     #[bit(0, rw)]
//!     enabled: bool,
//!     #[bits(1..=2, rw)]
//!     mode: Mode,
//!     /// Set by the hardware.
//!     #[bits(4..=7, r)]
//!     revision: u4,
//!     #[bits(8..=19, rw)]
//!     divider: u12,
//! }
//!
//! let control = Control::DEFAULT
//!     .with_enabled(true)
//!     .with_mode(Mode::Fast);
//! assert!(control.enabled());
//! assert_eq!(control.mode(), Mode::Fast);
//! assert_eq!(control.divider(), u12::new(1));
//! assert_eq!(control.raw_value(), 0x0000_0105);
//!
//! let mut control = Control::new_with_raw_value(0x30);
//! assert_eq!(control.revision(), u4::new(3));
//! control.set_divider(u12::new(0xABC));
//! assert_eq!(control.raw_value(), 0x000A_BC30);
//! ```
//!
//! # Setup
//!
//! Depend on `bitweave`, and also on its companion crate `slimnum`, under
//! that name, as soon as anything has an odd width (a base data type, a
//! field or a bitenum of, say, 5 bits): odd widths are slimnum's types `u1`
//! … `u127` (other than `u8`, `u16`, `u32` and `u64`), and the generated
//! code names them as `slimnum::u5`, `slimnum::UInt` and so on.
//!
//! The macros run a C++20 core that the build script compiles, so building
//! this crate needs a C++20 compiler (g++ 12 or clang 14 and later; set
//! `CXX` to choose one). The generated code uses only `core`, so it also
//! works in `#![no_std]` crates.
//!
//! # Bitfields
//!
//! `#[bitfield(<base-data-type>)]` or
//! `#[bitfield(<base-data-type>, default = <value>)]` on a struct with named
//! fields.
//!
//! The base data type is `u8`, `u16`, `u32`, `u64`, `u128`, or an odd width
//! `u1` … `u127`, which is stored in the next larger of those five. Every
//! field describes some bits of that integer; the fields themselves are not
//! kept. The struct keeps its name, visibility and other attributes and
//! becomes a `#[repr(C)]` struct with one private field, the storage
//! integer, with these associated items:
//!
//! | item | what it is |
//! |---|---|
//! | `ZERO` | the value with every bit zero |
//! | `raw_value(&self)` | the raw value, of the base data type |
//! | `new_with_raw_value(value)` | the bitfield holding `value`; no bit is checked, so bits that no field covers may be set |
//! | `DEFAULT` (with `default`) | the bitfield holding the default value |
//! | `impl Default` (with `default`) | `Default::default()` gives `DEFAULT` |
//! | `new()` (with `default`) | `DEFAULT`, deprecated in favour of `DEFAULT` and `Default` |
//! | `builder()` (when the fields allow one) | a builder that writes every writable field once; see [The builder](#the-builder) |
//! | per field | a getter `name()`, and the setters `with_name(value)` (returns a changed copy) and `set_name(value)` (changes in place), as the field's access allows |
//!
//! All generated functions but the `set_` setters (and `Default::default`)
//! are `const fn`, so bitfields can be built and read in constants.
//!
//! The macro derives `Copy` and `Clone` itself, and with a `default` it
//! implements `Default`: derive other traits as usual (`Debug`,
//! `PartialEq`, `Eq`, `Hash` …), but not these, which would conflict
//! (E0119).
//!
//! ```compile_fail,E0119
//! use bitweave::bitfield;
//!
//! #[bitfield(u8)]
//! #[derive(Clone, Copy, Debug)] // `Clone` and `Copy` are implemented twice
//! pub struct Status {
//!     #[bits(0..=7, rw)]
//!     code: u8,
//! }
//! ```
//!
//! ## The default
//!
//! `default = <value>` takes one token: an integer literal (any radix,
//! underscores allowed) or the name of a constant in scope. Paths such as
//! `u32::MAX` and negative numbers are not accepted; give them a `const`
//! name first. The documentation of `DEFAULT` shows the value as written.
//!
//! ```
//! use bitweave::bitfield;
//!
//! const RESET: u16 = 0x8001;
//!
//! #[bitfield(u16, default = RESET)]
//! pub struct Port {
//!     #[bit(0, rw)]
//!     powered: bool,
//!     #[bit(15, rw)]
//!     enabled: bool,
//! }
//!
//! assert_eq!(Port::DEFAULT.raw_value(), 0x8001);
//! assert_eq!(Port::default().raw_value(), 0x8001);
//! assert_eq!(Port::ZERO.raw_value(), 0);
//! ```
//!
//! ## Field attributes
//!
//! Every field that should get accessors carries `#[bit(…)]` (one bit) or
//! `#[bits(…)]` (a range); inside the parentheses come the field's bits and,
//! separated by commas, its access:
//!
//! | attribute | bits |
//! |---|---|
//! | `#[bit(3, rw)]` | bit 3 |
//! | `#[bits(4..=7, rw)]` | bits 4 to 7, the end included |
//! | `#[bits([0..=3, 8..=11], rw)]` | bits 0 to 3 and 8 to 11: several ranges, as one value |
//! | `#[bits([0, 5..=6], rw)]` | bit 0 and bits 5 to 6 |
//! | `#[bits(0..=3, rw, stride = 4)]` | element 0 of an array at bits 0 to 3, each further element 4 bits higher |
//!
//! - Bit positions count from the least significant bit, 0, and are written
//!   in decimal. Ranges are inclusive, `a..=b`; an exclusive range `a..b` is
//!   refused ("bitfield!: Invalid bit-range. Expected x..=y, for example
//!   6..=10."), and so are `bits(3)` (use `bit(3)`) and `bit(1..=2)` (use
//!   `bits(1..=2)`).
//! - Several ranges stand in brackets. The first range holds the value's
//!   lowest bits and each further range the bits above those, in the order
//!   written: with `[0..=3, 8..=11]` the value's bits 0 to 3 are stored in
//!   bits 0 to 3 and its bits 4 to 7 in bits 8 to 11.
//! - Access is `r` (a getter), `w` (the `with_` and `set_` setters) or `rw`
//!   (all three); `r` and `w` given apart mean `rw`. A field without access
//!   gets no accessor at all, which documents reserved bits.
//! - Each field must lie inside the storage integer, and its bit count must
//!   match its type (8 bits for a `u8`, one bit for a `bool`). Fields may
//!   overlap; only the builder minds (see below).
//! - Documentation comments on a field are copied onto its accessors. Any
//!   other attribute on a field is refused, `#[cfg]` included.
//!
//! ```
//! use bitweave::bitfield;
//! use slimnum::{u2, u3};
//!
//! #[bitfield(u16)]
//! pub struct Layout {
//!     /// Split over two places: value bits 0 to 3 in bits 0 to 3, value
//!     /// bits 4 to 7 in bits 8 to 11.
//!     #[bits([0..=3, 8..=11], rw)]
//!     split: u8,
//!     #[bits(4..=6, r)]
//!     status: u3,
//!     #[bit(7, rw)]
//!     latch: bool,
//!     // Bits 12 and 13 are reserved: no access, no accessors.
//!     #[bits(12..=13)]
//!     reserved: u2,
//!     #[bits(14..=15, rw)]
//!     top: u2,
//! }
//!
//! let layout = Layout::ZERO.with_split(0xA5).with_latch(true);
//! assert_eq!(layout.raw_value(), 0x0A85);
//! assert_eq!(layout.split(), 0xA5);
//! assert!(layout.latch());
//! assert_eq!(Layout::new_with_raw_value(0x0050).status(), u3::new(5));
//! ```
//!
//! ## Field types
//!
//! A field's type says how its bits are read and written. The type is
//! recognised by the name written in the struct (see [Limits](#limits)).
//!
//! | field type | getter returns | setters take | bits |
//! |---|---|---|---|
//! | `bool` | `bool` | `bool` | exactly one |
//! | `u8`, `u16`, `u32`, `u64`, `u128` | the type | the type | its width |
//! | `i8`, `i16`, `i32`, `i64`, `i128` | the type, the bits read as two's complement | the type | its width |
//! | `u1` … `u127` of slimnum | the slimnum type | the slimnum type | its width |
//! | an exhaustive bitenum `E` | `E` | `E` | the enum's width |
//! | `Option<E>` of a non-exhaustive bitenum `E` | `Result<E, R>`: `Err` holds the raw bits that name no variant | `E` | the enum's width |
//! | `[T; N]`, T any of the above | an element, `name(index)` | `with_name(index, value)`, `set_name(index, value)` | per element |
//!
//! `R` in `Result<E, R>` is the smallest of `u8` … `u128` that holds the
//! field's bits, which is what a non-exhaustive bitenum of that width uses
//! for its error. A field of an enum (or any type) `E` calls
//! `E::new_with_raw_value(bits)` to read and `value.raw_value()` to write,
//! where the raw bits are a plain integer for 8, 16, 32, 64 or 128 bits and
//! `slimnum::uN` for any other count N; so a hand-written type with those
//! two `const fn` works as well. Signed odd widths (`i3`) are not built in:
//! such a name is taken for a user type.
//!
//! ```
//! use bitweave::{bitenum, bitfield};
//! use slimnum::u5;
//!
//! #[bitenum(u2, exhaustive = true)]
//! #[derive(Debug, PartialEq)]
//! pub enum Speed {
//!     Stop = 0,
//!     Slow = 1,
//!     Fast = 2,
//!     Max = 3,
//! }
//!
//! #[bitenum(u3)]
//! #[derive(Debug, PartialEq)]
//! pub enum Parity {
//!     None = 0,
//!     Odd = 1,
//!     Even = 3,
//! }
//!
//! #[bitfield(u32)]
//! pub struct Frame {
//!     #[bit(0, rw)]
//!     valid: bool,
//!     #[bits(1..=2, rw)]
//!     speed: Speed,
//!     #[bits(3..=5, rw)]
//!     parity: Option<Parity>,
//!     #[bits(6..=10, rw)]
//!     length: u5,
//!     #[bits(16..=23, rw)]
//!     trim: i8,
//! }
//!
//! let frame = Frame::ZERO
//!     .with_speed(Speed::Max)
//!     .with_parity(Parity::Even)
//!     .with_trim(-2);
//! assert_eq!(frame.speed(), Speed::Max);
//! assert_eq!(frame.parity(), Ok(Parity::Even));
//! assert_eq!(frame.trim(), -2);
//! assert_eq!(frame.raw_value(), 0x00FE_001E);
//!
//! // Parity code 7 names no variant: the getter hands back the raw bits.
//! assert_eq!(Frame::new_with_raw_value(7 << 3).parity(), Err(7));
//! ```
//!
//! ## Arrays
//!
//! A field declared `[T; N]` (N at least 2, written in decimal) is N
//! elements of type T. The attribute gives element 0; element i lies
//! `i × stride` bits higher. The stride defaults to the element's width
//! when the element is one range and must be given (`stride = x`) when it
//! is several; all elements must fit the storage. The accessors take the
//! index first and panic when it is N or more.
//!
//! ```
//! use bitweave::bitfield;
//! use slimnum::u3;
//!
//! #[bitfield(u16)]
//! pub struct Lanes {
//!     /// Four enables, bits 0 to 3.
//!     #[bit(0, rw)]
//!     enabled: [bool; 4],
//!     /// Three 3-bit levels at bits 4, 8 and 12.
//!     #[bits(4..=6, rw, stride = 4)]
//!     level: [u3; 3],
//! }
//!
//! let mut lanes = Lanes::ZERO.with_enabled(2, true);
//! lanes.set_level(1, u3::new(5));
//! assert!(lanes.enabled(2));
//! assert_eq!(lanes.level(1), u3::new(5));
//! assert_eq!(lanes.raw_value(), 0x0504);
//! ```
//!
//! ```should_panic
//! # use bitweave::bitfield;
//! # #[bitfield(u8)]
//! # pub struct Lanes {
//! #     #[bit(0, rw)]
//! #     enabled: [bool; 4],
//! # }
//! let lanes = Lanes::ZERO;
//! lanes.enabled(4); // panics: the index is out of bounds
//! ```
//!
//! ## Odd base data types
//!
//! With an odd base such as `u12`, `raw_value()` returns, and
//! `new_with_raw_value` takes, slimnum's `u12`, while the value is stored in
//! a `u16`. Fields may use the four storage bits above the declared width,
//! but `raw_value()` does not carry them, so a value rebuilt from
//! `raw_value()` has them cleared. A `default` is written as a plain
//! integer and must fit the declared width.
//!
//! ```
//! use bitweave::bitfield;
//! use slimnum::{u4, u12};
//!
//! #[bitfield(u12)]
//! pub struct Packed {
//!     #[bits(0..=11, rw)]
//!     value: u12,
//!     #[bits(12..=15, rw)]
//!     tag: u4,
//! }
//!
//! let packed = Packed::ZERO.with_value(u12::new(0x123)).with_tag(u4::new(0xF));
//! assert_eq!(packed.tag(), u4::new(0xF));
//! assert_eq!(packed.raw_value(), u12::new(0x123));
//! assert_eq!(Packed::new_with_raw_value(packed.raw_value()).tag(), u4::new(0));
//! ```
//!
//! ## Visibility
//!
//! The struct keeps its visibility; its raw field is private. Every
//! accessor is `pub`, whatever the visibility written on the field, and so
//! are the other generated associated items.
//!
//! ```
//! mod device {
//!     use bitweave::bitfield;
//!
//!     #[bitfield(u8)]
//!     pub struct Status {
//!         #[bits(0..=7, rw)]
//!         code: u8, // a private field…
//!     }
//! }
//!
//! // …whose accessors are public.
//! assert_eq!(device::Status::ZERO.with_code(7).code(), 7);
//! ```
//!
//! ## The builder
//!
//! `builder()` starts a chain that must call the `with_` method of every
//! writable field exactly once, in declaration order, before `build()`
//! exists. It starts from `DEFAULT` when there is a default and from zero
//! otherwise, and an array field takes all its elements at once. Fields
//! that are only readable, or have no access, take no part.
//!
//! The struct has a builder when
//!
//! - no writable field overlaps itself (two of its ranges, or two elements
//!   of an array) or an earlier writable field, and
//! - the writable fields together cover as many bits as the base data type
//!   declares (12 for `u12`), or the attribute gives a `default`, which
//!   supplies the bits that no field writes.
//!
//! Otherwise there is simply no `builder()`.
//!
//! ```
//! use bitweave::bitfield;
//! use slimnum::u4;
//!
//! #[bitfield(u16)]
//! pub struct Pair {
//!     #[bits(0..=3, rw)]
//!     low: u4,
//!     #[bits(4..=7, rw)]
//!     middle: u4,
//!     #[bits(8..=15, rw)]
//!     high: u8,
//! }
//!
//! const PAIR: Pair = Pair::builder()
//!     .with_low(u4::new(1))
//!     .with_middle(u4::new(2))
//!     .with_high(3)
//!     .build();
//! assert_eq!(PAIR.raw_value(), 0x0321);
//! ```
//!
//! The chain's type records the bits written so far (the type reads
//! `PartialPair<255>` once `low` and `middle` are written). A field left
//! out, repeated or given out of order therefore shows as a method the
//! builder does not have: rustc reports E0599, "no method named `build`"
//! (or named after the field's `with_` method) "found for struct
//! `PartialPair<…>`".
//!
//! ```compile_fail,E0599
//! # use bitweave::bitfield;
//! # use slimnum::u4;
//! # #[bitfield(u16)]
//! # pub struct Pair {
//! #     #[bits(0..=3, rw)]
//! #     low: u4,
//! #     #[bits(4..=7, rw)]
//! #     middle: u4,
//! #     #[bits(8..=15, rw)]
//! #     high: u8,
//! # }
//! // `high` is missing: `build()` exists only once it is written.
//! let pair = Pair::builder().with_low(u4::new(1)).with_middle(u4::new(2)).build();
//! ```
//!
//! ```compile_fail,E0599
//! # use bitweave::bitfield;
//! # use slimnum::u4;
//! # #[bitfield(u16)]
//! # pub struct Pair {
//! #     #[bits(0..=3, rw)]
//! #     low: u4,
//! #     #[bits(4..=7, rw)]
//! #     middle: u4,
//! #     #[bits(8..=15, rw)]
//! #     high: u8,
//! # }
//! // `low` twice: after the first, the chain wants `middle`.
//! let pair = Pair::builder().with_low(u4::new(1)).with_low(u4::new(2));
//! ```
//!
//! # Bitenums
//!
//! `#[bitenum(uN)]` or `#[bitenum(uN, exhaustive = true|false|conditional)]`
//! on an enum whose variants all have integer literal discriminants.
//!
//! N is the storage width, 1 to 64, written as a bare `uN`: `u8`, `u16`,
//! `u32` and `u64` are the plain integers, every other width is slimnum's
//! type of that name. Every discriminant is an integer literal (any radix,
//! underscores and a suffix allowed) below 2^N. The enum is kept as
//! written, with `#[derive(Copy, Clone)]` in front (so do not derive those
//! again), and gets two `pub const fn`:
//!
//! - `raw_value(self)`, the discriminant as a `uN`;
//! - `new_with_raw_value(value: uN)`, the variant of that value: `Self` for
//!   an exhaustive enum, and `Result<Self, B>` otherwise, where `Err` holds
//!   the value that names no variant as the plain integer `B` that stores N
//!   bits (`u8`, `u16`, `u32` or `u64`).
//!
//! `exhaustive` must agree with the variants:
//!
//! | `exhaustive` | variants | `new_with_raw_value` returns |
//! |---|---|---|
//! | `true` | exactly 2^N | `Self` |
//! | `false`, or not given | fewer than 2^N | `Result<Self, B>` |
//! | `conditional` | any number; required when a variant has `#[cfg(…)]` | `Result<Self, B>` |
//!
//! An exhaustive enum can be a bitfield field of its own type; a
//! non-exhaustive one is a field as `Option<E>`, which reads as
//! `Result<E, B>`.
//!
//! ```
//! use bitweave::bitenum;
//! use slimnum::{u2, u3};
//!
//! #[bitenum(u2, exhaustive = true)]
//! #[derive(Debug, PartialEq)]
//! pub enum Level {
//!     Low = 0,
//!     Mid = 1,
//!     High = 2,
//!     Max = 0b11,
//! }
//!
//! #[bitenum(u3)]
//! #[derive(Debug, PartialEq)]
//! pub enum Command {
//!     Read = 1,
//!     Write = 0x2,
//!     Erase = 7,
//! }
//!
//! #[bitenum(u8, exhaustive = conditional)]
//! #[derive(Debug, PartialEq)]
//! pub enum Feature {
//!     Base = 0,
//!     #[cfg(debug_assertions)]
//!     Trace = 1,
//! }
//!
//! assert_eq!(Level::new_with_raw_value(u2::new(2)), Level::High);
//! assert_eq!(Level::Max.raw_value(), u2::new(3));
//! assert_eq!(Command::new_with_raw_value(u3::new(7)), Ok(Command::Erase));
//! assert_eq!(Command::new_with_raw_value(u3::new(4)), Err(4));
//! assert_eq!(Feature::new_with_raw_value(0), Ok(Feature::Base));
//! ```
//!
//! When an enum fails its checks (storage width, exhaustiveness,
//! discriminants), the compile error comes with the enum and stand-ins for
//! both conversions, so code that uses the enum shows no further errors.
//!
//! ```compile_fail
//! use bitweave::bitenum;
//!
//! // The enum has 4 variants, it is exhaustive for 2 bits. Either remove
//! // variants, use a larger storage type, or mark this enum as
//! // 'exhaustive = true'.
//! #[bitenum(u2)]
//! pub enum Level {
//!     Low = 0,
//!     Mid = 1,
//!     High = 2,
//!     Max = 3,
//! }
//! ```
//!
//! # Errors
//!
//! Misuse is reported in one of two ways, and only the first fault of each
//! attribute use is reported:
//!
//! - as a compile error at the offending tokens, for example
//!   "bitfield!: Field mode has type u8, which doesn't match the number of
//!   bits (4) that are being used for it" under the field's type;
//! - for a few malformed bitfield inputs (most mistakes in the attribute's
//!   own arguments, a bitfield on an enum, a tuple struct, field types it
//!   cannot read), as a failed expansion: rustc reports "custom attribute
//!   panicked" at the attribute, with the reason in a help line. The
//!   bitenum attribute always reports a compile error.
//!
//! Mistakes in how the generated items are used are ordinary Rust errors in
//! your code: a non-exhaustive enum used as a field of its own type (rather
//! than `Option<E>`) is a type mismatch, and a builder chain that skips a
//! field lacks the method it calls next.
//!
//! # Limits
//!
//! - Types are recognised by their names as written, not resolved: `u12`
//!   is taken to be `slimnum::u12`, `bool` the primitive and `Option` the
//!   standard one, and any other name is taken for an enum or a type with
//!   `new_with_raw_value` and `raw_value`. An alias of a built-in type is
//!   such a user type too.
//! - Field types are single names, or `Option<E>` or arrays of them: a
//!   path such as `slimnum::u4`, `crate::Mode` or `core::primitive::u8` is
//!   refused; import the type and name it.
//! - A `macro_rules!` fragment `$t:ty` cannot be a field type, because the
//!   compiler hands the macro such a type as one opaque group; match the
//!   type as `$t:ident` instead.
//! - Tuple structs are refused: fields need names.
//! - `#[cfg]` and every attribute other than `bit`, `bits` and documentation
//!   are refused on fields. On bitenum variants, `#[cfg]` needs
//!   `exhaustive = conditional`.
//! - Generic parameters and where clauses of the struct or enum are
//!   dropped.
//! - Bitenum storage widths are 1 to 64 bits, and exhaustiveness is judged
//!   by the number of variants, not by their values.
//!
//! ```compile_fail
//! use bitweave::bitfield;
//!
//! // custom attribute panicked: called `Option::unwrap()` on a `None` value
//! #[bitfield(u8)]
//! pub struct Tuple(u8);
//! ```
//!
//! ```compile_fail
//! use bitweave::bitfield;
//!
//! // custom attribute panicked: Invalid path segment. Expected Enumeration
//! // or Option<Enumeration>
//! #[bitfield(u8)]
//! pub struct Qualified {
//!     #[bits(0..=3, rw)]
//!     low: slimnum::u4,
//! }
//! ```
//!
//! ```compile_fail
//! use bitweave::bitfield;
//!
//! // bitfield!: Unhandled attribute 'cfg'. Only supported attributes are
//! // 'bit' or 'bits'
//! #[bitfield(u8)]
//! pub struct Conditional {
//!     #[cfg(feature = "extra")]
//!     #[bit(0, rw)]
//!     extra: bool,
//! }
//! ```
//!
//! ```compile_fail
//! // custom attribute panicked: bitfield!: Field type u8 not valid. …
//! macro_rules! register {
//!     ($name:ident, $field:ty) => {
//!         #[bitweave::bitfield(u8)]
//!         pub struct $name {
//!             #[bits(0..=7, rw)]
//!             value: $field,
//!         }
//!     };
//! }
//! register!(Data, u8);
//! ```
//!
//! ```
//! // The same macro with `$field:ident` works.
//! macro_rules! register {
//!     ($name:ident, $field:ident) => {
//!         #[bitweave::bitfield(u8)]
//!         pub struct $name {
//!             #[bits(0..=7, rw)]
//!             value: $field,
//!         }
//!     };
//! }
//! register!(Data, u8);
//! assert_eq!(Data::ZERO.with_value(9).value(), 9);
//! ```

// For maintainers: the macro logic lives in a C++ core (`src/**/*.cpp`,
// built by build.rs and linked statically). This file is only the bridge:
// it flattens the compiler's token streams into bytes, calls the core
// through one C function and rebuilds the answer as a token stream,
// mapping span ids back to real spans. The byte format is described in
// `src/platform/wire.h`; span id 0 is the call site and every input token
// gets the next id. Neither direction recurses, since token nesting is only
// bounded by the compiler.

use proc_macro::{Delimiter, Group, Ident, Punct, Spacing, Span, TokenStream, TokenTree};

// The C++ core's ABI (src/ffi.cpp). `bitweave_expand` returns 0 with a
// malloc'd answer in `out`, or nonzero when no answer could be made.
extern "C" {
    fn bitweave_expand(
        macro_kind: u32,
        args: *const u8,
        args_len: usize,
        item: *const u8,
        item_len: usize,
        out: *mut *mut u8,
        out_len: *mut usize,
    ) -> i32;
    fn bitweave_free(data: *mut u8, len: usize);
}

const KIND_BITFIELD: u32 = 0;
const KIND_BITENUM: u32 = 1;

// The record tags of the byte format, and the kinds of answer.
const TAG_IDENT: u8 = 0;
const TAG_PUNCT: u8 = 1;
const TAG_LITERAL: u8 = 2;
const TAG_GROUP: u8 = 3;
const TAG_TEXT: u8 = 4;
const ANSWER_TOKENS: u8 = 0;
const ANSWER_ABORT: u8 = 1;

/// Defines a bitfield: `#[bitfield(<base-data-type>, default = 0)]`
/// `<base-data-type>` is a data type like [`u32`] which is used to represent all the bits of the bitfield.
/// `default` is an optional default when the bitfield is created
///
/// The struct's named fields each describe bits of that one integer
/// through `#[bit(…)]` or `#[bits(…)]`, and get a getter and `with_` and
/// `set_` setters as their access (`r`, `w`, `rw`) allows. See the
/// [crate documentation](crate#bitfields) for the field attributes, the
/// field types, the default, the builder and what is refused.
///
/// ```
/// use bitweave::bitfield;
/// use slimnum::u3;
///
/// #[bitfield(u8, default = 0x80)]
/// pub struct Status {
///     #[bit(0, r)]
///     busy: bool,
///     #[bits(1..=3, rw)]
///     channel: u3,
/// }
///
/// let status = Status::DEFAULT.with_channel(u3::new(5));
/// assert!(!status.busy());
/// assert_eq!(status.raw_value(), 0x8A);
/// ```
#[proc_macro_attribute]
pub fn bitfield(args: TokenStream, item: TokenStream) -> TokenStream {
    expand(KIND_BITFIELD, args, item)
}

/// Defines a bitenum: `#[bitenum(<base-data-type>, exhaustive = true)]`
/// `<base-data-type>` is a data type like [`u2`] or [`u8`]
/// which is used as the storage type when in in bitfields.
/// `exhaustive` specifies whether the bitenum includes all possible value of the
/// given base data type (for example, a bitenum over [`u2`] with 4 values is exhaustive)
///
/// `exhaustive` is `true` (exactly 2^N variants; `new_with_raw_value`
/// returns the enum), `false`, the default (fewer variants; it returns
/// `Result<Self, raw>`), or `conditional` (any number of variants, some of
/// them under `#[cfg(…)]`; it returns `Result<Self, raw>`). Every variant
/// needs an integer literal discriminant. See the
/// [crate documentation](crate#bitenums) for the details and for using
/// bitenums as bitfield fields.
///
/// ```
/// use bitweave::bitenum;
/// use slimnum::u2;
///
/// #[bitenum(u2)]
/// #[derive(Debug, PartialEq)]
/// pub enum Priority {
///     Low = 0,
///     High = 2,
/// }
///
/// assert_eq!(Priority::High.raw_value(), u2::new(2));
/// assert_eq!(Priority::new_with_raw_value(u2::new(0)), Ok(Priority::Low));
/// assert_eq!(Priority::new_with_raw_value(u2::new(1)), Err(1));
/// ```
///
/// [`u2`]: slimnum::u2
// `slimnum` is no dependency of this crate, so rustdoc cannot resolve the
// link; the text is for readers of the users' docs.
#[allow(rustdoc::broken_intra_doc_links)]
#[proc_macro_attribute]
pub fn bitenum(args: TokenStream, item: TokenStream) -> TokenStream {
    expand(KIND_BITENUM, args, item)
}

fn expand(kind: u32, args: TokenStream, item: TokenStream) -> TokenStream {
    let mut spans = Vec::with_capacity(1024);
    spans.push(Span::call_site());
    // Both streams in one buffer, the arguments first.
    let mut input = Vec::with_capacity(16 * 1024);
    encode(args, &mut input, &mut spans);
    let args_len = input.len();
    encode(item, &mut input, &mut spans);
    let (args, item) = input.split_at(args_len);

    let mut out: *mut u8 = std::ptr::null_mut();
    let mut out_len: usize = 0;
    // SAFETY: both inputs are live buffers of the given lengths, which the
    // core only reads during the call; `out` and `out_len` are live
    // locals, set to a buffer only on success (null and 0 otherwise).
    let code = unsafe {
        bitweave_expand(
            kind,
            args.as_ptr(),
            args.len(),
            item.as_ptr(),
            item.len(),
            &mut out,
            &mut out_len,
        )
    };
    if code != 0 || out.is_null() {
        panic!(
            "bitweave internal error: the expansion failed (code {}), most likely out of memory",
            code
        );
    }
    let answer = CoreBuffer {
        data: out,
        len: out_len,
    };
    decode_answer(answer.bytes(), &spans)
}

// The answer as the core handed it over; given back to the core when
// dropped, also when a malformed answer panics.
struct CoreBuffer {
    data: *mut u8,
    len: usize,
}

impl CoreBuffer {
    fn bytes(&self) -> &[u8] {
        // SAFETY: `data` points to `len` initialised bytes that stay valid
        // until `bitweave_free`, which only `drop` calls.
        unsafe { std::slice::from_raw_parts(self.data, self.len) }
    }
}

impl Drop for CoreBuffer {
    fn drop(&mut self) {
        // SAFETY: the buffer came from `bitweave_expand` and is freed once.
        unsafe { bitweave_free(self.data, self.len) };
    }
}

fn put_u32(buffer: &mut Vec<u8>, value: u32) {
    buffer.extend_from_slice(&value.to_le_bytes());
}

fn patch_u32(buffer: &mut [u8], at: usize, value: usize) {
    let value = u32::try_from(value).expect("token stream too large for the wire format");
    buffer[at..at + 4].copy_from_slice(&value.to_le_bytes());
}

// Lets `write!` print straight into the buffer.
struct Bytes<'a>(&'a mut Vec<u8>);

impl std::fmt::Write for Bytes<'_> {
    fn write_str(&mut self, text: &str) -> std::fmt::Result {
        self.0.extend_from_slice(text.as_bytes());
        Ok(())
    }
}

// Writes the printed form of `value` after the record's fixed part, whose
// last four bytes are the text's length: patched here, once the text is
// written. Returns where the text starts.
fn put_printed(buffer: &mut Vec<u8>, value: &dyn std::fmt::Display) -> usize {
    use std::fmt::Write;
    let start = buffer.len();
    write!(Bytes(buffer), "{}", value).expect("printing a token");
    let len = buffer.len() - start;
    patch_u32(buffer, start - 4, len);
    start
}

fn new_span_id(spans: &mut Vec<Span>, span: Span) -> u32 {
    let id = u32::try_from(spans.len()).expect("too many tokens for the span table");
    spans.push(span);
    id
}

// Appends `stream` in the input format. Each frame is a stream being
// written, the position of its count and the count so far; the count is
// patched when the stream ends.
fn encode(stream: TokenStream, buffer: &mut Vec<u8>, spans: &mut Vec<Span>) {
    let mut stack: Vec<(proc_macro::token_stream::IntoIter, usize, usize)> = Vec::with_capacity(16);
    stack.push((stream.into_iter(), buffer.len(), 0));
    put_u32(buffer, 0);
    while let Some(frame) = stack.last_mut() {
        let Some(tree) = frame.0.next() else {
            let (_, count_at, count) = stack.pop().expect("frame");
            patch_u32(buffer, count_at, count);
            continue;
        };
        frame.2 += 1;
        // Each record goes in with as few writes as it can: in a debug
        // build of the macro every call counts.
        match tree {
            TokenTree::Ident(ident) => {
                let [s0, s1, s2, s3] = new_span_id(spans, ident.span()).to_le_bytes();
                let raw_at = buffer.len() + 5;
                buffer.extend_from_slice(&[TAG_IDENT, s0, s1, s2, s3, 0, 0, 0, 0, 0]);
                let start = put_printed(buffer, &ident);
                // The name goes without its `r#`; the flag says it was there.
                if buffer[start..].starts_with(b"r#") {
                    buffer[raw_at] = 1;
                    buffer.drain(start..start + 2);
                    let len = buffer.len() - start;
                    patch_u32(buffer, start - 4, len);
                }
            }
            TokenTree::Punct(punct) => {
                let [s0, s1, s2, s3] = new_span_id(spans, punct.span()).to_le_bytes();
                // Punctuation is ASCII, so one byte holds it.
                let spacing = match punct.spacing() {
                    Spacing::Joint => 1,
                    _ => 0,
                };
                buffer.extend_from_slice(&[
                    TAG_PUNCT,
                    s0,
                    s1,
                    s2,
                    s3,
                    punct.as_char() as u8,
                    spacing,
                ]);
            }
            TokenTree::Literal(literal) => {
                let [s0, s1, s2, s3] = new_span_id(spans, literal.span()).to_le_bytes();
                buffer.extend_from_slice(&[TAG_LITERAL, s0, s1, s2, s3, 0, 0, 0, 0]);
                put_printed(buffer, &literal);
            }
            TokenTree::Group(group) => {
                let [s0, s1, s2, s3] = new_span_id(spans, group.span()).to_le_bytes();
                let delimiter = match group.delimiter() {
                    Delimiter::Parenthesis => 0,
                    Delimiter::Brace => 1,
                    Delimiter::Bracket => 2,
                    Delimiter::None => 3,
                };
                // The child count is patched when the group's stream ends.
                buffer.extend_from_slice(&[TAG_GROUP, s0, s1, s2, s3, delimiter, 0, 0, 0, 0]);
                stack.push((group.stream().into_iter(), buffer.len() - 4, 0));
            }
        }
    }
}

#[cold]
#[inline(never)]
fn malformed(fault: std::fmt::Arguments) -> ! {
    panic!(
        "bitweave internal error: malformed answer from the core: {}",
        fault
    )
}

// Reads the answer; a read past the end is a malformed answer.
struct Reader<'a> {
    bytes: &'a [u8],
    at: usize,
}

impl<'a> Reader<'a> {
    fn take(&mut self, len: usize) -> &'a [u8] {
        if self.bytes.len() - self.at < len {
            malformed(format_args!("truncated at byte {}", self.at));
        }
        let slice = &self.bytes[self.at..self.at + len];
        self.at += len;
        slice
    }
    // Fields are read by indexing what `take` returns: in a debug build of
    // the macro, where nothing is inlined, that is one call per field
    // rather than a chain of conversions.
    fn u8(&mut self) -> u8 {
        self.take(1)[0]
    }
    fn u32(&mut self) -> u32 {
        le_u32(self.take(4), 0)
    }
    fn text(&mut self) -> &'a str {
        let len = self.u32() as usize;
        self.str(len)
    }
    // The next `len` bytes as text.
    fn str(&mut self, len: usize) -> &'a str {
        let at = self.at;
        std::str::from_utf8(self.take(len))
            .unwrap_or_else(|_| malformed(format_args!("invalid utf-8 at byte {}", at)))
    }
    // The next byte, not taken.
    fn peek(&self) -> u8 {
        match self.bytes.get(self.at) {
            Some(&byte) => byte,
            None => malformed(format_args!("truncated at byte {}", self.at)),
        }
    }
    fn finish(&self) {
        if self.at != self.bytes.len() {
            malformed(format_args!(
                "{} trailing bytes",
                self.bytes.len() - self.at
            ));
        }
    }
}

// The tokens of the answer; an abort panics with its message.
fn decode_answer(bytes: &[u8], spans: &[Span]) -> TokenStream {
    let mut reader = Reader { bytes, at: 0 };
    match reader.u8() {
        ANSWER_TOKENS => {
            let tokens = decode_stream(&mut reader, spans);
            reader.finish();
            tokens
        }
        ANSWER_ABORT => {
            let message = reader.text();
            reader.finish();
            panic!("{}", message);
        }
        kind => malformed(format_args!("unknown answer kind {}", kind)),
    }
}

// A stream being filled: the parts done (text records arrive as whole
// streams, which `parts` keeps in order with the runs of single trees
// between them), the current run of single trees, how many records are
// still to come, and the delimiter and span its group gets when complete.
struct Frame {
    parts: Vec<TokenStream>,
    trees: Vec<TokenTree>,
    remaining: u32,
    delimiter: Delimiter,
    span: Span,
}

impl Frame {
    fn new(remaining: u32, delimiter: Delimiter, span: Span) -> Frame {
        Frame {
            parts: Vec::new(),
            trees: Vec::new(),
            remaining,
            delimiter,
            span,
        }
    }

    // The single trees gathered since the last part, as one part.
    fn flush_trees(&mut self) {
        if !self.trees.is_empty() {
            let trees = TokenStream::from_iter(std::mem::take(&mut self.trees));
            self.parts.push(trees);
        }
    }

    fn push_stream(&mut self, stream: TokenStream) {
        self.flush_trees();
        self.parts.push(stream);
    }

    // One compiler call for the trees of the last run, one to join the
    // parts; none for a stream that is a single text.
    fn finish(mut self) -> TokenStream {
        if self.parts.is_empty() {
            return TokenStream::from_iter(self.trees);
        }
        self.flush_trees();
        if self.parts.len() == 1 {
            return self.parts.pop().expect("one part");
        }
        TokenStream::from_iter(self.parts)
    }
}

// The little-endian u32 at `at`, by plain indexing (a range index is a
// chain of calls in a debug build).
fn le_u32(bytes: &[u8], at: usize) -> u32 {
    u32::from_le_bytes([bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]])
}

fn delimiter_of(byte: u8) -> Delimiter {
    match byte {
        0 => Delimiter::Parenthesis,
        1 => Delimiter::Brace,
        2 => Delimiter::Bracket,
        3 => Delimiter::None,
        other => malformed(format_args!("unknown delimiter {}", other)),
    }
}

fn decode_stream(reader: &mut Reader, spans: &[Span]) -> TokenStream {
    // Ids the core did not get from us (it has none of its own) fall back
    // to the call site rather than failing the expansion.
    let span_of = |id: u32| {
        let id = id as usize;
        if id < spans.len() {
            spans[id]
        } else {
            Span::call_site()
        }
    };
    let count = reader.u32();
    // The stream being filled, and the enclosing ones.
    let mut frame = Frame::new(count, Delimiter::None, Span::call_site());
    let mut parents: Vec<Frame> = Vec::with_capacity(16);
    loop {
        if frame.remaining == 0 {
            let Some(parent) = parents.pop() else {
                return frame.finish();
            };
            let done = std::mem::replace(&mut frame, parent);
            let (delimiter, span) = (done.delimiter, done.span);
            let mut group = Group::new(delimiter, done.finish());
            group.set_span(span);
            frame.trees.push(TokenTree::Group(group));
            continue;
        }
        frame.remaining -= 1;
        // Every record starts with its tag and span id; the fixed part of
        // each kind is taken at once, then its text, if any: in a debug
        // build of the macro every slice taken costs its bounds checks.
        match reader.peek() {
            TAG_IDENT => {
                let fields = reader.take(10);
                let span = span_of(le_u32(fields, 1));
                let name = reader.str(le_u32(fields, 6) as usize);
                let ident = if fields[5] == 1 {
                    Ident::new_raw(name, span)
                } else {
                    Ident::new(name, span)
                };
                frame.trees.push(TokenTree::Ident(ident));
            }
            TAG_PUNCT => {
                let fields = reader.take(7);
                let spacing = if fields[6] == 1 {
                    Spacing::Joint
                } else {
                    Spacing::Alone
                };
                let mut punct = Punct::new(fields[5] as char, spacing);
                punct.set_span(span_of(le_u32(fields, 1)));
                frame.trees.push(TokenTree::Punct(punct));
            }
            TAG_LITERAL => {
                let fields = reader.take(9);
                let span = span_of(le_u32(fields, 1));
                let text = reader.str(le_u32(fields, 5) as usize);
                push_literal(&mut frame.trees, text, span);
            }
            TAG_GROUP => {
                let fields = reader.take(10);
                let span = span_of(le_u32(fields, 1));
                let delimiter = delimiter_of(fields[5]);
                let inner = Frame::new(le_u32(fields, 6), delimiter, span);
                parents.push(std::mem::replace(&mut frame, inner));
            }
            TAG_TEXT => {
                let fields = reader.take(9);
                let text = reader.str(le_u32(fields, 5) as usize);
                let parsed: TokenStream = text
                    .parse()
                    .unwrap_or_else(|_| malformed(format_args!("text `{}` does not lex", text)));
                frame.push_stream(parsed);
            }
            other => malformed(format_args!("unknown token tag {}", other)),
        }
    }
}

// The compiler parses a literal's text for us. A negative number lexes as
// `-` and the literal; both are kept, with the literal's span.
fn push_literal(trees: &mut Vec<TokenTree>, text: &str, span: Span) {
    let parsed: TokenStream = text
        .parse()
        .unwrap_or_else(|_| malformed(format_args!("literal `{}` does not lex", text)));
    let start = trees.len();
    for mut tree in parsed {
        tree.set_span(span);
        trees.push(tree);
    }
    let well_formed = match &trees[start..] {
        [TokenTree::Literal(_)] => true,
        [TokenTree::Punct(minus), TokenTree::Literal(_)] => minus.as_char() == '-',
        _ => false,
    };
    if !well_formed {
        malformed(format_args!("`{}` is not one literal", text));
    }
}
