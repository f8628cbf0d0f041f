/*
 * Runs the lexer on short source texts and compares token kinds, texts, spacing, spans and errors
 * with written-out expectations. The broad cases are tables: a row pairs an input with what it
 * must give, and one loop per table checks the rows, naming the failing one through SCOPED_TRACE.
 * The other tests cover what a flat table can't show, such as span ids inside groups, the nesting
 * limit and the call-site entry point. The last test leaves the lexer aside and checks the keyword
 * lookup.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/lexer.h"
#include "platform/lexical.h"
#include "platform/optional.h"
#include "platform/vec.h"
#include "test_support.h"

namespace {

using platform::Delimiter;
using platform::Spacing;
using platform::TokenKind;
using platform::TokenStream;
using testing_support::lex_or_die;
using testing_support::tokens_equal;

// One expected top-level tree; fields left unset are not checked.
struct Want {
  // Kind is compared for every tree, and text for all but groups, so a forgotten text expects an
  // empty one instead of skipping the check. Only the optionals below can be left out.
  TokenKind kind = TokenKind::Ident;
  std::string text;  // not checked for groups
  platform::Optional<Spacing> spacing;
  platform::Optional<bool> raw;
  platform::Optional<Delimiter> delimiter;
};

// Lists top-level trees only: a group counts as one entry, and what it holds is not compared.
struct Row {
  std::string input;
  platform::Vec<Want> tokens;
};

Want W(TokenKind kind, std::string text) {
  Want want;
  want.kind = kind;
  want.text = std::move(text);
  return want;
}
// Used for punctuation, where spacing matters; the overload without it leaves spacing unchecked.
Want W(TokenKind kind, std::string text, Spacing spacing) {
  Want want = W(kind, std::move(text));
  want.spacing = spacing;
  return want;
}
// The text is given without the raw prefix: `r#type` must lex to the text `type` with raw set. In
// `r #x` the space breaks the prefix, so `r` is a plain identifier and `#` a token of its own.
Want Ident(std::string text, bool raw) {
  Want want = W(TokenKind::Ident, std::move(text));
  want.raw = raw;
  return want;
}
Want Group(platform::Optional<Delimiter> delimiter = platform::none) {
  Want want;
  want.kind = TokenKind::Group;
  want.delimiter = delimiter;
  return want;
}

constexpr TokenKind I = TokenKind::Ident;
constexpr TokenKind P = TokenKind::Punct;
constexpr TokenKind L = TokenKind::Literal;
constexpr Spacing J = Spacing::Joint;
constexpr Spacing A = Spacing::Alone;

// The number rows pin down when a dot belongs to the literal. `0.` and `3.25` keep it, but
// `1.foo`, `1..2` and `2.e3` end the number before the dot, because a name or a second dot
// follows. A suffix is taken whole even when it spells a keyword, so `1else` is one literal.
TEST(LexerTest, Forms) {
  const platform::Vec<Row> rows = {
      {"foo _x _ café", {W(I, "foo"), W(I, "_x"), W(I, "_"), W(I, "café")}},
      {"r#type r#x", {Ident("type", true),
                      Ident("x", true)}},
      {"r #x", {Ident("r", false), W(P, "#", A), W(I, "x")}},
      {"'a 'static", {W(P, "'", J), W(I, "a"), W(P, "'", J), W(I, "static")}},
      {"'a' '\\n' '\\'' '€' b'x'",
       {W(L, "'a'"), W(L, "'\\n'"), W(L, "'\\''"), W(L, "'€'"), W(L, "b'x'")}},
      {"&'a mut", {W(P, "&", A), W(P, "'", J), W(I, "a"), W(I, "mut")}},
      {"<'a>", {W(P, "<", A), W(P, "'", J), W(I, "a"), W(P, ">", A)}},
      {"a::b", {W(I, "a"), W(P, ":", J), W(P, ":", A), W(I, "b")}},
      {"..= -> => !=",
       {W(P, ".", J), W(P, ".", J), W(P, "=", A), W(P, "-", J), W(P, ">", A),
        W(P, "=", J), W(P, ">", A), W(P, "!", J), W(P, "=", A)}},
      {"a+ +b", {W(I, "a"), W(P, "+", A), W(P, "+", A), W(I, "b")}},
      {"+/*c*/+ -//x\n-", {W(P, "+", A), W(P, "+", A), W(P, "-", A), W(P, "-", A)}},
      {"=-1", {W(P, "=", J), W(P, "-", A), W(L, "1")}},
      {"#!", {W(P, "#", J), W(P, "!", A)}},
      {"0 1u8 5usize 1u128 1_000", {W(L, "0"), W(L, "1u8"), W(L, "5usize"),
                                    W(L, "1u128"), W(L, "1_000")}},
      {"0x1F 0xffu8 0o17 0b1010_u8",
       {W(L, "0x1F"), W(L, "0xffu8"), W(L, "0o17"), W(L, "0b1010_u8")}},
      {"1e10 1.5f32 1.0e-3 2E+5 3.25", {W(L, "1e10"), W(L, "1.5f32"),
                                        W(L, "1.0e-3"), W(L, "2E+5"),
                                        W(L, "3.25")}},
      {"0.", {W(L, "0.")}},
      {"0.;", {W(L, "0."), W(P, ";", A)}},
      {"1.foo", {W(L, "1"), W(P, ".", A), W(I, "foo")}},
      {"1..2", {W(L, "1"), W(P, ".", J), W(P, ".", A), W(L, "2")}},
      {"2.e3", {W(L, "2"), W(P, ".", A), W(I, "e3")}},
      {"1else", {W(L, "1else")}},
      {"\"a\\\"b\" \"x\"suffix", {W(L, "\"a\\\"b\""), W(L, "\"x\"suffix")}},
      {"\"two\nlines\"", {W(L, "\"two\nlines\"")}},
      {"r\"a\\b\" r#\"q\"x\"# r##\"\"#\"##",
       {W(L, "r\"a\\b\""), W(L, "r#\"q\"x\"#"), W(L, "r##\"\"#\"##")}},
      {"b\"by\" br\"raw\" br#\"r\"# c\"c\" cr#\"c\"#",
       {W(L, "b\"by\""), W(L, "br\"raw\""), W(L, "br#\"r\"#"), W(L, "c\"c\""),
        W(L, "cr#\"c\"#")}},
      {"b c r br", {W(I, "b"), W(I, "c"), W(I, "r"), W(I, "br")}},
      {"(a)[b]{c}", {Group(Delimiter::Parenthesis),
                     Group(Delimiter::Bracket),
                     Group(Delimiter::Brace)}},
      {"a // line\nb /* x /* nested */ y */ c ////not doc\n/**/ /***/ d",
       {W(I, "a"), W(I, "b"), W(I, "c"), W(I, "d")}},
      {"$x @ ~ ? ; , % ^ |",
       {W(P, "$", A), W(I, "x"), W(P, "@", A), W(P, "~", A), W(P, "?", A),
        W(P, ";", A), W(P, ",", A), W(P, "%", A), W(P, "^", A), W(P, "|", A)}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    const TokenStream tokens = lex_or_die(row.input);
    // The loop below indexes both lists with the same counter, so a length mismatch has to end the
    // test here. The printed tokens show what the lexer made instead.
    ASSERT_EQ(tokens.size(), row.tokens.size()) << platform::to_string(tokens);
    for (size_t i = 0; i < tokens.size(); ++i) {
      SCOPED_TRACE("token " + std::to_string(i));
      const Want& want = row.tokens[i];
      EXPECT_EQ(tokens[i].kind, want.kind);
      if (want.kind != TokenKind::Group) {
        EXPECT_EQ(tokens[i].text, want.text);
      }
      if (want.spacing) {
        EXPECT_EQ(tokens[i].spacing, *want.spacing);
      }
      if (want.raw) {
        EXPECT_EQ(tokens[i].raw, *want.raw);
      }
      if (want.delimiter) {
        EXPECT_EQ(tokens[i].delimiter, *want.delimiter);
      }
    }
  }
}

// The expectation is source text too and goes through the same lexer. In the `\r\n` row the
// carriage return is dropped with the line end while the tab stays, escaped. Two `///` lines in a
// row give two attributes, not one joined text.
TEST(LexerTest, DocCommentsBecomeDocAttributes) {
  struct DocRow {
    std::string input;
    std::string expected;
  };
  // The literal is `char::escape_debug` of the comment text, as rustc
  // delivers it: quotes, backslashes and single quotes escaped.
  const platform::Vec<DocRow> rows = {
      {"/// x", "#[doc = \" x\"]"},
      {"///say \"hi\" it's \\", "#[doc = \"say \\\"hi\\\" it\\'s \\\\\"]"},
      {"///\tTab\r\n", "#[doc = \"\\tTab\"]"},
      {"///", "#[doc = \"\"]"},
      {"//! inner", "#![doc = \" inner\"]"},
      {"/** block\n * two */", "#[doc = \" block\\n * two \"]"},
      {"/*! inner block */", "#![doc = \" inner block \"]"},
      {"/// a\n/// b\nstruct S;",
       "#[doc = \" a\"] #[doc = \" b\"] struct S;"},
  };
  for (const DocRow& row : rows) {
    SCOPED_TRACE(row.input);
    const TokenStream tokens = lex_or_die(row.input);
    EXPECT_TRUE(tokens_equal(tokens, row.expected));
    // The literal text itself, which `tokens_equal` also compares, is what
    // later shows up verbatim in generated doc attributes.
    const TokenStream expected = lex_or_die(row.expected);
    ASSERT_FALSE(tokens.empty());
    // An outer doc comment lexes to `#` and a bracket group, so the group is at index 1; an inner
    // one has `!` in between, which moves it to index 2.
    const platform::TokenTree& group = tokens[tokens[1].is_punct('!') ? 2 : 1];
    ASSERT_TRUE(group.is_group());
    // The group holds `doc`, `=` and the literal, hence the index 2 below.
    ASSERT_EQ(group.stream.size(), 3u);
    EXPECT_EQ(group.stream[2].text,
              expected[tokens[1].is_punct('!') ? 2 : 1].stream[2].text);
  }
}

// A written `#!` gives a Joint `#`, as the Forms table shows; the same pair made from a doc
// comment must be Alone.
TEST(LexerTest, InnerDocPunctuationIsAloneLikeRustc) {
  const TokenStream tokens = lex_or_die("//! x");
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[0].spacing, Spacing::Alone);
  EXPECT_TRUE(tokens[1].is_punct('!'));
  EXPECT_EQ(tokens[1].spacing, Spacing::Alone);
}

// Starts at id 7 to show that numbering follows the given first id. A group takes its id before
// its children: `a` is 7, the group 8, its four children 9 to 12, and the string 13.
TEST(LexerTest, SpansCountUpAndCoverTheirSource) {
  const std::string text = "a (b, 'c) \"s\"";
  platform::Result<platform::Lexed> lexed = platform::lex(text, 7);
  ASSERT_TRUE(lexed.ok());
  const platform::Lexed& out = *lexed;
  // Ranges are half-open byte offsets into the text. The group runs from 2 to 9, so its span
  // includes both parentheses.
  auto covered = [&](platform::Span span) {
    const platform::SourceRange r = out.spans.at(span.id);
    return text.substr(r.begin, r.end - r.begin);
  };
  ASSERT_EQ(out.tokens.size(), 3u);
  EXPECT_EQ(out.tokens[0].span.id, 7u);
  EXPECT_EQ(covered(out.tokens[0].span), "a");
  const platform::TokenTree& group = out.tokens[1];
  EXPECT_EQ(group.span.id, 8u);
  EXPECT_EQ(covered(group.span), "(b, 'c)");
  ASSERT_EQ(group.stream.size(), 4u);
  EXPECT_EQ(covered(group.stream[0].span), "b");
  EXPECT_EQ(covered(group.stream[1].span), ",");
  EXPECT_EQ(covered(group.stream[2].span), "'");
  EXPECT_EQ(covered(group.stream[3].span), "c");
  EXPECT_EQ(covered(out.tokens[2].span), "\"s\"");
  // Ids are distinct and dense from the first one; the table has one entry
  // per id.
  EXPECT_EQ(out.tokens[2].span.id, 13u);
  // The table is indexed by id itself, so it also has slots for ids 0 to 6 below the first one: 13
  // + 1 = 14.
  EXPECT_EQ(out.spans.size(), 14u);
}

// One comment becomes five tokens: `#`, the group, and the `doc`, `=` and literal inside it. They
// share the source range, which stops before the newline, yet each needs its own id.
TEST(LexerTest, DocCommentTokensAllCoverTheComment) {
  const std::string text = "x /// hi\ny";
  platform::Result<platform::Lexed> lexed = platform::lex(text);
  ASSERT_TRUE(lexed.ok());
  const TokenStream& tokens = lexed->tokens;
  ASSERT_EQ(tokens.size(), 4u);
  platform::Vec<platform::Span> spans = {tokens[1].span, tokens[2].span};
  for (const platform::TokenTree& t : tokens[2].stream) spans.push_back(t.span);
  for (size_t i = 0; i < spans.size(); ++i) {
    const platform::SourceRange r = lexed->spans.at(spans[i].id);
    EXPECT_EQ(text.substr(r.begin, r.end - r.begin), "/// hi");
    for (size_t j = 0; j < i; ++j) EXPECT_NE(spans[i].id, spans[j].id);
  }
}

TEST(LexerTest, Errors) {
  struct ErrorRow {
    std::string input;
    std::string message_start;
  };
  const platform::Vec<ErrorRow> rows = {
      {"(a", "this file contains an unclosed delimiter"},
      {"a)", "unexpected closing delimiter: `)`"},
      {"(a]", "mismatched closing delimiter: `]`"},
      {"{[}]", "mismatched closing delimiter: `}`"},
      {"\"abc", "unterminated double quote string"},
      {"\"abc\\\"", "unterminated double quote string"},
      {"r#\"abc\"", "unterminated raw string"},
      {"br##\"abc\"#", "unterminated raw string"},
      {"/* a /* b */", "unterminated block comment"},
      {"'", "unterminated character literal"},
      {"'\\n", "unterminated character literal"},
      {"b'x", "unterminated character literal"},
      {"a ` b", "unknown start of token"},
      {"\\", "unknown start of token"},
  };
  for (const ErrorRow& row : rows) {
    SCOPED_TRACE(row.input);
    platform::Result<platform::Lexed> lexed = platform::lex(row.input);
    ASSERT_FALSE(lexed.ok());
    EXPECT_TRUE(lexed.error().message.starts_with(row.message_start))
        << lexed.error().message;
    // Faulty source text is an ordinary error here; contrast lex_call_site below, where it aborts.
    EXPECT_FALSE(lexed.error().abort);
  }
}

TEST(LexerTest, NestingIsBoundedWithoutRecursion) {
  const auto nested = [](size_t depth) {
    return std::string(depth, '(') + std::string(depth, ')');
  };
  platform::Result<platform::Lexed> deepest =
      platform::lex(nested(platform::kMaxNesting));
  ASSERT_TRUE(deepest.ok());
  EXPECT_EQ(deepest->tokens.size(), 1u);

  platform::Result<platform::Lexed> one_more =
      platform::lex(nested(platform::kMaxNesting + 1));
  ASSERT_FALSE(one_more.ok());
  // Offsets count from zero, so byte 256 is the 257th opening parenthesis, the first one past the
  // limit.
  EXPECT_EQ(one_more.error().message,
            "nesting of delimiters is deeper than 256 levels (byte 256)");

  // Far beyond the limit the answer must be the same refusal, not an exhausted stack.
  platform::Result<platform::Lexed> huge = platform::lex(nested(10000));
  ASSERT_FALSE(huge.ok());
  EXPECT_TRUE(huge.error().message.starts_with(platform::kNestingMessage));
}

TEST(LexerTest, CallSiteLexingDropsSpansAndAbortsOnFaults) {
  platform::Result<TokenStream> tokens =
      platform::lex_call_site("pub fn f() -> [u8; 2] {}");
  ASSERT_TRUE(tokens.ok());
  // Walks the trees with a list of pending streams instead of recursion. The pointers refer into
  // `tokens`, which must stay unchanged until the loop ends.
  platform::Vec<const TokenStream*> pending = {&*tokens};
  size_t seen = 0;
  while (!pending.empty()) {
    const TokenStream* s = pending.back();
    pending.pop_back();
    for (const platform::TokenTree& t : *s) {
      ++seen;
      EXPECT_EQ(t.span, platform::call_site) << platform::to_string(t);
      if (t.is_group()) pending.push_back(&t.stream);
    }
  }
  // Eight trees at the top level (`pub`, `fn`, `f`, `()`, `-`, `>`, `[…]`, `{}`) plus `u8`, `;`
  // and `2` in the brackets. The count proves that the walk reached the nested ones.
  EXPECT_EQ(seen, 11u);

  platform::Result<TokenStream> bad = platform::lex_call_site("f(");
  ASSERT_FALSE(bad.ok());
  EXPECT_TRUE(bad.error().abort);
}

// The text itself is valid, so the failure comes from the first id alone, and unlike a fault in
// the text it aborts.
TEST(LexerTest, SpanIdZeroIsReservedForTheCallSite) {
  platform::Result<platform::Lexed> lexed = platform::lex("a", 0);
  ASSERT_FALSE(lexed.ok());
  EXPECT_TRUE(lexed.error().abort);
}

}  // namespace

namespace {

// The keyword lookup by first character: words sharing a first character
// with several keywords, words that only begin like one, case and weakness.
TEST(LexerTest, KeywordLookup) {
  // `union` is the weak case: the lookup finds it, but is_keyword says no. `selfish` and `unions`
  // extend a keyword and `s` only begins one, so none of them may match.
  const struct {
    const char* word;
    bool found;
    bool keyword;  // is_keyword: found and not weak
    bool operand;
  } rows[] = {
      {"as", true, true, false},       {"self", true, true, true},
      {"Self", true, true, true},      {"static", true, true, false},
      {"struct", true, true, false},   {"super", true, true, true},
      {"unsafe", true, true, false},   {"unsized", true, true, true},
      {"gen", true, true, true},       {"yield", true, true, false},
      {"union", true, false, false},   {"selfish", false, false, false},
      {"s", false, false, false},      {"SELF", false, false, false},
      {"u8", false, false, false},     {"unions", false, false, false},
      {"_", false, false, false},      {"", false, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.word);
    const platform::Keyword* keyword = platform::find_keyword(row.word);
    ASSERT_EQ(keyword != nullptr, row.found);
    EXPECT_EQ(platform::is_keyword(row.word), row.keyword);
    if (keyword != nullptr) {
      // Catches a lookup that stops at another keyword with the same first letter, such as
      // `static` for `struct`.
      EXPECT_EQ(keyword->word, row.word);
      EXPECT_EQ(keyword->operand, row.operand);
    }
  }
}

}  // namespace
