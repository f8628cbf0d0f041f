/*
 * Turns the tokens of an attribute's arguments and of an enum into that enum plus conversions to
 * and from its raw value. entry fills a Config through one callback per argument, parses the item
 * and hands both to bitenum, which settles the defaults, runs the two checks and only then quotes
 * the output. That order matters, because the match arms take over the discriminants without
 * testing them again. User errors start as an Error, whose text comes from fmt, or come from the
 * storage width or the parsers. Those raised inside bitenum are put behind the output of
 * fallback_impl, while earlier ones are returned alone.
 */
#include "bitenum.h"

#include <cstdint>
#include <utility>

#include "platform/int128.h"
#include "platform/quote.h"
#include "platform/str.h"
#include "platform/vec.h"

using namespace platform::literals;

namespace bitenum {

using platform::Result;
using platform::Span;
using platform::Status;
using platform::TokenStream;
using platform::TokenTree;
using platform::u128;

namespace {

// A storage type's width: the N of an identifier `uN` written with decimal
// digits (leading zeros allowed); none for any other identifier, a raw one
// included, or a width that does not fit.
platform::Optional<size_t> width_of_name(const TokenTree& ident) {
  // The range is not checked here: u0 gives 0 and u200 gives 200, and both are left for base_type
  // to refuse.
  if (ident.raw || !ident.text.starts_with('u')) return platform::none;
  return platform::parse_decimal(platform::Str(ident.text).substr(1));
}

// Serves two places: the enum keeps all its attributes, while a match arm takes over only the cfg
// ones of its variant, since a doc comment or a derive helper has no meaning there.
TokenStream concat_attrs(const platform::Vec<platform::Attribute>& attrs,
                         bool only_cfg) {
  TokenStream out;
  for (const platform::Attribute& attr : attrs) {
    if (!only_cfg || conditional_attr(attr)) platform::append(out, attr.tokens);
  }
  return out;
}

// The item parser takes any struct, enum or union; this attribute wants an
// enum and says so at the keyword.
Result<platform::Item> parse_enum_item(const TokenStream& tokens) {
  ASSIGN_OR_RETURN(platform::Item item, platform::parse_item(tokens));
  if (item.kind == platform::Item::Kind::Enum) return item;
  // The item is known to be no enum, so a second pass over the same tokens steps past attributes
  // and visibility to reach the keyword. The result of the peek is not needed for a decision; the
  // lookahead is there to produce the error at that position.
  platform::ParseStream in(tokens);
  RETURN_IF_ERROR(platform::parse_outer_attributes(in));
  RETURN_IF_ERROR(platform::parse_visibility(in));
  platform::Lookahead lookahead(in);
  lookahead.peek_ident("enum");
  return lookahead.error();
}

}  // namespace

// Each kind returns from its own case, so the empty string at the end is reached only by a value
// outside the enumeration. A new kind needs a case here, or its error would have no text.
platform::String Error::fmt() const {
  using platform::to_decimal;
  switch (kind) {
    case ErrorKind::MissingStorageType:
      return "Missing the storage type. It must be explicitly declared with "
             "#[bitenum(uN)], where N in range 1..=64";
    case ErrorKind::InvalidExhaustiveValue:
      return "The specified 'exhaustive' is invalid. Possible values are: "
             "true, false, conditional.";
    case ErrorKind::InvalidArgument:
      return "Invalid attribute. Expected either 'uN' where N in range "
             "1..=64, or 'exhaustive = \u2026'.";
    case ErrorKind::ExhaustiveWithoutValue:
      return "'exhaustive' should be specified as 'exhaustive = \u2026'. "
             "Possible values are: true, false, conditional.";
    case ErrorKind::CfgRequiresConditional:
      return "The enum contains at least one variant with a '#[cfg(\u2026)]' "
             "attribute. It should be specified as 'exhaustive = "
             "conditional'.";
    case ErrorKind::UnexpectedlyExhaustive:
      return platform::concat(
          {"The enum has ", platform::to_decimal(variant_count),
           " variants, it is exhaustive for ", platform::to_decimal(width),
           " bits. Either remove variants, use a larger storage type, or "
           "mark this enum as 'exhaustive = true'."});
    case ErrorKind::NotExhaustive:
      // For a u2 enum with three variants this says that it has 3 and would need 4.
      return platform::concat(
          {"The enum has ", platform::to_decimal(variant_count),
           " variants, it would need ", to_decimal(required_count),
           " variants to be exhaustive. Either add variants, use a smaller "
           "storage type, or mark this enum as 'exhaustive = false'."});
    case ErrorKind::TooManyVariants:
      return platform::concat(
          {"The enum has more variants than can be stored in the provided "
           "storage type. Either use a larger storage type or reduce the "
           "number of variants. Up to ",
           to_decimal(max_count), " variants possible, got ",
           platform::to_decimal(variant_count), "."});
    case ErrorKind::MissingDiscriminant:
      return platform::concat(
          {"All variants of a #[bitenum] must have an explicit literal "
           "discriminant. Eg: '",
           variant, " = ", to_decimal(suggested), "'."});
    case ErrorKind::NonLiteralDiscriminant:
      // One suggested value is shown in four bases: 8 appears as 8, 0x8, 0b1000 and 0o10.
      return platform::concat(
          {"Discriminants must be literal integers. Eg: '", variant, " = ",
           to_decimal(suggested), "' '0x", platform::to_hex(suggested),
           "' '0b", platform::to_binary(suggested), "' '0o",
           platform::to_octal(suggested), "'."});
    case ErrorKind::DiscriminantTooLarge:
      return platform::concat(
          {"The largest discriminant value is larger than can be stored in "
           "the provided storage type. Max discriminant value is ",
           to_decimal(max_value), "."});
  }
  return {};
}

platform::Error Error::at(Span span) const {
  return platform::error_at(span, fmt());
}

platform::Error Error::over(platform::TokenSlice tokens) const {
  return platform::error_spanned(tokens, fmt());
}

// ------------------------------------------------------------ arguments

Result<Exhaustive> Exhaustive::parse(platform::ParseStream& in) {
  // Taken before the step below, which moves the stream past the value. At the end of the stream
  // there is no token to point at, so the call site stands in.
  Span span = in.at_end() ? platform::call_site : in.span();
  ExhaustiveKind kind;
  if (in.peek_ident("true")) {
    kind = ExhaustiveKind::True;
  } else if (in.peek_ident("false")) {
    kind = ExhaustiveKind::False;
  } else if (in.peek_ident("conditional")) {
    kind = ExhaustiveKind::Conditional;
  } else {
    return Error{.kind = ErrorKind::InvalidExhaustiveValue}.at(span);
  }
  in.step();
  return Exhaustive{.span = span, .kind = kind};
}

// Asked in two ways: the check passes whether the enum is complete, and bitenum passes false to
// learn whether an incomplete enum would be accepted, which means that the conversion from a raw
// value can fail.
bool Exhaustive::matches(bool is_exhaustive) const {
  switch (kind) {
    case ExhaustiveKind::True:
      return is_exhaustive;
    case ExhaustiveKind::False:
      return !is_exhaustive;
    case ExhaustiveKind::Conditional:
      return true;
  }
  return true;
}

Status Config::parse(const platform::Path& path, platform::ParseStream& in) {
  // Must come before the width is read, since this word is no uN and would otherwise end as
  // InvalidArgument.
  if (path.is_ident("exhaustive")) {
    bool took = false;
    // A colon, an equals sign, or a colon followed by an equals sign may introduce the value; at
    // least one of them is required.
    if (in.peek_punct(':')) {
      in.step();
      took = true;
    }
    if (in.peek_punct('=')) {
      in.step();
      took = true;
    }
    if (!took) {
      return Error{.kind = ErrorKind::ExhaustiveWithoutValue}.over(path.tokens);
    }
    ASSIGN_OR_RETURN(Exhaustive value, Exhaustive::parse(in));
    exhaustive = value;
    return platform::ok_status();
  }
  // The list parser only hands over paths of at least one identifier.
  if (path.segments.empty()) {
    // Guards the front and back calls below, which are undefined on an empty list.
    return platform::abort_error("bitenum: argument path without segments");
  }
  // Only the last segment carries the width, so slimnum::u7 gives 7 while the whole path is kept
  // for the generated code.
  const TokenTree& last = *path.segments.back().ident;
  platform::Optional<size_t> width = width_of_name(last);
  if (!width) {
    // Underlines from the first segment to the last, so foo::bar is marked as a whole.
    return platform::error_range(path.segments.front().ident->span, last.span,
                                 Error{.kind = ErrorKind::InvalidArgument}.fmt());
  }
  storage = bit_size::Bits{.path = path, .width = *width};
  return platform::ok_status();
}

// Callable only on an rvalue because the storage is moved out; the Config must not be used for its
// storage afterwards.
Result<ExplicitConfig> Config::into_explicit() && {
  if (!storage) {
    return Error{.kind = ErrorKind::MissingStorageType}.at(platform::call_site);
  }
  // The default carries the call-site span, so a later complaint about the setting points at the
  // attribute. A u1 enum with both variants and no setting is refused there as unexpectedly
  // exhaustive.
  Exhaustive value = exhaustive ? *exhaustive : Exhaustive{};
  return ExplicitConfig{.storage = std::move(*storage), .exhaustive = value};
}

bool conditional_attr(const platform::Attribute& attr) {
  // An exact match: cfg_attr does not count, neither for the check nor for the attributes copied
  // to the arms.
  return attr.path().is_ident("cfg");
}

// ------------------------------------------------------------ checks

Status check_explicit_conditional(const ExplicitConfig& config,
                                  const platform::Item& item) {
  // A variant under cfg may be absent from the finished enum, yet the later check counts every
  // variant as written. A plain true or false could then be judged on the wrong number, so
  // conditional is demanded.
  bool has_cfg = false;
  for (const platform::Variant& variant : item.variants) {
    for (const platform::Attribute& attr : variant.attrs) {
      if (conditional_attr(attr)) has_cfg = true;
    }
  }
  // The rule works in one direction only: conditional is also accepted on an enum without any cfg.
  if (!has_cfg || config.exhaustive.is_conditional()) {
    return platform::ok_status();
  }
  return Error{.kind = ErrorKind::CfgRequiresConditional}.at(
      config.exhaustive.span);
}

// Looks at the number of variants first and at their discriminants second, and returns the first
// error met. An enum that is both too large and lacks a discriminant therefore reports its size.
Status check_explicit_exhaustive(const ExplicitConfig& config,
                                 const platform::Item& item) {
  size_t width = config.storage.width;
  // The number of raw values, 8 for u3. The remainder keeps the shift below the 128 bits of the
  // type; it changes nothing for widths 1 to 64, and other widths are refused later by base_type.
  u128 max_count = static_cast<u128>(1) << (width % 128);
  size_t count = item.variants.size();
  u128 count128 = count;
  // Messages show the low 32 bits of the count.
  uint32_t count32 = static_cast<uint32_t>(count);

  bool is_exhaustive = false;
  // Completeness is judged by count alone. With u2, four variants are exhaustive, three are not,
  // and five are an error unless the setting is conditional, where some of them may be removed by
  // cfg.
  if (count128 == max_count) {
    is_exhaustive = true;
  } else if (count128 > max_count && !config.exhaustive.is_conditional()) {
    Error error{.kind = ErrorKind::TooManyVariants,
                .variant_count = count32,
                .max_count = max_count};
    return error.over(config.storage.path.tokens);
  }
  // With u2, true and three variants give NotExhaustive, and false and four give
  // UnexpectedlyExhaustive. Conditional passes in either case, but its discriminants are still
  // checked below.
  if (!config.exhaustive.matches(is_exhaustive)) {
    Error error{.kind = is_exhaustive ? ErrorKind::UnexpectedlyExhaustive
                                      : ErrorKind::NotExhaustive,
                .variant_count = count32,
                .width = width,
                .required_count = max_count};
    return error.at(config.exhaustive.span);
  }

  u128 largest = 0;
  // This starting span is never reported: max_count is at least 1, so a failing value is above 0
  // and has replaced it.
  Span largest_span = platform::call_site;
  for (const platform::Variant& variant : item.variants) {
    platform::String name = platform::to_string(*variant.ident);
    if (!variant.discriminant) {
      // Suggests one more than the largest value so far, not than the previous one: after 5 and 2
      // it is 6. For a first variant it is 1.
      Error error{.kind = ErrorKind::MissingDiscriminant,
                  .suggested = largest + 1,
                  .variant = name};
      return error.at(variant.ident->span);
    }
    platform::Optional<u128> value = parse_expr(*variant.discriminant);
    if (!value) {
      Error error{.kind = ErrorKind::NonLiteralDiscriminant,
                  .suggested = largest + 1,
                  .variant = name};
      return error.over(variant.discriminant->tokens);
    }
    // Strictly greater, so among equal values the first keeps the span. Only the largest is tested
    // against the limit, which gives one error however many variants exceed it.
    if (*value > largest) {
      largest = *value;
      largest_span = platform::first_span(variant.discriminant->tokens);
    }
  }
  // For u3 the limit is 8: a largest value of 7 passes, and 8 is refused with 7 named as the
  // maximum.
  if (largest < max_count) return platform::ok_status();
  Error error{.kind = ErrorKind::DiscriminantTooLarge,
              .max_value = max_count - 1};
  return error.at(largest_span);
}

platform::Optional<u128> parse_expr(const platform::Expr& expr) {
  // None covers both an expression that is no literal and a literal without an integer value; the
  // caller reports them alike.
  if (expr.kind != platform::Expr::Kind::Lit || !expr.lit) return platform::none;
  return platform::int_literal_value(*expr.lit);
}

// ------------------------------------------------------------ generation

Result<TokenStream> variant_arm(const platform::Variant& variant,
                                const TokenStream& ok) {
  // The parentheses around the variant do double duty. With a fallible conversion they are the
  // call in (2) => ::core::result::Result::Ok (Self::A); with an empty ok they merely group, as in
  // (2) => (Self::A). The cfg attributes go along so that the arm disappears together with its
  // variant, which it could not name otherwise.
  return platform::quote(
      "$cfg_attrs ($discriminant) => $ok (Self::$variant)"_tmpl,
      {{"cfg_attrs", concat_attrs(variant.attrs, true)},
       {"discriminant", variant.discriminant ? variant.discriminant->tokens
                                             : platform::TokenSlice{}},
       {"ok", ok},
       {"variant", platform::TokenSlice(variant.ident, 1)}});
}

Result<TokenStream> bitenum(Config config, const platform::Item& item) {
  ASSIGN_OR_RETURN(ExplicitConfig explicit_config,
                   std::move(config).into_explicit());
  RETURN_IF_ERROR(check_explicit_conditional(explicit_config, item));
  RETURN_IF_ERROR(check_explicit_exhaustive(explicit_config, item));
  // Only the storage is moved out; the exhaustive setting is still read below.
  bit_size::Bits storage = std::move(explicit_config.storage);

  // Comes before the other pieces because this call refuses a width of 0 or above 64, which reader
  // would not notice.
  ASSIGN_OR_RETURN(TokenTree base_type, storage.base_type());
  ASSIGN_OR_RETURN(TokenStream qualified_path, storage.qualified_path());
  ASSIGN_OR_RETURN(platform::Optional<TokenStream> constructor,
                   storage.constructor());
  platform::Optional<TokenStream> reader = storage.reader();
  // True for false and for conditional, so both return a Result; only exhaustive = true returns
  // Self directly.
  bool fallible = explicit_config.exhaustive.matches(false);

  TokenStream ok;
  TokenStream return_type;
  TokenStream default_arm;
  if (fallible) {
    ASSIGN_OR_RETURN(ok, platform::quote("::core::result::Result::Ok"_tmpl));
    ASSIGN_OR_RETURN(return_type,
                     platform::quote("::core::result::Result<Self, $base_type>"_tmpl,
                                     {{"base_type", TokenStream{base_type}}}));
    // The arm binds the matched number itself, so for u3 the error carries the u8 obtained from
    // value.value(), in agreement with the return type above.
    ASSIGN_OR_RETURN(
        default_arm,
        platform::quote("value => ::core::result::Result::Err(value)"_tmpl));
  } else {
    ASSIGN_OR_RETURN(return_type, platform::quote("Self"_tmpl));
    // Rust wants a match on an integer to cover the whole type. An exhaustive u3 enum is matched
    // as u8, where its eight arms leave 8 to 255 open.
    ASSIGN_OR_RETURN(default_arm,
                     platform::quote("_ => ::core::unreachable!()"_tmpl));
  }

  // The arms move into the answer: each is built once, and bound once.
  TokenStream arms;
  for (const platform::Variant& variant : item.variants) {
    ASSIGN_OR_RETURN(TokenStream arm, variant_arm(variant, ok));
    platform::append(arms, std::move(arm));
    // The comma follows the last arm too, because the default arm comes right after it in the
    // template.
    arms.push_back(platform::make_punct(','));
  }

  return platform::quote(
      "#[derive(::core::marker::Copy, ::core::clone::Clone)] "
      "$attrs $vis enum $ident { $variants } "
      "impl $ident { "
      "#[doc = r\" Returns the underlying raw value of this bitfield.\"] "
      "pub const fn raw_value(self) -> $qualified_path "
      "{ $constructor(self as $base_type) } "
      "#[doc = r\" Creates a new instance of this bitfield with the given raw "
      "value.\"] "
      "pub const fn new_with_raw_value(value: $qualified_path) -> "
      "$return_type { match value $reader { $arms $default_arm } } "
      "}"_tmpl,
      {{"attrs", concat_attrs(item.attrs, false)},
       {"vis", item.vis.tokens},
       {"ident", platform::TokenSlice(item.ident, 1)},
       {"variants", item.variant_tokens},
       {"qualified_path", qualified_path},
       {"constructor", std::move(constructor).value_or(TokenStream{})},
       {"base_type", TokenStream{base_type}},
       {"return_type", std::move(return_type)},
       {"reader", std::move(reader).value_or(TokenStream{})},
       {"arms", std::move(arms)},
       {"default_arm", std::move(default_arm)}});
}

// The stub works without a usable storage type, which may be missing or wrong: the generic T lets
// callers pass or expect any raw type. Its constructor returns Self even where the real one would
// return a Result, and unwrap exists so that calls written for that Result still compile.
Result<TokenStream> fallback_impl(const platform::Item& item) {
  // `panic!` rather than `todo!`: a formatting macro with a message is not
  // allowed in a `const fn`, and the stub must add no error of its own.
  // The functions are hidden from the docs, so that a crate that denies
  // missing docs sees only the enum's own error.
  return platform::quote(
      "#[derive(::core::marker::Copy, ::core::clone::Clone)] $item "
      "impl $ident { "
      "#[doc(hidden)] "
      "pub const fn raw_value<T>(self) -> T { ::core::panic!(\"This was "
      "autogenerated when failing to compile a #[bitenum] enum\") } "
      "#[doc(hidden)] "
      "pub const fn new_with_raw_value<T>(value: T) -> Self { "
      "::core::panic!(\"This was autogenerated when failing to compile a "
      "#[bitenum] enum\") } "
      "#[doc(hidden)] pub fn unwrap(self) -> Self { self } "
      "}"_tmpl,
      {{"item", item.tokens}, {"ident", platform::TokenSlice(item.ident, 1)}});
}

// ------------------------------------------------------------ entry

Result<TokenStream> entry(const TokenStream& args, const TokenStream& item) {
  // An error of the arguments or of the item is the whole output.
  Config config;
  // The callback writes into config by reference and passes its status back. Arguments are handled
  // before the item, so their error wins when both are bad.
  RETURN_IF_ERROR(platform::parse_argument_list(
      args, [&config](const platform::Path& path, platform::ParseStream& in) {
        return config.parse(path, in);
      }));
  ASSIGN_OR_RETURN(platform::Item parsed, parse_enum_item(item));

  // A later one follows the stub of the enum.
  Result<TokenStream> generated = bitenum(std::move(config), parsed);
  // An abort is passed on without a stub. For a user error the result below is a success whose
  // tokens hold the stub and then the compile error; parsed is still intact for it, as bitenum
  // only borrowed it.
  if (generated.ok() || generated.error().abort) return generated;
  ASSIGN_OR_RETURN(TokenStream out, fallback_impl(parsed));
  platform::append(out, platform::to_compile_error(generated.error()));
  return out;
}

}  // namespace bitenum
