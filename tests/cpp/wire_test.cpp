// The bridge's byte format and the C ABI around it.
#include "platform/wire.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/lexer.h"
#include "platform/token_tree.h"

#include "ffi.h"

namespace {

using platform::Delimiter;
using platform::Span;
using platform::Spacing;
using platform::TokenKind;
using platform::TokenStream;
using platform::TokenTree;

// Field-by-field equality, spans included (printing would lose them).
bool same(const TokenStream& a, const TokenStream& b);
bool same(const TokenTree& a, const TokenTree& b) {
  return a.kind == b.kind && a.span == b.span && a.text == b.text &&
         a.raw == b.raw &&
         (a.kind != TokenKind::Punct || a.spacing == b.spacing) &&
         (a.kind != TokenKind::Group ||
          (a.delimiter == b.delimiter && same(a.stream, b.stream)));
}
bool same(const TokenStream& a, const TokenStream& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!same(a[i], b[i])) return false;
  }
  return true;
}

// `pub struct r#type { x: [u8; -1], y: 'a', #() }` with a span per token.
TokenStream sample() {
  uint32_t id = 1;
  auto next = [&id] { return Span{id++}; };
  TokenStream inner;
  inner.push_back(platform::make_ident("x", next()));
  inner.push_back(platform::make_punct(':', Spacing::Alone, next()));
  TokenStream array;
  array.push_back(platform::make_ident("u8", next()));
  array.push_back(platform::make_punct(';', Spacing::Alone, next()));
  array.push_back(platform::make_literal("-1", next()));
  inner.push_back(platform::make_group(Delimiter::Bracket, array, next()));
  inner.push_back(platform::make_punct(',', Spacing::Alone, next()));
  inner.push_back(platform::make_ident("y", next()));
  inner.push_back(platform::make_punct(':', Spacing::Joint, next()));
  inner.push_back(platform::make_literal("'a'", next()));
  inner.push_back(platform::make_punct('#', Spacing::Alone, next()));
  inner.push_back(platform::make_group(Delimiter::Parenthesis, {}, next()));
  inner.push_back(platform::make_group(Delimiter::None, {platform::make_literal("\"\xc3\xa9\"", next())}, next()));
  TokenStream out;
  out.push_back(platform::make_ident("pub", next()));
  out.push_back(platform::make_ident("struct", next()));
  TokenTree name = platform::make_ident("type", next());
  name.raw = true;
  out.push_back(name);
  out.push_back(platform::make_group(Delimiter::Brace, inner, Span{0}));
  return out;
}

platform::Result<TokenStream> decode(const std::vector<uint8_t>& bytes) {
  return platform::wire::decode(bytes.data(), bytes.size());
}

// `depth` parentheses nested in one another; group k (1-based, outermost
// first) has span id k.
TokenStream nested(uint32_t depth) {
  TokenStream stream;
  for (uint32_t k = depth; k >= 1; --k) {
    TokenStream outer;
    outer.push_back(platform::make_group(Delimiter::Parenthesis, std::move(stream), Span{k}));
    stream = std::move(outer);
  }
  return stream;
}

TEST(WireTest, RoundTripKeepsEveryField) {
  TokenStream tokens = sample();
  auto decoded = decode(platform::wire::encode_stream(tokens));
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  EXPECT_TRUE(same(*decoded, tokens));
  EXPECT_EQ(platform::to_string(*decoded), platform::to_string(tokens));
}

TEST(WireTest, EmptyStream) {
  auto decoded = decode({0, 0, 0, 0});
  ASSERT_TRUE(decoded.ok());
  EXPECT_TRUE(decoded->empty());
}

TEST(WireTest, EveryTruncationIsAnAbortNotACrash) {
  std::vector<uint8_t> bytes = platform::wire::encode_stream(sample());
  for (size_t len = 0; len < bytes.size(); ++len) {
    auto decoded = platform::wire::decode(bytes.data(), len);
    ASSERT_FALSE(decoded.ok()) << "prefix of " << len << " bytes";
    EXPECT_TRUE(decoded.error().abort);
    EXPECT_EQ(decoded.error().message.rfind("bitweave internal error: malformed token stream", 0), 0u)
        << decoded.error().message;
  }
  bytes.push_back(0);
  auto trailing = decode(bytes);
  ASSERT_FALSE(trailing.ok());
  EXPECT_NE(trailing.error().message.find("trailing bytes"), std::string::npos);
}

TEST(WireTest, CorruptFieldsAreRefused) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* fault;
  };
  const Case cases[] = {
      {"tag", {1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0}, "unknown token tag 5"},
      // Text is for the answer only.
      {"text tag", {1, 0, 0, 0, 4, 0, 0, 0, 0, 1, 0, 0, 0, ')'}, "unknown token tag 4"},
      {"raw flag", {1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0, 'x'}, "bad raw flag"},
      {"spacing", {1, 0, 0, 0, 1, 0, 0, 0, 0, '+', 2}, "bad spacing"},
      {"delimiter", {1, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0}, "bad delimiter"},
      {"empty ident", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "bad identifier"},
      {"length past the end", {1, 0, 0, 0, 2, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, '1'}, "truncated literal"},
      // Counts that the remaining bytes cannot hold are refused before
      // anything is reserved.
      {"top count", {0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0, 0, '+', 0}, "tree count too large"},
      {"group count", {1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f}, "group child count too large"},
      {"name cut short", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 'a', 'b'}, "truncated identifier"},
      {"second tree cut short", {2, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0}, "truncated token"},
  };
  for (const Case& c : cases) {
    auto decoded = decode(c.bytes);
    ASSERT_FALSE(decoded.ok()) << c.name;
    EXPECT_TRUE(decoded.error().abort) << c.name;
    EXPECT_NE(decoded.error().message.find(c.fault), std::string::npos)
        << c.name << ": " << decoded.error().message;
  }
  EXPECT_FALSE(platform::wire::decode(nullptr, 4).ok());
}

// Tokens the compiler could never send are refused at the door, so the
// answer's text runs can trust every token they print.
TEST(WireTest, TokensThatNoCompilerSendsAreRefused) {
  struct Case {
    TokenTree tree;
    bool accepted;
  };
  auto ident = [](std::string text) {
    TokenTree tree = platform::make_ident("x", Span{1});
    tree.text = std::move(text);
    return tree;
  };
  auto punct = [](char c) { return platform::make_punct(c, Spacing::Alone, Span{1}); };
  auto literal = [](std::string text) { return platform::make_literal(text, Span{1}); };
  const Case cases[] = {
      {ident("width"), true},          {ident("_"), true},
      {ident("\xc3\xa9t\xc3\xa9"), true}, {ident("a b"), false},
      {ident("1x"), false},            {ident("a-b"), false},
      {punct('#'), true},              {punct('\''), true},
      {punct('a'), false},             {punct('('), false},
      {literal("0x1F"), true},         {literal("-1"), true},
      {literal("c\"x\""), true},        {literal("br#\"x\"#"), true},
      {literal("1.0e-5f64"), true},    {literal("\"a\"suffix"), true},
      {literal("1 2"), false},         {literal("\"open"), false},
      {literal("x"), false},           {literal("-x"), false},
      {literal("1 "), false},
  };
  for (const Case& c : cases) {
    auto decoded = decode(platform::wire::encode_stream({c.tree}));
    EXPECT_EQ(decoded.ok(), c.accepted) << platform::to_string(c.tree);
    if (!decoded.ok()) {
      EXPECT_TRUE(decoded.error().abort);
    }
  }
}

TEST(WireTest, NestingLimitIsACompileErrorAtTheDeepGroup) {
  auto deepest_allowed = decode(platform::wire::encode_stream(nested(platform::kMaxNesting)));
  ASSERT_TRUE(deepest_allowed.ok()) << deepest_allowed.error().message;
  EXPECT_TRUE(same(*deepest_allowed, nested(platform::kMaxNesting)));

  for (uint32_t depth : {platform::kMaxNesting + 1, 5000u}) {
    auto decoded = decode(platform::wire::encode_stream(nested(depth)));
    ASSERT_FALSE(decoded.ok()) << depth;
    EXPECT_FALSE(decoded.error().abort);
    EXPECT_EQ(decoded.error().message, "nesting of delimiters is deeper than 256 levels");
    EXPECT_EQ(decoded.error().first, Span{platform::kMaxNesting + 1});
    EXPECT_EQ(decoded.error().last, Span{platform::kMaxNesting + 1});
  }
}

// Random and mutated buffers: the decoder must either accept or refuse,
// never read out of bounds (the sanitizer build checks the "never").
TEST(WireTest, RandomBytesAreHandled) {
  uint64_t state = 0x9E3779B97F4A7C15ull;
  auto random = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  auto check = [](const std::vector<uint8_t>& bytes) {
    auto decoded = decode(bytes);
    if (decoded.ok()) return;
    const platform::Error& error = decoded.error();
    bool malformed = error.abort && error.message.rfind("bitweave internal error: malformed", 0) == 0;
    bool too_deep = !error.abort && error.message == platform::wire::kNestingMessage;
    EXPECT_TRUE(malformed || too_deep) << error.message;
  };
  for (int round = 0; round < 20000; ++round) {
    std::vector<uint8_t> bytes(random() % 64);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    // Small counts keep most buffers past the first check.
    if (bytes.size() >= 4 && round % 2 == 0) {
      bytes[0] = static_cast<uint8_t>(bytes[0] % 4);
      bytes[1] = bytes[2] = bytes[3] = 0;
    }
    check(bytes);
  }
  std::vector<uint8_t> valid = platform::wire::encode_stream(sample());
  int accepted = 0;
  for (size_t at = 0; at < valid.size(); ++at) {
    for (uint8_t value : {uint8_t{0}, uint8_t{1}, uint8_t{3}, uint8_t{0x7f}, uint8_t{0xff}}) {
      std::vector<uint8_t> mutated = valid;
      mutated[at] = value;
      check(mutated);
      accepted += decode(mutated).ok() ? 1 : 0;
    }
  }
  // Span ids and characters carry no constraint, so some mutations stay
  // valid; the loop must have exercised both outcomes.
  EXPECT_GT(accepted, 0);
  EXPECT_LT(accepted, static_cast<int>(valid.size() * 5));
}

// ---------------------------------------------------------------- answer

using Bytes = std::vector<uint8_t>;

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

Bytes u32le(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

// The head of one edit: child index, operation, span id.
Bytes edit(uint32_t index, uint8_t op, uint32_t span) {
  return cat({u32le(index), {op}, u32le(span)});
}

constexpr uint8_t kSpanEdit = 0;
constexpr uint8_t kGroupEdit = 1;
constexpr uint8_t kReplaceEdit = 2;

// An answer of tokens written by hand: the text, then the script.
Bytes answer_bytes(const std::string& text, const Bytes& script) {
  return cat({{0}, u32le(static_cast<uint32_t>(text.size())), Bytes(text.begin(), text.end()), script});
}

Bytes answer_of(const TokenStream& tokens) { return platform::wire::encode_answer(tokens); }

uint32_t text_length(const Bytes& answer) {
  return static_cast<uint32_t>(answer.at(1)) | static_cast<uint32_t>(answer.at(2)) << 8 |
         static_cast<uint32_t>(answer.at(3)) << 16 | static_cast<uint32_t>(answer.at(4)) << 24;
}

std::string text_of(const Bytes& answer) {
  return std::string(answer.begin() + 5, answer.begin() + 5 + text_length(answer));
}

Bytes script_of(const Bytes& answer) {
  return Bytes(answer.begin() + 5 + text_length(answer), answer.end());
}

platform::Result<platform::wire::Answer> read_back(const Bytes& answer) {
  return platform::wire::decode_answer(answer.data(), answer.size());
}

// `tokens` come back from their answer exactly, spans included.
void expect_round_trip(const TokenStream& tokens, const std::string& name) {
  const Bytes bytes = answer_of(tokens);
  auto back = read_back(bytes);
  ASSERT_TRUE(back.ok()) << name << ": " << back.error().message;
  EXPECT_FALSE(back->aborted) << name;
  EXPECT_TRUE(same(back->tokens, tokens)) << name << "\ntext: " << text_of(bytes);
}

TEST(WireTest, AbortAnswer) {
  const std::string message = "bitfield!: Must be used on struct";
  const Bytes bytes = platform::wire::encode_abort(message);
  EXPECT_EQ(bytes, cat({{1}, u32le(33), Bytes(message.begin(), message.end())}));
  auto back = read_back(bytes);
  ASSERT_TRUE(back.ok()) << back.error().message;
  EXPECT_TRUE(back->aborted);
  EXPECT_EQ(back->message, message);
}

// `fn name(x: u8) {}` with `name` and `u8` from the user: every token is
// in the text; the script sets the two spans, descending into the
// parentheses for the second, and leaves the braces alone.
TEST(WireTest, AnswerIsTheTextAndAScriptOfItsUserSpans) {
  using platform::make_group;
  using platform::make_ident;
  using platform::make_punct;
  const TokenStream tokens = {
      make_ident("fn"),
      make_ident("name", Span{7}),
      make_group(Delimiter::Parenthesis, {make_ident("x"), make_punct(':'), make_ident("u8", Span{9})}),
      make_group(Delimiter::Brace, {}),
  };
  const Bytes bytes = answer_of(tokens);
  EXPECT_EQ(text_of(bytes), "fn name (x : u8 ) {} ");
  EXPECT_EQ(script_of(bytes), cat({u32le(2), edit(1, kSpanEdit, 7), edit(2, kGroupEdit, 0), {0},
                                   u32le(1), edit(2, kSpanEdit, 9)}));
  expect_round_trip(tokens, "fn name");
}

// Call-site tokens need no script at all: the text alone lexes back to
// the same trees, spacing included.
TEST(WireTest, CallSiteTokensGoAsTextAlone) {
  const char* sources[] = {
      "pub const fn with_x(&self, v: u3) -> Self { Self { raw_value: (self.raw_value & !(((1u32 << 3usize) - 1u32) << 4usize)) | ((v.value() as u32) << 4usize) } }",
      "impl<'a, T: 'a> X<'a> for &'a mut T where T: ::core::Copy {} x ..= y .. z ... ; a <<= b >>= c",
      "#[doc = \"a \\\"b\\\" \xc3\xa9\"] #![inner] /// line doc\nstruct r#type; r#match",
      "x + 0x1F_u8 + 1e3 + 1.5f32 + b'a' + 'c' + r#\"raw\"# + \"s\"suffix x self.0. with_x",
      "a / / b / * c *= * d $x # ! [] ()[]{} && || ! = ? @ ~ ^ % & |",
  };
  for (const char* source : sources) {
    auto lexed = platform::lex_call_site(source);
    ASSERT_TRUE(lexed.ok()) << source;
    const Bytes bytes = answer_of(*lexed);
    EXPECT_EQ(script_of(bytes), u32le(0)) << source;
    expect_round_trip(*lexed, source);
  }
}

// What the text cannot say goes as a placeholder and a replacement;
// what it can, even user tokens, goes as text.
TEST(WireTest, PlaceholdersStandForWhatTextCannotSay) {
  using platform::make_ident;
  using platform::make_literal;
  using platform::make_punct;
  struct Case {
    const char* name;
    TokenStream tokens;
    const char* text;
  };
  const Span user{7};
  const Case cases[] = {
      {"joint before an identifier",
       {make_ident("a"), make_punct('+', Spacing::Joint), make_ident("b")}, "a _ b "},
      {"joint run ending joint",
       {make_punct(':', Spacing::Joint), make_punct(':', Spacing::Joint)}, "_ _ "},
      {"`::` joint throughout before a name",
       {make_punct(':', Spacing::Joint), make_punct(':', Spacing::Joint), make_ident("x", user)},
       "_ _ x "},
      {"joint slashes would start a comment",
       {make_punct('/', Spacing::Joint), make_punct('/'), make_ident("x")}, "_ _ x "},
      {"joint slash before a star",
       {make_punct('/', Spacing::Joint), make_punct('*')}, "_ _ "},
      {"joint before a lifetime",
       {make_punct('&', Spacing::Joint), make_punct('\'', Spacing::Joint), make_ident("a")}, "_ 'a "},
      {"lone quote", {make_punct('\''), make_ident("a")}, "_ a "},
      {"quote before punctuation", {make_punct('\'', Spacing::Joint), make_punct('+')}, "_ + "},
      {"raw lifetime", {make_punct('\'', Spacing::Joint), make_ident("r#a")}, "_ r#a "},
      {"negative literal", {make_ident("x"), make_punct('='), make_literal("-1", user)}, "x = _ "},
      // The same shapes that text can say.
      {"joint run ending alone",
       {make_punct('+', Spacing::Joint, user), make_punct('='), make_punct('-')}, "+= - "},
      {"lifetime from the user",
       {make_punct('\'', Spacing::Joint, user), make_ident("a", user)}, "'a "},
      {"float before an identifier", {make_literal("0."), make_ident("with_x")}, "0. with_x "},
      {"user literal", {make_literal("\"a\"", user), make_ident("x")}, "\"a\" x "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_of(answer_of(c.tokens)), c.text) << c.name;
    expect_round_trip(c.tokens, c.name);
  }
}

TEST(WireTest, ReplacementCarriesTheWholeTree) {
  const TokenStream tokens = {platform::make_ident("a"),
                              platform::make_punct('+', Spacing::Joint, Span{7}),
                              platform::make_ident("b")};
  EXPECT_EQ(script_of(answer_of(tokens)),
            cat({u32le(1), edit(1, kReplaceEdit, 7), {1, '+', 1}}));
}

TEST(WireTest, GroupsNeedAnEditOnlyForWhatTheTextLoses) {
  using platform::make_group;
  using platform::make_ident;
  struct Case {
    const char* name;
    TokenStream tokens;
    const char* text;
    Bytes script;
  };
  const Case cases[] = {
      {"invisible group",
       {make_ident("x"), make_group(Delimiter::None, {make_ident("u8")}), make_ident("y")},
       "x (u8 ) y ",
       cat({u32le(1), edit(1, kGroupEdit, 0), {3}, u32le(0)})},
      {"group span only",
       {make_group(Delimiter::Brace, {make_ident("a")}, Span{7}), make_ident("z")},
       "{a } z ",
       cat({u32le(1), edit(0, kSpanEdit, 7)})},
      {"user token inside",
       {make_ident("f"), make_group(Delimiter::Bracket, {make_ident("a"), make_ident("b", Span{7})})},
       "f [a b ] ",
       cat({u32le(1), edit(1, kGroupEdit, 0), {2}, u32le(1), edit(1, kSpanEdit, 7)})},
      {"call-site groups", {make_group(Delimiter::Parenthesis, {make_group(Delimiter::Brace, {})})},
       "({} ) ", u32le(0)},
  };
  for (const Case& c : cases) {
    const Bytes bytes = answer_of(c.tokens);
    EXPECT_EQ(text_of(bytes), c.text) << c.name;
    EXPECT_EQ(script_of(bytes), c.script) << c.name;
    expect_round_trip(c.tokens, c.name);
  }
}

TEST(WireTest, AnswerRoundTripOfUserTokensEverywhere) {
  // Every token of the sample has its own span, an invisible group and a
  // negative literal among them.
  expect_round_trip(sample(), "sample");
}

TEST(WireTest, DeepAnswers) {
  // Every group with a span of its own, down to the deepest the lexer
  // reads back.
  expect_round_trip(nested(platform::kMaxNesting), "spanned groups");
  // Call-site groups with one user token at the bottom: one group edit
  // per level on the way down.
  TokenStream tokens = nested(platform::kMaxNesting);
  TokenTree* innermost = &tokens.front();
  while (true) {
    innermost->span = platform::call_site;
    if (innermost->stream.empty()) break;
    innermost = &innermost->stream.front();
  }
  innermost->stream.push_back(platform::make_ident("deep", Span{7}));
  expect_round_trip(tokens, "user token at the bottom");
  const size_t edit_size = 4 + 1 + 4;
  EXPECT_EQ(script_of(answer_of(tokens)).size(),
            4 + platform::kMaxNesting * (edit_size + 1 + 4) + edit_size);
}

TEST(WireTest, MalformedAnswersAreRefused) {
  struct Case {
    const char* name;
    Bytes bytes;
    const char* fault;
  };
  const Case cases[] = {
      {"empty", {}, "missing kind"},
      {"unknown kind", {2}, "unknown answer kind 2"},
      {"truncated text", {0, 5, 0, 0, 0, 'a'}, "truncated text"},
      {"truncated abort", {1, 5, 0, 0, 0, 'a'}, "truncated abort message"},
      {"text that does not lex", answer_bytes(")", u32le(0)), "text that does not lex"},
      {"no script", answer_bytes("a ", {}), "truncated edit count"},
      {"more edits than trees", answer_bytes("a ", cat({u32le(2), edit(0, kSpanEdit, 7)})),
       "more edits than trees"},
      {"edit past the end", answer_bytes("a ", cat({u32le(1), edit(1, kSpanEdit, 7)})),
       "edit of child 1 past the end"},
      {"edits out of order",
       answer_bytes("a b ", cat({u32le(2), edit(1, kSpanEdit, 7), edit(1, kSpanEdit, 7)})),
       "edit of child 1 out of order"},
      {"truncated edit", answer_bytes("a ", cat({u32le(1), {0, 0}})), "truncated edit"},
      {"unknown edit", answer_bytes("a ", cat({u32le(1), edit(0, 9, 0)})), "unknown edit 9"},
      {"group edit of a token",
       answer_bytes("a ", cat({u32le(1), edit(0, kGroupEdit, 0), {0}, u32le(0)})),
       "group edit of a token"},
      {"bad delimiter",
       answer_bytes("(a ) ", cat({u32le(1), edit(0, kGroupEdit, 0), {4}, u32le(0)})),
       "bad delimiter"},
      {"replacement of no placeholder",
       answer_bytes("a ", cat({u32le(1), edit(0, kReplaceEdit, 0), {1, '+', 0}})),
       "replacement of no placeholder"},
      {"group as a replacement",
       answer_bytes("_ ", cat({u32le(1), edit(0, kReplaceEdit, 0), {3, 0}, u32le(0)})),
       "group as a replacement"},
      {"bad replacement",
       answer_bytes("_ ", cat({u32le(1), edit(0, kReplaceEdit, 0), {1, 'a', 0}})),
       "bad punctuation character"},
      {"trailing bytes", answer_bytes("a ", cat({u32le(0), {0}})), "trailing bytes"},
  };
  for (const Case& c : cases) {
    auto back = read_back(c.bytes);
    ASSERT_FALSE(back.ok()) << c.name;
    EXPECT_TRUE(back.error().abort) << c.name;
    EXPECT_EQ(back.error().message.rfind("bitweave internal error: malformed answer from the core: ", 0), 0u)
        << c.name << ": " << back.error().message;
    EXPECT_NE(back.error().message.find(c.fault), std::string::npos)
        << c.name << ": " << back.error().message;
  }
  // Every cut of a real answer is refused, never read past its end.
  const Bytes valid = answer_of(sample());
  for (size_t len = 0; len < valid.size(); ++len) {
    EXPECT_FALSE(platform::wire::decode_answer(valid.data(), len).ok()) << len;
  }
}

struct Answer {
  int32_t code = -1;
  std::vector<uint8_t> bytes;
};

Answer call(uint32_t kind, const std::vector<uint8_t>& args, const std::vector<uint8_t>& item) {
  uint8_t* out = nullptr;
  size_t out_len = 0;
  Answer answer;
  answer.code = bitweave_expand(kind, args.data(), args.size(), item.data(), item.size(), &out, &out_len);
  if (answer.code == 0) {
    answer.bytes.assign(out, out + out_len);
    bitweave_free(out, out_len);
  }
  return answer;
}

std::string abort_message(const Answer& answer) {
  if (answer.bytes.size() < 5 || answer.bytes[0] != 1) return "<not an abort>";
  return std::string(answer.bytes.begin() + 5, answer.bytes.end());
}

TEST(FfiTest, MalformedInputAndUnknownKindAbort) {
  std::vector<uint8_t> empty = platform::wire::encode_stream({});
  Answer garbage = call(0, {7, 7}, empty);
  ASSERT_EQ(garbage.code, 0);
  EXPECT_EQ(abort_message(garbage).rfind("bitweave internal error: malformed token stream", 0), 0u)
      << abort_message(garbage);

  Answer unknown = call(9, empty, empty);
  ASSERT_EQ(unknown.code, 0);
  EXPECT_EQ(abort_message(unknown), "bitweave internal error: unknown macro kind 9");

  uint8_t* out = nullptr;
  EXPECT_NE(bitweave_expand(0, empty.data(), empty.size(), empty.data(), empty.size(), &out, nullptr), 0);
}

TEST(FfiTest, TooDeepInputBecomesCompileErrorTokens) {
  std::vector<uint8_t> empty = platform::wire::encode_stream({});
  Answer answer = call(1, empty, platform::wire::encode_stream(nested(300)));
  ASSERT_EQ(answer.code, 0);
  ASSERT_FALSE(answer.bytes.empty());
  ASSERT_EQ(answer.bytes[0], 0);
  auto back = platform::wire::decode_answer(answer.bytes.data(), answer.bytes.size());
  ASSERT_TRUE(back.ok()) << back.error().message;
  EXPECT_TRUE(same(back->tokens, platform::to_compile_error(platform::error_at(
                                     Span{257}, "nesting of delimiters is deeper than 256 levels"))));
  // The error sits at the first group past the limit.
  EXPECT_EQ(back->tokens.front().span, Span{257});
}

TEST(FfiTest, UserErrorsComeBackAsTokensAndAbortsAsMessages) {
  std::vector<uint8_t> empty = platform::wire::encode_stream({});
  // `#[bitfield]` with no arguments aborts.
  Answer no_args = call(0, empty, empty);
  ASSERT_EQ(no_args.code, 0);
  EXPECT_EQ(abort_message(no_args),
            "bitfield! No arguments given, but need at least base data type (e.g. 'bitfield(u32)')");
  // `#[bitfield(i32)]` is a compile error at `i32`, carried as tokens.
  TokenStream args{platform::make_ident("i32", Span{1})};
  Answer bad_base = call(0, platform::wire::encode_stream(args), empty);
  ASSERT_EQ(bad_base.code, 0);
  ASSERT_EQ(bad_base.bytes[0], 0);
  auto back = platform::wire::decode_answer(bad_base.bytes.data(), bad_base.bytes.size());
  ASSERT_TRUE(back.ok()) << back.error().message;
  EXPECT_NE(platform::to_string(back->tokens).find("compile_error"), std::string::npos);
  EXPECT_EQ(back->tokens.front().span, Span{1});
}

}  // namespace
