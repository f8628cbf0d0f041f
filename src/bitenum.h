// The `bitenum` attribute: its arguments, the checks of the enum, the
// generated conversions `raw_value` / `new_with_raw_value`, and the stub
// output that keeps a failing enum usable while its error is shown.
//
// Every user error is reported as compile-error tokens; a `platform::Error`
// with `abort` set only ever means a fault of the library itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bit_size.h"
#include "platform/error.h"
#include "platform/int128.h"
#include "platform/optional.h"
#include "platform/str.h"
#include "platform/syntax.h"
#include "platform/token_tree.h"

namespace bitenum {

enum class ExhaustiveKind : uint8_t { True, False, Conditional };

struct Exhaustive {
  // The written value's first token, or the call site when not given.
  platform::Span span = platform::call_site;
  ExhaustiveKind kind = ExhaustiveKind::False;

  // The value after `exhaustive =`: `true`, `false` or `conditional`, one
  // token; whatever follows is left to the list parser.
  static platform::Result<Exhaustive> parse(platform::ParseStream& in);
  bool is_conditional() const { return kind == ExhaustiveKind::Conditional; }
  // Whether an enum with (`is_exhaustive`) or without a variant for every
  // raw value agrees with this setting.
  bool matches(bool is_exhaustive) const;
};

struct ExplicitConfig {
  bit_size::Bits storage;
  Exhaustive exhaustive;
};

struct Config {
  platform::Optional<bit_size::Bits> storage;
  platform::Optional<Exhaustive> exhaustive;

  // One argument of the list: `path` and the stream right after it. A later
  // argument of the same kind replaces the earlier one.
  platform::Status parse(const platform::Path& path, platform::ParseStream& in);
  // Fills in the default `exhaustive = false`; needs a storage type.
  platform::Result<ExplicitConfig> into_explicit() &&;
};

// The attribute's path is exactly `cfg`.
bool conditional_attr(const platform::Attribute& attr);

enum class ErrorKind : uint8_t {
  MissingStorageType,
  InvalidExhaustiveValue,
  InvalidArgument,
  ExhaustiveWithoutValue,
  CfgRequiresConditional,
  UnexpectedlyExhaustive,
  NotExhaustive,
  TooManyVariants,
  MissingDiscriminant,
  NonLiteralDiscriminant,
  DiscriminantTooLarge,
};

// The errors of the attribute; only the payload fields that the kind's
// message names are read. Each is turned into a span-carrying
// `platform::Error` where it is found, by `at` or `over`.
struct Error {
  ErrorKind kind = ErrorKind::MissingStorageType;
  uint32_t variant_count = 0;
  size_t width = 0;
  platform::u128 required_count = 0;
  platform::u128 max_count = 0;
  platform::u128 suggested = 0;
  platform::u128 max_value = 0;
  // The variant's name as it prints.
  platform::String variant = {};

  platform::String fmt() const;
  // The message at one span, or over tokens from the first to the last.
  platform::Error at(platform::Span span) const;
  platform::Error over(platform::TokenSlice tokens) const;
};

platform::Status check_explicit_conditional(const ExplicitConfig& config,
                                            const platform::Item& item);
platform::Status check_explicit_exhaustive(const ExplicitConfig& config,
                                           const platform::Item& item);
// The value of a discriminant that is one integer literal.
platform::Optional<platform::u128> parse_expr(const platform::Expr& expr);

// The enum with `#[derive(Copy, Clone)]` and its two conversions, or the
// first error of the checks and of the storage width.
platform::Result<platform::TokenStream> bitenum(Config config,
                                                const platform::Item& item);
// One arm of `new_with_raw_value`'s match; `ok` is `Ok` or empty.
platform::Result<platform::TokenStream> variant_arm(
    const platform::Variant& variant, const platform::TokenStream& ok);
// The enum as written with placeholder conversions, emitted in front of the
// error so that code using the enum reports nothing further.
platform::Result<platform::TokenStream> fallback_impl(
    const platform::Item& item);

// The attribute's entry. An error of the arguments or of the item comes
// back as a user `platform::Error`, whose compile-error tokens are then the
// whole output; a later error is already in the output, after the stub.
platform::Result<platform::TokenStream> entry(
    const platform::TokenStream& args, const platform::TokenStream& item);

}  // namespace bitenum
