/*
 * Checks the text forms of tokens and numbers: source is lexed, printed back by to_string and
 * compared with the expected compact form. Tables pin the spacing rules, hand-built streams cover
 * what lexed text can't easily express, such as invisible groups, and a larger corpus checks that
 * printed text lexes back to the same trees. The remaining tests cover the constructors and span
 * helpers beneath the printer, debug escaping, and 128-bit integers in four bases. Fixtures go
 * through lex_or_die, and the tests share no state.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/int128.h"
#include "platform/lexer.h"
#include "platform/token_tree.h"
#include "platform/vec.h"
#include "test_support.h"

namespace {

using platform::Delimiter;
using platform::make_group;
using platform::make_ident;
using platform::make_literal;
using platform::make_punct;
using platform::Spacing;
using platform::TokenStream;
using testing_support::lex_or_die;

struct PrintRow {
  std::string input;
  std::string printed;
};

// Messages and documentation show tokens in this compact form, so these
// texts are quoted word for word by the macros' messages.
TEST(PrinterTest, CompactSourceForm) {
  // Spaces survive where closing them up would change the tokens. `1 . foo` can become `1.foo`,
  // but `1 .> x` keeps its space because `1.` would read as a float. Likewise `& & x` must not
  // form `&&`, `r #x` must not become a raw identifier, and `b "x"` must not become a byte string.
  const platform::Vec<PrintRow> rows = {
      {"( 1 )", "(1)"},
      {"[ [ u8 ; 2 ] ; 3 ]", "[[u8; 2]; 3]"},
      {"Option < Mode , u8 >", "Option<Mode, u8>"},
      {"Result<Mode,u8>", "Result<Mode, u8>"},
      {"u32 :: MAX", "u32::MAX"},
      {"& 'a mut T", "&'a mut T"},
      {"0x1F", "0x1F"},
      {"r#type", "r#type"},
      {"dyn A+B", "dyn A + B"},
      {"fn ( u8 )->u8", "fn(u8) -> u8"},
      {"a=b", "a = b"},
      {"5 ..= 6", "5..=6"},
      {"bits ( 3 ..= 4 )", "bits(3..=4)"},
      {"bits :: x ( 3..=4 )", "bits::x(3..=4)"},
      {"Vec<Vec<u8>>", "Vec<Vec<u8>>"},
      {"[u8;3]", "[u8; 3]"},
      {"x = -1", "x = -1"},
      {"a-b", "a - b"},
      {"return -1", "return -1"},
      {"impl<T> Foo for &T", "impl<T> Foo for &T"},
      {"impl<'a> X<'a>", "impl<'a> X<'a>"},
      {"T: 'static", "T: 'static"},
      {"#[inline] pub fn", "#[inline] pub fn"},
      {"#![doc = \"x\"]", "#![doc = \"x\"]"},
      {"m ! (a)", "m!(a)"},
      {"! x", "!x"},
      {"x . y ( )", "x.y()"},
      {"a == b && c", "a == b && c"},
      {"& & x", "& &x"},
      {"0. + 1", "0. + 1"},
      {"1 . foo", "1.foo"},
      {"1 .> x", "1 .> x"},
      {"x . 0 . y", "x.0.y"},
      {"'a : loop", "'a: loop"},
      {"r#a r#b", "r#a r#b"},
      {"r #x", "r #x"},
      {"b \"x\"", "b \"x\""},
  };
  for (const PrintRow& row : rows) {
    EXPECT_EQ(platform::to_string(lex_or_die(row.input)), row.printed)
        << row.input;
  }
}

TEST(PrinterTest, SingleTreesAndBuiltStreams) {
  // make_ident strips `r#` into a flag, so the printer has to put the prefix back.
  EXPECT_EQ(platform::to_string(make_ident("r#type")), "r#type");
  EXPECT_EQ(platform::to_string(make_literal("5usize")), "5usize");
  EXPECT_EQ(platform::to_string(make_group(Delimiter::Brace, {})), "{}");

  // An invisible group prints its contents only, spaced as if inlined.
  TokenStream inner = lex_or_die("u8");
  TokenStream stream = {make_ident("Option"), make_punct('<'),
                        make_group(Delimiter::None, inner), make_punct('>')};
  EXPECT_EQ(platform::to_string(stream), "Option<u8>");
  EXPECT_EQ(platform::to_string(make_group(Delimiter::None, lex_or_die("a b"))),
            "a b");
  // The group has no delimiter of its own to separate the words, so the printer must look across
  // its edge or the result would be `mutu8`.
  TokenStream word_then_none = {make_ident("mut"),
                                make_group(Delimiter::None, inner)};
  EXPECT_EQ(platform::to_string(word_then_none), "mut u8");

  // Spacing decides whether two characters are one operator.
  TokenStream joint = {make_ident("a"), make_punct('=', Spacing::Joint),
                       make_punct('=', Spacing::Alone), make_ident("b")};
  // The two streams differ only in the spacing of the first `=`. Printing the second as `==` would
  // merge two separate operators when the text is lexed again.
  TokenStream alone = {make_ident("a"), make_punct('=', Spacing::Alone),
                       make_punct('=', Spacing::Alone), make_ident("b")};
  EXPECT_EQ(platform::to_string(joint), "a == b");
  EXPECT_EQ(platform::to_string(alone), "a = = b");
}

// Print -> lex -> print must not move: messages print tokens that tests
// and users read back as source.
TEST(PrinterTest, PrintLexPrintIsAFixedPoint) {
  // The entries need only lex, not parse as a program. Adjacent string pieces are joined by the
  // compiler, so a piece must carry its own space wherever two tokens would otherwise run
  // together.
  const platform::Vec<std::string> corpus = {
      "#[bitfield(u32, default = 0x1F)] pub struct Reg { #[bits(0..=3, rw)] "
      "a: u4, #[bit(4, r)] b: bool, #[bits([5, 7..=9], w)] c: Option<Mode>, "
      "#[bits(10..=17, rw, stride = 4)] d: [u2; 4], }",
      "/// Docs with \"quotes\" and 'ticks'\n//! inner\n#[bitenum(u2, "
      "exhaustive = true)] enum Mode { #[cfg(test)] A = 0b00, B = 0x1, C = "
      "2u8, D = 3, }",
      "impl<'a, T: Clone + 'a> Trait<'a> for &'a mut [T; 3] where T: Copy { "
      "fn f(&self, x: &&u8) -> Result<(), E> { let y = -x * 2 / 3 % 4; "
      "if !y && a || b { return Err(e?); } loop { break 'outer; } } }",
      "pub const fn with_a(&self, value: u4) -> Self { Self { raw_value: "
      "(self.raw_value & !(((1u32 << 4usize) - 1u32) << 0usize)) | "
      "((value.value() as u32) << 0usize) } }",
      "::core::compile_error! { \"bitfield!: bad\" } a::<u8>::b x.0.1 0. 1e5 "
      "1.5f32 0..=1 ..= ... => <<= >>= != <= >= += -= ^= |= &= $x @ ~ #",
      "r##\"raw \"# string\"## br\"b\" c\"c\" b'x' '\\'' r#type 'r#a 1.foo 1..2",
      "x=-1; a=!b; c=&d; e=*f; g<-h; #!",
      "1 .> 1 . + 1 .. 1 ._ 1 .. = 7.x",
  };
  for (const std::string& text : corpus) {
    SCOPED_TRACE(text);
    const std::string once = platform::to_string(lex_or_die(text));
    const std::string twice = platform::to_string(lex_or_die(once));
    // The original text isn't compared, since its layout may differ: `x=-1` first prints as `x =
    // -1`, and from then on the text must stay put.
    EXPECT_EQ(once, twice);
    // Re-lexing the print gives the same trees (spacing aside).
    EXPECT_TRUE(testing_support::tokens_equal(lex_or_die(text), once));
  }
}

TEST(TokenTreeTest, Constructors) {
  const platform::TokenTree raw = make_ident("r#type", platform::Span{4});
  EXPECT_TRUE(raw.raw);
  EXPECT_EQ(raw.text, "type");
  EXPECT_EQ(raw.span.id, 4u);
  // A raw identifier doesn't match its bare word, so `r#type` can't be taken for the keyword
  // `type`.
  EXPECT_FALSE(raw.is_ident("type"));
  // `r#` alone is not a raw prefix.
  EXPECT_FALSE(make_ident("r").raw);
  EXPECT_TRUE(make_ident("x").is_ident("x"));

  const platform::TokenTree colon = make_punct(':', Spacing::Joint);
  EXPECT_TRUE(colon.is_punct(':'));
  EXPECT_EQ(colon.spacing, Spacing::Joint);
  EXPECT_EQ(colon.punct_char(), ':');
}

TEST(TokenTreeTest, FirstAndLastSpan) {
  // An empty stream has no tree to take a span from, so both helpers fall back to the call site.
  EXPECT_EQ(platform::first_span({}), platform::call_site);
  EXPECT_EQ(platform::last_span({}), platform::call_site);
  // Ids start at 3 and follow source order: `a` is 3, `b` is 4, and the group takes 5 ahead of its
  // contents.
  platform::Result<platform::Lexed> lexed = platform::lex("a b (c d)", 3);
  ASSERT_TRUE(lexed.ok());
  // The last tree is a group: its own span, not that of `d`.
  EXPECT_EQ(platform::first_span(lexed->tokens).id, 3u);
  EXPECT_EQ(platform::last_span(lexed->tokens).id, 5u);

  TokenStream out = lex_or_die("x");
  platform::append(out, lex_or_die("y z"));
  EXPECT_EQ(platform::to_string(out), "x y z");
}

// The two expected columns differ only for the single quote, which is escaped when the second
// argument is true.
TEST(TokenTreeTest, EscapeDebug) {
  struct Row {
    std::string input;
    std::string plain;
    std::string with_quote;
  };
  const platform::Vec<Row> rows = {
      {"plain", "plain", "plain"},
      {"a\"b\\c", "a\\\"b\\\\c", "a\\\"b\\\\c"},
      {"it's", "it's", "it\\'s"},
      {"\n\r\t", "\\n\\r\\t", "\\n\\r\\t"},
      {std::string("\0", 1), "\\0", "\\0"},
      {"\x1b\x7f\x01", "\\u{1b}\\u{7f}\\u{1}", "\\u{1b}\\u{7f}\\u{1}"},
      {"café", "café", "café"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(platform::escape_debug(row.input), row.plain) << row.input;
    EXPECT_EQ(platform::escape_debug(row.input, true), row.with_quote)
        << row.input;
    // Escaped text reads back as the original through a string literal.
    EXPECT_EQ(testing_support::unescape_string_literal(
                  "\"" + platform::escape_debug(row.input) + "\""),
              row.input);
  }
}

TEST(TokenTreeTest, Int128TextForms) {
  using platform::u128;
  // The largest value, 2^128 - 1, needs the longest text in each base: 39 decimal, 32 hex, 128
  // binary or 43 octal digits.
  const u128 all_ones = ~static_cast<u128>(0);
  // Zero is tested in each base because a loop that divides until nothing is left would produce no
  // digits for it.
  EXPECT_EQ(platform::to_decimal(0), "0");
  EXPECT_EQ(platform::to_decimal(1234567890), "1234567890");
  EXPECT_EQ(platform::to_decimal(all_ones),
            "340282366920938463463374607431768211455");
  EXPECT_EQ(platform::to_hex(0), "0");
  EXPECT_EQ(platform::to_hex(0xABCDEF), "abcdef");
  EXPECT_EQ(platform::to_hex(all_ones), std::string(32, 'f'));
  // The cast comes before the shift, since an int can't be shifted by 127. Only the top bit is
  // set, which makes the leading hex digit 8.
  EXPECT_EQ(platform::to_hex(static_cast<u128>(1) << 127),
            "8" + std::string(31, '0'));
  EXPECT_EQ(platform::to_binary(0), "0");
  EXPECT_EQ(platform::to_binary(10), "1010");
  EXPECT_EQ(platform::to_binary(all_ones), std::string(128, '1'));
  EXPECT_EQ(platform::to_octal(0), "0");
  EXPECT_EQ(platform::to_octal(8), "10");
  // Octal digits hold three bits and 128 is 42 * 3 + 2, so the leading digit has only two bits and
  // is 3, not 7.
  EXPECT_EQ(platform::to_octal(all_ones), "3" + std::string(42, '7'));
}

}  // namespace
