// The bitenum attribute end to end through `expand`: arguments, the item,
// the checks with their messages and spans, and the stub output beside an
// error. The generated code itself is shown by the golden expansion files
// (tests/expand/bitenum_*.rs, fail_bitenum_*.rs).
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "bitenum.h"
#include "expand.h"
#include "platform/error.h"
#include "platform/optional.h"
#include "platform/token_tree.h"
#include "platform/vec.h"
#include "test_support.h"

namespace {

using platform::TokenStream;
using testing_support::Expanded;
using testing_support::find_compile_error;
using testing_support::SourceText;
using testing_support::tokens_equal;

// Expands the bitenum attribute from source text and checks the tokens, the error message and the
// piece of source that the error points at. A test calls `run`, which keeps the expansion together
// with the source it was lexed from, because spans can be turned back into text only with that
// source. The expectation helpers then sort the result into three shapes: success with no compile
// error, an error that is the whole output, or a stub of the enum followed by one error. The unit
// tests at the end skip the expansion and call the bitenum functions directly.
struct Output {
  Expanded out;
  SourceText source;
};

// The source is filled in through the pointer during the expansion, so `out` and `source` belong
// together: looking up a span of one run in the source of another would give the wrong text.
Output run(std::string_view args, std::string_view item) {
  Output r;
  r.out = testing_support::expand_text(MacroKind::Bitenum, args, item,
                                       &r.source);
  return r;
}

// Tokens of one `::core::compile_error! { … }`.
size_t compile_error_size() {
  // Measured from a real error so that no test has to spell out the number. The message does not
  // matter, since it sits inside the braces and the whole brace group counts as one top-level
  // tree.
  return platform::to_compile_error(platform::error_at(platform::call_site, "x"))
      .size();
}

// The output before the trailing compile error.
TokenStream before_error(const TokenStream& tokens) {
  size_t n = compile_error_size();
  // An output shorter than one error is returned whole; without this the end iterator below would
  // land before the beginning.
  if (tokens.size() < n) return tokens;
  // The cast gives the iterator a signed offset, since `n` is unsigned.
  return TokenStream(tokens.begin(), tokens.end() - static_cast<long>(n));
}

// A failed ASSERT leaves only this helper, not the calling test, so callers that index into the
// result afterwards need guards of their own.
void expect_success(const Output& r) {
  ASSERT_FALSE(r.out.aborted) << r.out.message;
  platform::Optional<testing_support::FoundError> error =
      find_compile_error(r.out.tokens, r.source);
  // The streamed message is evaluated only when the expectation fails, that is when an error is
  // present, so the dereference never meets an empty optional.
  EXPECT_FALSE(error.has_value()) << error->message;
}

// ------------------------------------------------------------ spans

void collect_idents(const TokenStream& tokens, std::string_view word,
                    platform::Vec<platform::Span>* spans) {
  // Descends into groups, because the types looked for stand inside parameter lists and bodies.
  // Matches are appended and nothing is cleared, so a caller that reuses the vector must empty it
  // first.
  for (const platform::TokenTree& tree : tokens) {
    if (tree.is_group()) collect_idents(tree.stream, word, spans);
    if (tree.is_ident(word)) spans->push_back(tree.span);
  }
}

// The return type, the parameter, the cast and the error type of
// `Result<Self, u8>` all point at the storage argument.
TEST(BitenumGenerate, BaseTypeCarriesTheStoragePathSpan) {
  Output r = run("u8", "enum Mode { Off = 0 }");
  expect_success(r);
  ASSERT_FALSE(r.source.args.empty());
  platform::Vec<platform::Span> spans;
  collect_idents(r.out.tokens, "u8", &spans);
  // Without the count, the loop below would also pass on an empty vector.
  EXPECT_EQ(spans.size(), 4u);
  for (platform::Span span : spans) EXPECT_EQ(span, r.source.args[0].span);

  // Five bits are stored in a `u8`, so the word searched for stays `u8` although the user wrote
  // `u5`. Each of those tokens must still point at `u5`.
  Output odd = run("u5", "enum Mode { Off = 0 }");
  expect_success(odd);
  // The four spans of the first run would otherwise be counted too, giving nine instead of five.
  spans.clear();
  collect_idents(odd.out.tokens, "u8", &spans);
  // Both `slimnum::UInt::<u8, 5usize>` types, the constructor, the cast
  // and the error type.
  EXPECT_EQ(spans.size(), 5u);
  for (platform::Span span : spans) EXPECT_EQ(span, odd.source.args[0].span);
}

// ------------------------------------------------------------ arguments

TEST(BitenumArguments, EquivalentForms) {
  // Each row expands both spellings and compares the tokens. Together they show that a trailing
  // comma changes nothing, that the arguments may come in either order, and that the last of
  // several storage types or `exhaustive` values wins.
  const struct {
    const char* args;
    const char* same_as;
  } rows[] = {
      {"u8,", "u8"},
      {"u8, u16", "u16"},
      {"exhaustive = true, u1", "u1, exhaustive = true"},
      {"u1, exhaustive: true", "u1, exhaustive = true"},
      {"u1, exhaustive := true", "u1, exhaustive = true"},
      {"u1, exhaustive = true, exhaustive = conditional",
       "u1, exhaustive = conditional"},
      {"u1, exhaustive = true, exhaustive = false, exhaustive = conditional",
       "u1, exhaustive = conditional"},
  };
  // Two variants fill one bit exactly (2^1 = 2), so `true` and `conditional` both pass with `u1`,
  // while `false` would be an error. The row with `false` in the middle therefore succeeds only if
  // the later value replaces it.
  const char* item = "enum Mode { Off = 0, On = 1 }";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.args);
    Output r = run(row.args, item);
    Output expected = run(row.same_as, item);
    expect_success(r);
    expect_success(expected);
    EXPECT_TRUE(tokens_equal(r.out.tokens, platform::to_string(expected.out.tokens)));
  }
}

struct ErrorCase {
  const char* args;
  const char* message;  // "" when the wording is the parser's
  // The exact source text under the error's span, or `<call_site>` when the error points at no
  // token of the user.
  const char* covered;
};

// These messages are compared in full, so any change of wording in the attribute has to be
// repeated here, including the single ellipsis character.
constexpr const char* kInvalidArgument =
    "Invalid attribute. Expected either 'uN' where N in range 1..=64, or "
    "'exhaustive = \u2026'.";
constexpr const char* kExhaustiveWithoutValue =
    "'exhaustive' should be specified as 'exhaustive = \u2026'. Possible "
    "values are: true, false, conditional.";
constexpr const char* kInvalidExhaustiveValue =
    "The specified 'exhaustive' is invalid. Possible values are: true, "
    "false, conditional.";

// An argument error is the whole output: no enum, no stub.
void expect_error_alone(const Output& r, const ErrorCase& row) {
  ASSERT_FALSE(r.out.aborted) << r.out.message;
  platform::Optional<testing_support::FoundError> error =
      find_compile_error(r.out.tokens, r.source);
  ASSERT_TRUE(error.has_value());
  // With an empty message the wording belongs to the parser and is not pinned; it only must not be
  // the attribute's own complaint about an invalid argument.
  if (std::string(row.message).empty()) {
    EXPECT_NE(error->message, kInvalidArgument);
  } else {
    EXPECT_EQ(error->message, row.message);
  }
  EXPECT_EQ(error->covered, row.covered);
  // The length proves that nothing stands beside the error, since an error alone has exactly this
  // many top-level trees.
  EXPECT_EQ(r.out.tokens.size(), compile_error_size());
}

TEST(BitenumArguments, Errors) {
  // The digits in `u18446744073709551616` are 2^64, one more than 64 bits can hold, and leading
  // zeros do not change that. The non-ASCII name is split into two literals because the `8` would
  // otherwise be read as part of the hex escape before it.
  const ErrorCase rows[] = {
      {"U8", kInvalidArgument, "U8"},
      {"u", kInvalidArgument, "u"},
      {"u8x", kInvalidArgument, "u8x"},
      {"u_8", kInvalidArgument, "u_8"},
      {"unsigned", kInvalidArgument, "unsigned"},
      {"\xC3\xA9" "8", kInvalidArgument, "\xC3\xA9" "8"},
      {"r#u8", kInvalidArgument, "r#u8"},
      {"u18446744073709551616", kInvalidArgument, "u18446744073709551616"},
      {"u0000018446744073709551616", kInvalidArgument,
       "u0000018446744073709551616"},
      {"u+8", kInvalidArgument, "u"},
      {"foo = 1", kInvalidArgument, "foo"},
      // From the first identifier to the last, the leading `::` left out.
      {"slimnum::U7", kInvalidArgument, "slimnum::U7"},
      {"::x::U7", kInvalidArgument, "x::U7"},
      {"u8, exhaustive", kExhaustiveWithoutValue, "exhaustive"},
      {"exhaustive(true), u8", kExhaustiveWithoutValue, "exhaustive"},
      {"u8, exhaustive = 1", kInvalidExhaustiveValue, "1"},
      {"u8, exhaustive = True", kInvalidExhaustiveValue, "True"},
      {"u8, exhaustive = Conditional", kInvalidExhaustiveValue,
       "Conditional"},
      {"u8, exhaustive = \"true\"", kInvalidExhaustiveValue, "\"true\""},
      {"u8, exhaustive = r#true", kInvalidExhaustiveValue, "r#true"},
      {"u8, exhaustive =", kInvalidExhaustiveValue, "<call_site>"},
      {"u8, exhaustive: : true", kInvalidExhaustiveValue, ":"},
      // Tokens an argument leaves behind: the list parser's own message.
      {"u8 = 1", "", "="},
      {"u8<T>", "", "<"},
      {"u8, exhaustive = true foo", "", "foo"},
      {"u8 u16", "", "u16"},
      {"1", "", "1"},
      // The first failing argument is the one reported.
      {"U8, exhaustive", kInvalidArgument, "U8"},
  };
  for (const ErrorCase& row : rows) {
    SCOPED_TRACE(row.args);
    // The item is valid on its own, so the error can come only from the arguments.
    expect_error_alone(run(row.args, "enum Mode { Off = 0 }"), row);
  }
}

TEST(BitenumArguments, ArgumentErrorComesBeforeTheItem) {
  // The struct would be an error by itself, as the next test shows. Only the argument error may
  // appear, which fixes the order of the two steps.
  expect_error_alone(run("U8", "struct Mode { a: u8 }"),
                     {"U8", kInvalidArgument, "U8"});
}

TEST(BitenumItem, NotAnEnum) {
  // The error points at the keyword standing where `enum` was expected, past the attribute and
  // `pub`.
  expect_error_alone(run("u8", "#[derive(Debug)] pub struct Mode { a: u8 }"),
                     {"u8", "expected `enum`", "struct"});
  expect_error_alone(run("u8", "union Mode { a: u8 }"),
                     {"u8", "expected `enum`", "union"});
  // For an item that is no type at all, the message and span are left open; what counts is one
  // error and nothing else.
  Output garbage = run("u8", "fn mode() {}");
  ASSERT_FALSE(garbage.out.aborted);
  ASSERT_TRUE(find_compile_error(garbage.out.tokens, garbage.source));
  EXPECT_EQ(garbage.out.tokens.size(), compile_error_size());
}

// ------------------------------------------------------------ stub output

struct StubCase {
  const char* args;
  const char* item;
  // The enum's name as parsed from `item`; it guards against comparing with the stub of a
  // different item.
  const char* name;
  const char* message;
  const char* covered;
};

// Expects an output of exactly two parts, the stub of the enum and then one compile error.
// `row.args` and `row.item` are expanded afresh here, so each call stands alone.
void expect_stub_and_error(const StubCase& row) {
  SCOPED_TRACE(std::string(row.args) + " / " + row.item);
  Output r = run(row.args, row.item);
  ASSERT_FALSE(r.out.aborted) << r.out.message;
  platform::Optional<testing_support::FoundError> error =
      find_compile_error(r.out.tokens, r.source);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->message, row.message);
  EXPECT_EQ(error->covered, row.covered);
  // The error is the last thing; before it stands the stub of this item
  // (whose tokens the golden files show).
  ASSERT_GT(r.out.tokens.size(), compile_error_size());
  // What is left after cutting off the last error must hold no second one.
  EXPECT_FALSE(find_compile_error(before_error(r.out.tokens), r.source));
  // The expected stub is built from the same lexed item by `fallback_impl` itself. This shows that
  // the stub is emitted for this item, not that its contents are right.
  platform::Result<platform::Item> item = platform::parse_item(r.source.item);
  ASSERT_TRUE(item.ok()) << item.error().message;
  EXPECT_EQ(item->ident->text, row.name);
  platform::Result<TokenStream> stub = bitenum::fallback_impl(*item);
  ASSERT_TRUE(stub.ok()) << stub.error().message;
  EXPECT_TRUE(tokens_equal(before_error(r.out.tokens),
                           platform::to_string(*stub)));
}

constexpr const char* kMissingStorage =
    "Missing the storage type. It must be explicitly declared with "
    "#[bitenum(uN)], where N in range 1..=64";

TEST(BitenumFallback, MissingStorageType) {
  // The `#[cfg]` variant and the variant without a value would each fail a later check. The
  // missing storage type must be reported ahead of both.
  const char* item = "enum Mode { Off = 0, #[cfg(test)] On = 1, Bad }";
  for (const char* args : {"", "exhaustive = true", "exhaustive = false,"}) {
    expect_stub_and_error({args, item, "Mode", kMissingStorage,
                           "<call_site>"});
  }
}

// ------------------------------------------------------------ checks

std::string cfg_message() {
  return "The enum contains at least one variant with a '#[cfg(\u2026)]' "
         "attribute. It should be specified as 'exhaustive = conditional'.";
}
// For example, `unexpectedly(4, 2)` describes four variants in two bits, where 2^2 = 4 leaves no
// value unused.
std::string unexpectedly(int count, int width) {
  return "The enum has " + std::to_string(count) +
         " variants, it is exhaustive for " + std::to_string(width) +
         " bits. Either remove variants, use a larger storage type, or mark "
         "this enum as 'exhaustive = true'.";
}
// The required count is passed as text because some rows need a number far beyond the range of
// `int`.
std::string not_exhaustive(int count, const std::string& required) {
  return "The enum has " + std::to_string(count) + " variants, it would need " +
         required +
         " variants to be exhaustive. Either add variants, use a smaller "
         "storage type, or mark this enum as 'exhaustive = false'.";
}
std::string too_many(const std::string& max, int count) {
  return "The enum has more variants than can be stored in the provided "
         "storage type. Either use a larger storage type or reduce the number "
         "of variants. Up to " +
         max + " variants possible, got " + std::to_string(count) + ".";
}
std::string missing(const std::string& example) {
  return "All variants of a #[bitenum] must have an explicit literal "
         "discriminant. Eg: '" +
         example + "'.";
}
std::string non_literal(const std::string& forms) {
  return "Discriminants must be literal integers. Eg: " + forms + ".";
}
// `max` is the largest value of the width, 2^N - 1: "3" for `u2` and "255" for `u8`.
std::string too_large(const std::string& max) {
  return "The largest discriminant value is larger than can be stored in the "
         "provided storage type. Max discriminant value is " +
         max + ".";
}
constexpr const char* kStorageSize =
    "The specified storage size is invalid, valid is in range 1..=64";

// The rows follow the order of the checks: `#[cfg]` variants, the count, missing or non-literal
// discriminants, the largest value, and last the storage range. Several items break more than one
// rule, so moving a check changes which message is expected.
TEST(BitenumChecks, Errors) {
  const std::string two = "enum E { A = 0, B = 1 }";
  const std::string three = "enum E { A = 0, B = 1, C = 2 }";
  const std::string four = "enum E { A = 0, B = 1, C = 2, D = 3 }";
  const std::string with_cfg = "enum E { A = 0, #[cfg(test)] B = 1 }";
  // The suggested value is one more than the largest discriminant before the failing variant, not
  // one more than the last: after `A = 4, B = 1` it is 5. With none before it, the suggestion is
  // 1. The expected counts take the width modulo 128: `u128` gives 2^0 = 1, so a single variant is
  // exhaustive, and `u200` gives 2^72. The literal 2^128 does not fit in 128 bits and is reported
  // like a non-literal.
  const struct {
    std::string args;
    std::string item;
    std::string message;
    std::string covered;
  } rows[] = {
      // `#[cfg]` variants, before any count.
      {"u2", with_cfg, cfg_message(), "<call_site>"},
      {"u2, exhaustive = true", with_cfg, cfg_message(), "true"},
      {"u1", "enum E { A = 0, B = 1, #[cfg(x)] C = 2 }", cfg_message(),
       "<call_site>"},
      // The count against 2^N.
      {"u2, exhaustive = true", three, not_exhaustive(3, "4"), "true"},
      {"u1, exhaustive = true", "enum E {}", not_exhaustive(0, "2"), "true"},
      {"u2", four, unexpectedly(4, 2), "<call_site>"},
      {"u2, exhaustive = false", four, unexpectedly(4, 2), "false"},
      {"u1", three, too_many("2", 3), "u1"},
      {"u1, exhaustive = true", three, too_many("2", 3), "u1"},
      {"slimnum::u1", three, too_many("2", 3), "slimnum::u1"},
      // Widths the range check has not seen yet.
      {"u0", "enum E { A = 0 }", unexpectedly(1, 0), "<call_site>"},
      {"u0", two, too_many("1", 2), "u0"},
      {"u128", "enum E { A = 0 }", unexpectedly(1, 128), "<call_site>"},
      {"u200, exhaustive = true", two,
       not_exhaustive(2, "4722366482869645213696"), "true"},
      // Discriminants, after the count.
      {"u2", "enum E { Off, High = 100 }", missing("Off = 1"), "Off"},
      {"u8", "enum E { A = 4, B = 1, High }", missing("High = 5"), "High"},
      {"u8", "enum E { A = 4, B = 1, High = X }",
       non_literal("'High = 5' '0x5' '0b101' '0o5'"), "X"},
      {"u8", "enum E { A = 4, B = 1, High = -1 }",
       non_literal("'High = 5' '0x5' '0b101' '0o5'"), "-1"},
      {"u8", "enum E { A = 4, B = 1, High = (5) }",
       non_literal("'High = 5' '0x5' '0b101' '0o5'"), "(5)"},
      {"u8", "enum E { A = 4, B = 1, High = 5 as u8 }",
       non_literal("'High = 5' '0x5' '0b101' '0o5'"), "5 as u8"},
      {"u8", "enum E { A = 'a' }",
       non_literal("'A = 1' '0x1' '0b1' '0o1'"), "'a'"},
      {"u8", "enum E { A = 0, B = X, C }",
       non_literal("'B = 1' '0x1' '0b1' '0o1'"), "X"},
      {"u8", "enum E { A = 340282366920938463463374607431768211456 }",
       non_literal("'A = 1' '0x1' '0b1' '0o1'"),
       "340282366920938463463374607431768211456"},
      // The suggestion wraps after the largest 128-bit value.
      {"u8, exhaustive = conditional",
       "enum E { A = 0xffffffffffffffffffffffffffffffff, B = Y }",
       non_literal("'B = 0' '0x0' '0b0' '0o0'"), "Y"},
      {"u8", "enum E { A = 0, B = 256 }", too_large("255"), "256"},
      // Of equal largest values the first keeps the span.
      {"u2", "enum E { A = 0, B = 4, C = 0x4 }", too_large("3"), "4"},
      {"u2", "enum E { A = 0, B = 0x4, C = 4 }", too_large("3"), "0x4"},
      {"u2, exhaustive = conditional",
       "enum E { A = 0, B = 1, C = 2, D = 3, F = 4 }", too_large("3"), "4"},
      // The storage range, only after every check has passed.
      {"u65", two, kStorageSize, "u65"},
      {"u200", two, kStorageSize, "u200"},
      {"slimnum::u65", two, kStorageSize, "slimnum::u65"},
      {"u0, exhaustive = conditional", "enum E { A = 0 }", kStorageSize, "u0"},
      {"u128, exhaustive = true", "enum E { A = 0 }", kStorageSize, "u128"},
  };
  for (const auto& row : rows) {
    // The pointers refer to strings owned by `row`, which outlives the call. The name is fixed, so
    // every item in the table has to call its enum `E`.
    expect_stub_and_error(
        {row.args.c_str(), row.item.c_str(), "E", row.message.c_str(),
         row.covered.c_str()});
  }
}

TEST(BitenumChecks, Passing) {
  // The conditional row with five variants passes although two bits hold only four values, because
  // the count is skipped and the largest value, 3, still fits. `A = 3, B = 0x3` shows that equal
  // discriminants are not refused here. 255 and 0xFFFF_FFFF_FFFF_FFFF are the largest values of
  // their widths.
  const struct {
    const char* args;
    const char* item;
  } rows[] = {
      // A cfg_attr attribute is no `#[cfg]`.
      {"u2", "enum E { A = 0, #[cfg_attr(test, allow(dead_code))] B = 1 }"},
      {"u2, exhaustive = conditional", "enum E { A = 0, #[cfg(test)] B = 1 }"},
      // Conditional passes any count.
      {"u2, exhaustive = conditional",
       "enum E { A = 0, B = 1, C = 2, D = 3 }"},
      {"u2, exhaustive = conditional",
       "enum E { A = 0, B = 1, C = 2, D = 3, F = 3 }"},
      {"u1", "enum E {}"},
      {"u64", "enum E { A = 0xFFFF_FFFF_FFFF_FFFF }"},
      {"u8", "enum E { A = 3, B = 0x3 }"},
      {"u8", "enum E { A = 255u8, B = 0 }"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.args) + " / " + row.item);
    expect_success(run(row.args, row.item));
  }
}

// ------------------------------------------------------------ units

TEST(BitenumUnits, ExhaustiveMatches) {
  using bitenum::Exhaustive;
  using bitenum::ExhaustiveKind;
  // `matches` takes whether the variants fill the storage and answers whether the declared kind
  // agrees with that. `Conditional` agrees with both answers, which is why it passes any count.
  const struct {
    ExhaustiveKind kind;
    bool when_exhaustive;
    bool when_not;
  } rows[] = {{ExhaustiveKind::True, true, false},
              {ExhaustiveKind::False, false, true},
              {ExhaustiveKind::Conditional, true, true}};
  for (const auto& row : rows) {
    Exhaustive e{.span = platform::call_site, .kind = row.kind};
    EXPECT_EQ(e.matches(true), row.when_exhaustive);
    EXPECT_EQ(e.matches(false), row.when_not);
    EXPECT_EQ(e.is_conditional(), row.kind == ExhaustiveKind::Conditional);
  }
}

TEST(BitenumUnits, ParseExprReadsOneIntegerLiteral) {
  // Any base, underscores and a type suffix are read, but only from a bare literal. `-1` is an
  // operator applied to a literal and `(5)` is a group, so both give none.
  const struct {
    const char* item;
    platform::Optional<platform::u128> value;
  } rows[] = {
      {"enum E { A = 5u8 }", 5},       {"enum E { A = 0x10 }", 16},
      {"enum E { A = 0b101 }", 5},     {"enum E { A = 0o17 }", 15},
      {"enum E { A = 1_000 }", 1000},  {"enum E { A = 7i32 }", 7},
      {"enum E { A = -1 }", platform::none},
      {"enum E { A = (5) }", platform::none},
      {"enum E { A = true }", platform::none},
      {"enum E { A = 1.5 }", platform::none},
      {"enum E { A = \"1\" }", platform::none},
      {"enum E { A = C }", platform::none},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.item);
    const TokenStream tokens = testing_support::lex_or_die(row.item);
    platform::Result<platform::Item> item = platform::parse_item(tokens);
    ASSERT_TRUE(item.ok()) << item.error().message;
    ASSERT_EQ(item->variants.size(), 1u);
    ASSERT_TRUE(item->variants[0].discriminant.has_value());
    // Comparing optionals covers both directions: a value where none is expected fails just as a
    // wrong number does.
    EXPECT_EQ(bitenum::parse_expr(*item->variants[0].discriminant), row.value);
  }
}

}  // namespace
