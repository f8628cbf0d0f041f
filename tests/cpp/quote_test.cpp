#include <gtest/gtest.h>

#include <string>

#include "platform/error.h"
#include "platform/lexer.h"
#include "platform/quote.h"
#include "platform/vec.h"
#include "platform/wire.h"
#include "test_support.h"

namespace {

using platform::TokenWriter;
using platform::Delimiter;
using platform::Spacing;
using platform::TokenStream;
using platform::TokenTree;
using testing_support::lex_or_die;
using testing_support::tokens_equal;

// Lexes `text` with span ids counting up from `first_id`, so a token can be traced to its source
// by id. Texts used together need ranges that do not overlap: `Option<Mode>` from 50 takes four
// ids, well clear of a name at 40. A text that does not lex fails the test and gives an empty
// stream.
TokenStream user_tokens(std::string_view text, uint32_t first_id) {
  platform::Result<platform::Lexed> lexed = platform::lex(text, first_id);
  EXPECT_TRUE(lexed.ok());
  return lexed.ok() ? std::move(lexed->tokens) : TokenStream{};
}

TEST(QuoteTest, SubstitutesInsideGroupsAndKeepsBoundSpans) {
  const TokenStream name = user_tokens("field", 40);
  const TokenStream ty = user_tokens("Option<Mode>", 50);
  platform::Result<TokenStream> out = platform::quote(
      "pub const fn $name(&self) -> $ty { [$name, $name] }",
      {{"name", name}, {"ty", ty}});
  ASSERT_TRUE(out.ok()) << out.error().message;
  EXPECT_TRUE(tokens_equal(
      *out, "pub const fn field(&self) -> Option<Mode> { [field, field] }"));

  // Template tokens carry the call site; the bound ones keep theirs, also
  // deep inside groups.
  const TokenStream& t = *out;
  EXPECT_EQ(t[0].span, platform::call_site);
  EXPECT_EQ(t[3].span.id, 40u);
  EXPECT_EQ(t[4].span, platform::call_site);
  // The parameter list is one tree at index 4 and the arrow is two puncts at 5 and 6, which puts
  // `Option` at 7.
  EXPECT_EQ(t[7].span.id, 50u);
  const TokenTree& brackets = t.back().stream.at(0);
  ASSERT_TRUE(brackets.is_group());
  EXPECT_EQ(brackets.span, platform::call_site);
  // The same binding is used three times, and each use has id 40: a binding is copied in, not used
  // up.
  EXPECT_EQ(brackets.stream.at(0).span.id, 40u);
  EXPECT_EQ(brackets.stream.at(2).span.id, 40u);
}

// A template read once expands again and again, each time with the
// bindings of that call; a stream bound as an rvalue is moved in where its
// hole is the only one of that name, and copied into each of several.
TEST(QuoteTest, PreparedTemplateExpandsEachCall) {
  static const platform::Template kGetter("fn $name(&self) -> $ty { [$name, $body] }");
  for (const char* name : {"first", "second"}) {
    TokenStream body = user_tokens("self.raw", 70);
    TokenStream ty = user_tokens("u8", 60);
    const TokenTree* body_tree = &body.front();
    platform::Result<TokenStream> out = platform::quote(
        kGetter, {{"name", lex_or_die(name)}, {"ty", std::move(ty)}, {"body", body}});
    ASSERT_TRUE(out.ok()) << out.error().message;
    EXPECT_TRUE(tokens_equal(
        *out, "fn " + std::string(name) + "(&self) -> u8 { [" + name + ", self.raw] }"));
    // `ty` was moved from, `body` (an lvalue) copied.
    EXPECT_TRUE(ty.empty() || ty.front().text.empty());
    ASSERT_EQ(body.size(), 3u);
    EXPECT_EQ(&body.front(), body_tree);
    EXPECT_EQ(body.front().text, "self");
    const TokenStream trees = platform::materialize(*out);
    EXPECT_EQ(trees.at(5).span.id, 60u);
    EXPECT_EQ(trees.back().stream.at(0).stream.at(2).span.id, 70u);
  }
  // The same text quoted directly gives the same trees.
  platform::Result<TokenStream> direct = platform::quote(
      "fn $name(&self) -> $ty { [$name, $body] }",
      {{"name", lex_or_die("n")}, {"ty", lex_or_die("u8")}, {"body", lex_or_die("b")}});
  platform::Result<TokenStream> prepared = platform::quote(
      kGetter, {{"name", lex_or_die("n")}, {"ty", lex_or_die("u8")}, {"body", lex_or_die("b")}});
  ASSERT_TRUE(direct.ok() && prepared.ok());
  EXPECT_TRUE(tokens_equal(*prepared, platform::to_string(*direct)));
  // A moved stream whose name has two holes fills both in full.
  TokenStream twice = lex_or_die("x + y");
  platform::Result<TokenStream> both =
      platform::quote("($a) ($a)", {{"a", std::move(twice)}});
  ASSERT_TRUE(both.ok());
  EXPECT_TRUE(tokens_equal(*both, "(x + y) (x + y)"));
  // A faulty template aborts at every use, appending nothing.
  static const platform::Template kBroken("fn f( {");
  for (int i = 0; i < 2; ++i) {
    TokenWriter writer;
    writer.ident("kept").quote(kBroken);
    platform::Result<TokenStream> taken = writer.take();
    ASSERT_FALSE(taken.ok());
    EXPECT_TRUE(taken.error().abort);
  }
}

// A prepared template gives one text tree per stretch without holes, its
// text as the answer encoder prints those trees; one token on its own
// stays that token, and a template read for one call makes no text.
TEST(QuoteTest, PreparedStretchesBecomeTextTrees) {
  const platform::Template getter("pub fn $name(&self) -> u8 { self.0 }");
  platform::Result<TokenStream> out =
      platform::quote(getter, {{"name", user_tokens("field", 8)}});
  ASSERT_TRUE(out.ok()) << out.error().message;
  ASSERT_EQ(out->size(), 3u);
  EXPECT_TRUE((*out)[0].is_text());
  EXPECT_EQ((*out)[0].text, "pub fn");
  EXPECT_EQ((*out)[1].span.id, 8u);
  EXPECT_TRUE((*out)[2].is_text());
  EXPECT_EQ((*out)[2].text, "(&self)->u8{self.0}");
  EXPECT_TRUE(tokens_equal(*out, "pub fn field(&self) -> u8 { self.0 }"));

  // Stretches end at holes and at groups that hold one, inside which
  // they are prepared too; a lone token stays what it is.
  const platform::Template call("f($x, 1 + 2) + $x::y");
  out = platform::quote(call, {{"x", user_tokens("v", 3)}});
  ASSERT_TRUE(out.ok()) << out.error().message;
  ASSERT_EQ(out->size(), 5u);
  EXPECT_TRUE((*out)[0].is_ident("f"));
  const TokenTree& args = (*out)[1];
  ASSERT_TRUE(args.is_group());
  ASSERT_EQ(args.stream.size(), 2u);
  EXPECT_EQ(args.stream[0].span.id, 3u);
  EXPECT_TRUE(args.stream[1].is_text());
  EXPECT_EQ(args.stream[1].text, ",1 +2");
  EXPECT_TRUE((*out)[2].is_punct('+'));
  EXPECT_TRUE((*out)[4].is_text());
  EXPECT_EQ((*out)[4].text, "::y");
  // A hole ends the operator before it, also inside a text tree's text.
  const platform::Template path("::core::$x");
  out = platform::quote(path, {{"x", user_tokens("v", 3)}});
  ASSERT_TRUE(out.ok()) << out.error().message;
  const TokenStream trees = platform::materialize(*out);
  ASSERT_EQ(trees.size(), 6u);
  EXPECT_EQ(trees[3].spacing, Spacing::Joint);
  EXPECT_EQ(trees[4].spacing, Spacing::Alone);

  platform::Result<TokenStream> once =
      platform::quote("pub fn $name(&self) -> u8 { self.0 }", {{"name", user_tokens("f", 1)}});
  ASSERT_TRUE(once.ok()) << once.error().message;
  EXPECT_FALSE(platform::has_text(*once));
  EXPECT_EQ(platform::to_string(*once), platform::to_string(*out = *platform::quote(
                                            getter, {{"name", user_tokens("f", 1)}})));
}

// A text hole takes call-site text into the text of its stretch, with the
// space the encoder puts between the value's edge and the piece next to it
// exactly where that edge needs one: the same template spaces a word, a
// number and a group differently.
TEST(QuoteTest, TextHolesSpaceEachEdgeAsTheEncoder) {
  const platform::Template sign("(`v` +b)");
  const platform::Template dot("x=`v`.f()");
  const platform::Template cast("(`v` as u8)");
  const platform::Template hash("#`v`");
  const platform::Template shift("((self.0>>`start`)&`one`)");
  const platform::Snippet call{.text = "f()", .first = platform::Edge::Word,
                               .last = platform::Edge::Group};
  const platform::Snippet paren{.text = "(a)", .first = platform::Edge::Group,
                                .last = platform::Edge::Group};
  struct Case {
    const platform::Template* tmpl;
    platform::Binding value;
    std::string_view text;
  };
  const Case cases[] = {
      {&sign, {"v", platform::Word{"a"}}, "(a+b)"},
      {&sign, {"v", platform::Usize{0}}, "(0usize +b)"},
      {&sign, {"v", call}, "(f()+b)"},
      {&dot, {"v", platform::Word{"self"}}, "x=self.f()"},
      {&dot, {"v", platform::Number{"1u8"}}, "x=1u8 .f()"},
      {&dot, {"v", paren}, "x=(a).f()"},
      {&cast, {"v", platform::Word{"x"}}, "(x as u8)"},
      {&cast, {"v", platform::Number{"0x1F"}}, "(0x1F as u8)"},
      {&cast, {"v", call}, "(f()as u8)"},
      {&hash, {"v", platform::Word{"x"}}, "#x"},
      {&hash, {"v", platform::Number{"1"}}, "# 1"},
      {&hash, {"v", paren}, "#(a)"},
  };
  for (const Case& c : cases) {
    TokenStream trees;
    platform::Status status = c.tmpl->expand_into({c.value}, trees);
    ASSERT_TRUE(status.ok()) << status.error().message;
    ASSERT_EQ(trees.size(), 1u) << c.text;
    ASSERT_TRUE(trees[0].is_text()) << c.text;
    EXPECT_EQ(trees[0].text, c.text);
    // Exactly what the encoder prints for the trees the text lexes to.
    platform::Result<TokenStream> lexed = platform::lex_call_site(trees[0].text);
    ASSERT_TRUE(lexed.ok()) << lexed.error().message;
    EXPECT_EQ(platform::wire::call_site_text(*lexed),
              platform::Optional<std::string>(std::string(c.text)));
  }

  // Values of both kinds in one stretch, inside groups.
  platform::Result<TokenStream> both =
      platform::quote(shift, {{"start", platform::Usize{18446744073709551615u}},
                              {"one", platform::Number{"1u16"}}});
  ASSERT_TRUE(both.ok()) << both.error().message;
  ASSERT_EQ(both->size(), 1u);
  EXPECT_EQ((*both)[0].text, "((self.0>>18446744073709551615usize)&1u16)");
}

// Text holes and tree holes in one template: the text holes are in the
// text trees, the tree holes' tokens keep their spans between them; a
// snippet is the text of an all-text template with its edges, ready to be
// the value of another text hole.
TEST(QuoteTest, TextHolesBesideTreeHolesAndSnippets) {
  const platform::Template getter("pub fn $name(&self)->`ty`{(self.0>>`at`)as `ty`}");
  platform::Result<TokenStream> out = platform::quote(
      getter, {{"name", user_tokens("field", 4)},
               {"ty", platform::Word{"u8"}},
               {"at", platform::Usize{3}}});
  ASSERT_TRUE(out.ok()) << out.error().message;
  ASSERT_EQ(out->size(), 3u);
  EXPECT_EQ((*out)[0].text, "pub fn");
  EXPECT_EQ((*out)[1].span.id, 4u);
  EXPECT_EQ((*out)[2].text, "(&self)->u8{(self.0>>3usize)as u8}");

  const platform::Template position("`start` +index*`stride`");
  platform::Result<platform::Snippet> at =
      position.text({{"start", platform::Usize{2}}, {"stride", platform::Usize{4}}});
  ASSERT_TRUE(at.ok()) << at.error().message;
  EXPECT_EQ(at->text, "2usize +index*4usize");
  EXPECT_EQ(at->first, platform::Edge::Number);
  EXPECT_EQ(at->last, platform::Edge::Number);
  const platform::Template grouped("(`x`)");
  platform::Result<platform::Snippet> in_group = grouped.text({{"x", *at}});
  ASSERT_TRUE(in_group.ok()) << in_group.error().message;
  EXPECT_EQ(in_group->text, "(2usize +index*4usize)");
  EXPECT_EQ(in_group->first, platform::Edge::Group);
  EXPECT_EQ(in_group->last, platform::Edge::Group);

  // A template read for one call prepares its text holes' stretches too.
  platform::Result<TokenStream> once =
      platform::quote("[`t`; $n]", {{"t", platform::Word{"u8"}}, {"n", user_tokens("3", 1)}});
  ASSERT_TRUE(once.ok()) << once.error().message;
  EXPECT_TRUE(tokens_equal(platform::materialize(*once), "[u8; 3]"));
}

// Each misuse of a text hole is a fault of the library, which aborts.
TEST(QuoteTest, TextHoleMisusesAbort) {
  const TokenStream tokens = lex_or_die("x");
  const platform::Template text_hole("(`v`)");
  const platform::Template tree_hole("($v)");
  struct Case {
    const char* what;
    platform::Status status;
  };
  TokenStream out;
  const Case cases[] = {
      {"unknown name", text_hole.expand_into({{"w", platform::Word{"x"}}}, out)},
      {"trees for a text hole", text_hole.expand_into({{"v", tokens}}, out)},
      {"text for a tree hole", tree_hole.expand_into({{"v", platform::Word{"x"}}}, out)},
      {"number for a tree hole", tree_hole.expand_into({{"v", platform::Usize{1}}}, out)},
      {"no text", text_hole.expand_into({{"v", platform::Word{""}}}, out)},
      {"two text holes together",
       platform::Template("(`a``b`)").expand_into(
           {{"a", platform::Word{"x"}}, {"b", platform::Word{"y"}}}, out)},
      {"text hole in a lexed template",
       platform::Template("f(\"s\", `v`)").expand_into({{"v", platform::Word{"x"}}}, out)},
      {"unclosed text hole",
       platform::Template("(`v)").expand_into({{"v", platform::Word{"x"}}}, out)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.status.ok());
    EXPECT_TRUE(c.status.error().abort);
  }
  EXPECT_TRUE(out.empty());
  platform::Result<platform::Snippet> punct = platform::Template("-`v`").text(
      {{"v", platform::Word{"x"}}});
  ASSERT_FALSE(punct.ok());
  EXPECT_TRUE(punct.error().abort);
  platform::Result<platform::Snippet> trees = tree_hole.text({{"v", tokens}});
  ASSERT_FALSE(trees.ok());
  EXPECT_TRUE(trees.error().abort);
  EXPECT_NE(text_hole.expand_into({{"w", platform::Word{"x"}}}, out).error().message.find("`v`"),
            std::string::npos);
}

// `"…"_tmpl` reads each distinct text once: every use of the same text is
// the same template, whichever reader it takes.
TEST(QuoteTest, TemplateLiteralsAreReadOnce) {
  using namespace platform::literals;
  const platform::Template* first = nullptr;
  for (int i = 0; i < 3; ++i) {
    const platform::Template& doc = "#[doc = \"x\"] pub fn $name() {}"_tmpl;
    if (first == nullptr) first = &doc;
    EXPECT_EQ(&doc, first);
    platform::Result<TokenStream> out =
        platform::quote(doc, {{"name", lex_or_die("f" + std::to_string(i))}});
    ASSERT_TRUE(out.ok()) << out.error().message;
    EXPECT_TRUE(tokens_equal(*out, "#[doc = \"x\"] pub fn f" + std::to_string(i) + "() {}"));
  }
  EXPECT_NE(static_cast<const void*>(&"a $x"_tmpl), static_cast<const void*>(&"b $x"_tmpl));
}

TEST(QuoteTest, EmptyBindingEmitsNothing) {
  platform::Result<TokenStream> out =
      platform::quote("$vis struct S;", {{"vis", TokenStream{}}});
  ASSERT_TRUE(out.ok());
  EXPECT_TRUE(tokens_equal(*out, "struct S;"));
}

TEST(QuoteTest, MultiCharacterOperatorsAreJointSequences) {
  platform::Result<TokenStream> out = platform::quote("::core::x -> ..=");
  ASSERT_TRUE(out.ok());
  const platform::Vec<std::pair<char, Spacing>> want = {
      {':', Spacing::Joint}, {':', Spacing::Alone}, {':', Spacing::Joint},
      {':', Spacing::Alone}, {'-', Spacing::Joint}, {'>', Spacing::Alone},
      {'.', Spacing::Joint}, {'.', Spacing::Joint}, {'=', Spacing::Alone},
  };
  platform::Vec<std::pair<char, Spacing>> got;
  for (const TokenTree& t : *out) {
    if (t.is_punct()) got.emplace_back(t.punct_char(), t.spacing);
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ(platform::to_string(*out), "::core::x -> ..=");
}

// A hole ends the operator before it: its last punctuation is alone, on
// either reading of the template, whatever the bound stream starts with.
TEST(QuoteTest, PunctuationBeforeAHoleIsAlone) {
  const TokenStream ty = lex_or_die("u8");
  const TokenStream path = lex_or_die("::x");
  struct Case {
    const char* tmpl;
    platform::Vec<std::pair<char, Spacing>> want;
  };
  const platform::Vec<Case> cases = {
      {"::$ty", {{':', Spacing::Joint}, {':', Spacing::Alone}}},
      {"x -$ty", {{'-', Spacing::Alone}}},
      {"a ::$path", {{':', Spacing::Joint}, {':', Spacing::Alone}, {':', Spacing::Joint},
                     {':', Spacing::Alone}}},
      // through the lexer (a string literal), the same
      {"\"s\" ::$ty", {{':', Spacing::Joint}, {':', Spacing::Alone}}},
      {"{ ..=$ty }", {{'.', Spacing::Joint}, {'.', Spacing::Joint}, {'=', Spacing::Alone}}},
  };
  for (const Case& c : cases) {
    platform::Result<TokenStream> out =
        platform::quote(c.tmpl, {{"ty", ty}, {"path", path}});
    ASSERT_TRUE(out.ok()) << c.tmpl;
    platform::Vec<std::pair<char, Spacing>> got;
    platform::Vec<const TokenStream*> streams = {&*out};
    while (!streams.empty()) {
      const TokenStream* stream = streams.back();
      streams.pop_back();
      for (const TokenTree& t : *stream) {
        if (t.is_punct()) got.emplace_back(t.punct_char(), t.spacing);
        if (t.is_group()) streams.push_back(&t.stream);
      }
    }
    EXPECT_EQ(got, c.want) << c.tmpl;
  }
  // Printed, `::u8` is one path again.
  EXPECT_EQ(platform::to_string(*platform::quote("::core::$ty", {{"ty", ty}})),
            "::core::u8");
}

TEST(QuoteTest, FaultsOfTheLibraryAbort) {
  platform::Result<TokenStream> unknown =
      platform::quote("fn $nope() {}", {{"name", lex_or_die("x")}});
  ASSERT_FALSE(unknown.ok());
  // `abort` tells a broken template from a mistake in the user's input, which would be reported as
  // an ordinary compile error.
  EXPECT_TRUE(unknown.error().abort);
  EXPECT_NE(unknown.error().message.find("$nope"), std::string::npos);

  // Nothing is bound here and the placeholder sits two groups deep, so the fault has to travel out
  // of the nested groups.
  platform::Result<TokenStream> nested_unknown = platform::quote("{ ($x) }");
  ASSERT_FALSE(nested_unknown.ok());
  EXPECT_TRUE(nested_unknown.error().abort);

  platform::Result<TokenStream> malformed = platform::quote("fn f( {");
  ASSERT_FALSE(malformed.ok());
  EXPECT_TRUE(malformed.error().abort);
}

// Kind, text, raw flag, spacing and delimiter, recursively; the lexer's
// reading of a template is what the builder must give.
bool same_shape(const TokenStream& a, const TokenStream& b) {
  // Checked first, so that `b[i]` below stays in range.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const TokenTree& x = a[i];
    const TokenTree& y = b[i];
    // Spans are compared too, which works only if both streams carry the same ones, as two
    // call-site readings do.
    if (x.kind != y.kind || x.text != y.text || x.raw != y.raw || x.span != y.span) return false;
    // Spacing has a meaning for puncts only, so it is not compared for other kinds.
    if (x.is_punct() && x.spacing != y.spacing) return false;
    if (x.is_group() && (x.delimiter != y.delimiter || !same_shape(x.stream, y.stream))) return false;
  }
  return true;
}

// Templates in plain text are read without the lexer, the rest with it;
// either way the trees are exactly the lexer's, spacing included.
TEST(QuoteTest, TemplatesReadAsTheLexerReadsThem) {
  const char* templates[] = {
      // the plain forms
      "pub const fn f(&self) -> Self { Self { raw_value: (self.raw_value >> 3usize) & 7u32 } }",
      "a::b<C>::d ..= e .. f ... ; x <<= y >>= z != w -= v |= ! - * & && || #[x] #![y] @ ~ ^ % ?",
      "1_000 0 9u8 x1 _y __ [[()]] {[]} a/b a/ /b",
      "a $ ; $$ ; $",  // a `$` before no name stays punctuation
      "self.0. with_x(value) 1. +2.\n3 4.",  // a float with nothing after its point
      // what takes the lexer
      "\"s\" b\"b\" b'c' 'c' '\\n' r\"raw\" r#\"raw\"# c\"c\" br\"x\" cr#\"y\"#",
      "impl<'a> X<'a> for &'a T {} r#type r#match 'r#a",
      "1.5 0. 1e3 2E-4 0x1F 0o7 0b1_0u8 1.max 1..2",
      "a // line\n b /* block /* nested */ */ c /// doc\n d //! inner\n e",
      "a//b\n c+/* x */d",
      "\xc3\xa9t\xc3\xa9 x\xc3\xa9",
  };
  for (const char* tmpl : templates) {
    platform::Result<TokenStream> quoted = platform::quote(tmpl);
    platform::Result<TokenStream> lexed = platform::lex_call_site(tmpl);
    ASSERT_TRUE(quoted.ok()) << tmpl << ": " << quoted.error().message;
    ASSERT_TRUE(lexed.ok()) << tmpl;
    EXPECT_TRUE(same_shape(*quoted, *lexed)) << tmpl << "\nquoted: " << platform::to_string(*quoted);
  }
  const TokenStream one = lex_or_die("1");
  platform::Result<TokenStream> spliced = platform::quote("(x -$one) ($one)", {{"one", one}});
  ASSERT_TRUE(spliced.ok());
  ASSERT_EQ(spliced->at(0).stream.size(), 3u);
  EXPECT_EQ(spliced->at(1).stream.size(), 1u);
  // Malformed templates abort the same way on either reading.
  for (const char* bad : {"(a]", "a)", "{ $r#x }", "\"open", "$x (", "`"}) {
    platform::Result<TokenStream> out = platform::quote(bad, {{"x", one}});
    ASSERT_FALSE(out.ok()) << bad;
    EXPECT_TRUE(out.error().abort) << bad;
  }
}

TEST(QuoteTest, ValueLiterals) {
  const TokenStream five = platform::usize_literal(5);
  ASSERT_EQ(five.size(), 1u);
  EXPECT_TRUE(five[0].is_literal());
  EXPECT_EQ(five[0].text, "5usize");
  // 2^64 - 1, the largest 64-bit value, must not wrap or turn negative.
  EXPECT_EQ(platform::usize_literal(18446744073709551615u)[0].text,
            "18446744073709551615usize");

  // Double quotes and the line break are escaped, while `'` needs no escape inside a string
  // literal.
  EXPECT_EQ(platform::string_literal("say \"hi\"\n it's")[0].text,
            "\"say \\\"hi\\\"\\n it's\"");

  const TokenStream raw = platform::ident_tokens("r#type");
  ASSERT_EQ(raw.size(), 1u);
  EXPECT_TRUE(raw[0].raw);
  EXPECT_EQ(raw[0].text, "type");
}

TEST(QuoteTest, RawStringLiteralsFenceTheirContent) {
  struct Row {
    std::string text;
    std::string literal;
  };
  const platform::Vec<Row> rows = {
      {" Plain docs", "r\" Plain docs\""},
      {"has \"quotes\"", "r#\"has \"quotes\"\"#"},
      {"tricky \"# end", "r##\"tricky \"# end\"##"},
      {"a\\b", "r\"a\\b\""},
  };
  for (const Row& row : rows) {
    const TokenStream lit = platform::raw_string_literal(row.text);
    ASSERT_EQ(lit.size(), 1u);
    EXPECT_EQ(lit[0].text, row.literal);
    // The fence holds: the literal lexes back as one token with the text.
    const TokenStream relexed = lex_or_die(lit[0].text);
    ASSERT_EQ(relexed.size(), 1u) << lit[0].text;
    EXPECT_EQ(testing_support::unescape_string_literal(relexed[0].text),
              row.text);
  }
}

TEST(QuoteTest, WriterPieces) {
  TokenWriter b;
  b.ident("r#match")
      .punct("::")
      .ident("x", platform::Span{9})
      .group(Delimiter::Parenthesis, platform::usize_literal(3))
      .punct(";")
      .string("s")
      .literal("0x0")
      .usize(7)
      .append(lex_or_die("a b"))
      .append(platform::make_ident("c"))
      .quote("-> $t", {{"t", lex_or_die("u8")}});
  platform::Result<TokenStream> out = b.take();
  ASSERT_TRUE(out.ok());
  EXPECT_TRUE(tokens_equal(*out, "r#match::x(3usize); \"s\" 0x0 7usize a b c -> u8"));
  EXPECT_EQ((*out)[1].spacing, Spacing::Joint);
  EXPECT_EQ((*out)[2].spacing, Spacing::Alone);
  EXPECT_EQ((*out)[3].span.id, 9u);
}

TEST(QuoteTest, WriterJoin) {
  const platform::Vec<TokenStream> items = {lex_or_die("A"), lex_or_die("B = 1"),
                                          lex_or_die("C")};
  TokenWriter commas;
  commas.join(items, ",");
  platform::Result<TokenStream> listed = commas.take();
  ASSERT_TRUE(listed.ok());
  EXPECT_TRUE(tokens_equal(*listed, "A, B = 1, C"));

  TokenWriter plain;
  plain.join(items, "");
  EXPECT_TRUE(tokens_equal(*plain.take(), "A B = 1 C"));

  TokenWriter empty;
  empty.join({}, ",");
  EXPECT_TRUE(empty.empty());
}

TEST(QuoteTest, WriterKeepsTheFirstFault) {
  TokenWriter b;
  b.ident("a").quote("$first").quote("$second").ident("b");
  platform::Result<TokenStream> out = b.take();
  ASSERT_FALSE(out.ok());
  EXPECT_TRUE(out.error().abort);
  EXPECT_NE(out.error().message.find("$first"), std::string::npos);
}

TEST(QuoteTest, CompileErrorShape) {
  const platform::Error error = platform::error_range(
      platform::Span{3}, platform::Span{8}, "bitfield!: bad \"x\"\nnext");
  const TokenStream tokens = platform::to_compile_error(error);
  EXPECT_TRUE(tokens_equal(
      tokens, "::core::compile_error! { \"bitfield!: bad \\\"x\\\"\\nnext\" }"));
  ASSERT_EQ(tokens.size(), 8u);
  const platform::Vec<Spacing> spacing = {Spacing::Joint, Spacing::Alone,
                                        Spacing::Joint, Spacing::Alone};
  EXPECT_EQ(tokens[0].spacing, spacing[0]);
  EXPECT_EQ(tokens[1].spacing, spacing[1]);
  EXPECT_EQ(tokens[3].spacing, spacing[2]);
  EXPECT_EQ(tokens[4].spacing, spacing[3]);
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(tokens[i].span.id, 3u) << i;
  EXPECT_EQ(tokens[7].delimiter, Delimiter::Brace);
  EXPECT_EQ(tokens[7].span.id, 8u);
  EXPECT_EQ(tokens[7].stream.at(0).span.id, 8u);
}

// The helpers other tests rely on: an error over user tokens is found in
// the output and reports the source text it underlines.
TEST(QuoteTest, CompileErrorsAreFoundWithTheirSource) {
  const testing_support::SourceText source =
      testing_support::make_source("u32, default = 5", "struct S { a: u8 }");
  // The argument and item spans share one table.
  EXPECT_EQ(source.covered(platform::first_span(source.args)), "u32");
  const TokenTree& body = source.item.at(2);
  ASSERT_TRUE(body.is_group());
  EXPECT_EQ(source.covered(body.stream.at(0).span, body.stream.at(2).span),
            "a: u8");
  EXPECT_EQ(source.covered(source.item.at(0).span, body.span),
            "struct S { a: u8 }");
  EXPECT_EQ(source.covered(platform::call_site), "<call_site>");
  EXPECT_EQ(source.covered(source.args.at(0).span, body.span),
            "<spans of different texts>");

  TokenStream output = lex_or_die("struct Kept;");
  platform::append(output,
                   platform::to_compile_error(platform::error_spanned(
                       body.stream, "bitfield!: it's \"wrong\"")));
  const platform::Optional<testing_support::FoundError> found =
      testing_support::find_compile_error(output, source);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->message, "bitfield!: it's \"wrong\"");
  EXPECT_EQ(found->covered, "a: u8");

  EXPECT_FALSE(testing_support::find_compile_error(lex_or_die("a b c"), source)
                   .has_value());
}

TEST(QuoteTest, TokensEqualExplainsTheFirstDifference) {
  const TokenStream actual = lex_or_die("fn f(a: u8) {}");
  EXPECT_TRUE(tokens_equal(actual, "fn f ( a : u8 ) { }"));
  const ::testing::AssertionResult differs =
      tokens_equal(actual, "fn f(a: u16) {}");
  ASSERT_FALSE(differs);
  const std::string message = differs.message();
  // The path leads through the trees by index: tree 2 of `fn f (..) {}` is the parameter list, and
  // tree 2 inside it is the type.
  EXPECT_NE(message.find("[2][2]"), std::string::npos) << message;
  EXPECT_NE(message.find("`u8`"), std::string::npos) << message;
  EXPECT_NE(message.find("`u16`"), std::string::npos) << message;
  // Extra tokens at the end, a missing raw flag and another delimiter each count as a difference,
  // even where the texts agree.
  EXPECT_FALSE(tokens_equal(actual, "fn f(a: u8) {} extra"));
  EXPECT_FALSE(tokens_equal(lex_or_die("r#x"), "x"));
  EXPECT_FALSE(tokens_equal(lex_or_die("(x)"), "[x]"));
}

}  // namespace
