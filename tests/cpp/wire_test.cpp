// The bridge's byte format and the C ABI around it.
#include "platform/lexical.h"
#include "platform/vec.h"
#include "platform/wire.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/lexer.h"
#include "platform/quote.h"
#include "platform/token_tree.h"
#include "test_support.h"

#include "ffi.h"

namespace {

using platform::Delimiter;
using platform::Span;
using platform::Spacing;
using platform::TokenKind;
using platform::TokenStream;
using platform::TokenTree;
using platform::stream_of;

// Field-by-field equality, spans included (printing would lose them).
bool same(const TokenStream& a, const TokenStream& b);
// Spacing is compared only for punctuation, and delimiter and children only for groups, so
// whatever the other kinds hold in those fields cannot fail the comparison. Groups recurse through
// the stream overload, which is why that one is declared ahead.
bool same(const TokenTree& a, const TokenTree& b) {
  return a.kind == b.kind && a.span == b.span && a.text == b.text &&
         a.raw == b.raw &&
         (a.kind != TokenKind::Punct || a.spacing == b.spacing) &&
         (a.kind != TokenKind::Group ||
          (a.delimiter == b.delimiter && same(a.stream, b.stream)));
}
bool same(const TokenStream& a, const TokenStream& b) {
  // Checked first so that the loop can index both streams with one counter; two empty streams are
  // equal.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!same(a[i], b[i])) return false;
  }
  return true;
}

// `pub struct r#type { x: [u8; -1], y: 'a', #() }` with a span per token.
TokenStream sample() {
  uint32_t id = 1;
  // Ids count up from 1 and none is handed out twice, so a decoder that swapped the spans of two
  // otherwise equal tokens would still fail `same`.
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
  // A joint sign in front of a literal is unusual but legal in a token stream. It shows that
  // spacing travels as its own field and is not worked out again from the neighbouring token.
  inner.push_back(platform::make_punct(':', Spacing::Joint, next()));
  inner.push_back(platform::make_literal("'a'", next()));
  inner.push_back(platform::make_punct('#', Spacing::Alone, next()));
  // A group without children, so the round trip also covers a child count of zero inside a larger
  // stream.
  inner.push_back(platform::make_group(Delimiter::Parenthesis, {}, next()));
  // The accented letter takes two UTF-8 bytes, so this text is four bytes long but three
  // characters. A length counted in characters would lose the closing quote. The invisible
  // delimiter must survive too, although it has no sign of its own in source text.
  inner.push_back(platform::make_group(Delimiter::None, {platform::make_literal("\"\xc3\xa9\"", next())}, next()));
  TokenStream out;
  out.push_back(platform::make_ident("pub", next()));
  out.push_back(platform::make_ident("struct", next()));
  TokenTree name = platform::make_ident("type", next());
  // Rawness is a flag beside the text, so the text stays `type` without the `r#` prefix, and both
  // have to arrive for `same` to hold.
  name.raw = true;
  out.push_back(name);
  // Id 0 is the call site. The sample thus mixes a call-site group with user tokens inside it,
  // which an answer cannot send as one text record.
  out.push_back(platform::make_group(Delimiter::Brace, inner, Span{0}));
  return out;
}

platform::Result<TokenStream> decode(const platform::Vec<uint8_t>& bytes) {
  return platform::wire::decode(bytes.data(), bytes.size());
}

// `depth` parentheses nested in one another; group k (1-based, outermost
// first) has span id k.
TokenStream nested(uint32_t depth) {
  TokenStream stream;
  // Builds from the inside out: the first pass makes the innermost, empty group with id `depth`,
  // and each later pass wraps what exists. For depth 2 that is `()` with id 2, then `(())` with id
  // 1 outside. The counter is unsigned and stops at 0, so it never wraps, and depth 0 gives an
  // empty stream.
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
  // A stream starts with its tree count as four little-endian bytes, so four zeros are the
  // shortest valid input.
  auto decoded = decode({0, 0, 0, 0});
  ASSERT_TRUE(decoded.ok());
  EXPECT_TRUE(decoded->empty());
}

TEST(WireTest, EveryTruncationIsAnAbortNotACrash) {
  platform::Vec<uint8_t> bytes = platform::wire::encode_stream(sample());
  // The bound leaves out the full length, the one prefix that must decode. Length 0 is included,
  // and it is refused because even the count is missing, unlike the four zero bytes of an empty
  // stream.
  for (size_t len = 0; len < bytes.size(); ++len) {
    auto decoded = platform::wire::decode(bytes.data(), len);
    ASSERT_FALSE(decoded.ok()) << "prefix of " << len << " bytes";
    EXPECT_TRUE(decoded.error().abort);
    EXPECT_TRUE(
        decoded.error().message.starts_with("bitweave internal error: malformed token stream"))
        << decoded.error().message;
  }
  // One byte after a complete stream must also be refused: the decoder has to use up the buffer
  // exactly.
  bytes.push_back(0);
  auto trailing = decode(bytes);
  ASSERT_FALSE(trailing.ok());
  EXPECT_NE(trailing.error().message.find("trailing bytes"), std::string::npos);
}

TEST(WireTest, CorruptFieldsAreRefused) {
  struct Case {
    const char* name;
    platform::Vec<uint8_t> bytes;
    const char* fault;
  };
  // Layout of the rows: a four-byte count, then for each tree a tag byte and a four-byte span,
  // then the body. An identifier (tag 0) has a raw flag, a length and its text; punctuation (1) a
  // character and a spacing byte; a literal (2) and a text (4) a length and the text; a group (3)
  // a delimiter, a child count and its children. In the "raw flag" row, the 2 after the span is
  // the flag, followed by length 1 and `x`.
  const Case cases[] = {
      {"tag", {1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0}, "unknown token tag 5"},
      {"empty text", {1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0}, "empty text"},
      {"text that does not lex", {1, 0, 0, 0, 4, 0, 0, 0, 0, 1, 0, 0, 0, ')'}, "text that does not lex"},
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
  // A null buffer that claims four bytes must be refused, not read.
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
    // Starts from a valid identifier and overwrites its text, so that texts such as `a b` reach
    // the encoder without going through `make_ident`.
    TokenTree tree = platform::make_ident("x", Span{1});
    tree.text = std::move(text);
    return tree;
  };
  auto punct = [](char c) { return platform::make_punct(c, Spacing::Alone, Span{1}); };
  auto literal = [](std::string text) { return platform::make_literal(text, Span{1}); };
  // A literal must be exactly one literal from its first byte to its last. `1 ` fails on the
  // trailing space, `"a\"` because its last quote is escaped and so closes nothing, and `-x`
  // because a minus sign is only accepted in front of a number.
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
      // The shapes decided without the lexer, and near misses of them.
      {literal("1_000"), true},        {literal("\"\""), true},
      {literal("\" A doc line.\""), true}, {literal("\""), false},
      {literal("\"a\"b\""), false},    {literal("\"a\\\""), false},
      {literal("12 \"\""), false},
  };
  for (const Case& c : cases) {
    // Each tree travels alone in a stream, so a refusal can only come from that tree. The encoder
    // writes bad tokens as they are; the decoder is the one that judges them.
    auto decoded = decode(platform::wire::encode_stream({c.tree}));
    EXPECT_EQ(decoded.ok(), c.accepted) << platform::to_string(c.tree);
    if (!decoded.ok()) {
      EXPECT_TRUE(decoded.error().abort);
    }
  }
}

TEST(WireTest, NestingLimitIsACompileErrorAtTheDeepGroup) {
  // Exactly 256 levels still decode. This pins the limit from below, while the loop that follows
  // pins it from above with 257.
  auto deepest_allowed = decode(platform::wire::encode_stream(nested(platform::kMaxNesting)));
  ASSERT_TRUE(deepest_allowed.ok()) << deepest_allowed.error().message;
  EXPECT_TRUE(same(*deepest_allowed, nested(platform::kMaxNesting)));

  // One level too many and far too many must give the same error, so the decoder reports the first
  // group past the limit however much deeper the input goes. The `u` suffix gives both list
  // elements one type, which the braced list needs.
  for (uint32_t depth : {platform::kMaxNesting + 1, 5000u}) {
    auto decoded = decode(platform::wire::encode_stream(nested(depth)));
    ASSERT_FALSE(decoded.ok()) << depth;
    // Unlike malformed bytes, deep nesting is something a user can write, so it is no abort but an
    // error with a span that can be shown in the source.
    EXPECT_FALSE(decoded.error().abort);
    EXPECT_EQ(decoded.error().message, "nesting of delimiters is deeper than 256 levels");
    // `nested` numbers its groups from the outside, so the first group past 256 levels has id 257.
    // First and last are the same because the error covers that one group.
    EXPECT_EQ(decoded.error().first, Span{platform::kMaxNesting + 1});
    EXPECT_EQ(decoded.error().last, Span{platform::kMaxNesting + 1});
  }
}

// Random and mutated buffers: the decoder must either accept or refuse,
// never read out of bounds (the sanitizer build checks the "never").
TEST(WireTest, RandomBytesAreHandled) {
  // A fixed seed makes each run test the same buffers, so a failure can be repeated. The state
  // must not start at zero: shifts and exclusive-ors of zero give zero again, and all buffers
  // would then be empty.
  uint64_t state = 0x9E3779B97F4A7C15ull;
  auto random = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  // Acceptance is fine here, as random bytes may happen to be valid. A refusal must be one of two
  // kinds: an abort that names a malformed stream, or the nesting error without the abort flag. A
  // mix of the two fails.
  auto check = [](const platform::Vec<uint8_t>& bytes) {
    auto decoded = decode(bytes);
    if (decoded.ok()) return;
    const platform::Error& error = decoded.error();
    bool malformed = error.abort && error.message.starts_with("bitweave internal error: malformed");
    bool too_deep = !error.abort && error.message == platform::kNestingMessage;
    EXPECT_TRUE(malformed || too_deep) << error.message;
  };
  for (int round = 0; round < 20000; ++round) {
    // Sizes run from 0 to 63, so some buffers are too short to hold even the four-byte count.
    platform::Vec<uint8_t> bytes(random() % 64);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    // Small counts keep most buffers past the first check.
    if (bytes.size() >= 4 && round % 2 == 0) {
      // The count is little-endian, so clearing the upper three bytes and reducing the lowest
      // leaves a count of 0 to 3. Odd rounds keep their random count, which keeps the check for
      // oversized counts in play.
      bytes[0] = static_cast<uint8_t>(bytes[0] % 4);
      bytes[1] = bytes[2] = bytes[3] = 0;
    }
    check(bytes);
  }
  platform::Vec<uint8_t> valid = platform::wire::encode_stream(sample());
  int accepted = 0;
  for (size_t at = 0; at < valid.size(); ++at) {
    // Small values can turn a tag, flag, spacing or delimiter into another valid one, while the
    // large ones break lengths and counts. Written over a tag, 3 makes the decoder read the
    // following bytes as a group.
    for (uint8_t value : {uint8_t{0}, uint8_t{1}, uint8_t{3}, uint8_t{0x7f}, uint8_t{0xff}}) {
      platform::Vec<uint8_t> mutated = valid;
      mutated[at] = value;
      check(mutated);
      accepted += decode(mutated).ok() ? 1 : 0;
    }
  }
  // Span ids and characters carry no constraint, so some mutations stay
  // valid; the loop must have exercised both outcomes.
  EXPECT_GT(accepted, 0);
  // The 5 is the number of values tried per byte, so it has to follow the list in the inner loop
  // if that changes.
  EXPECT_LT(accepted, static_cast<int>(valid.size() * 5));
}

TEST(WireTest, AnswerEncoding) {
  const std::string message = "bitfield!: Must be used on struct";
  platform::Vec<uint8_t> bytes = platform::wire::encode_abort(message);
  // An abort answer is the kind byte 1, a four-byte little-endian length and the message. The
  // message has 33 bytes, so the length is written as 33, 0, 0, 0.
  platform::Vec<uint8_t> expected = {1, 33, 0, 0, 0};
  expected.append(message.begin(), message.end());
  EXPECT_EQ(bytes, expected);
  auto abort = platform::wire::decode_answer(bytes.data(), bytes.size());
  ASSERT_TRUE(abort.ok()) << abort.error().message;
  EXPECT_TRUE(abort->aborted);
  EXPECT_EQ(abort->message, message);

  bytes = platform::wire::encode_answer(sample());
  ASSERT_FALSE(bytes.empty());
  // Kind 0 marks an answer made of tokens; a token stream in the usual layout follows from byte 1.
  EXPECT_EQ(bytes[0], 0);
  auto decoded = platform::wire::decode_answer(bytes.data(), bytes.size());
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  EXPECT_FALSE(decoded->aborted);
  EXPECT_TRUE(same(decoded->tokens, sample()));
}

TEST(WireTest, MalformedAnswersAreRefused) {
  struct Case {
    const char* name;
    platform::Vec<uint8_t> bytes;
    const char* fault;
  };
  // The decoder reads the kind byte first and then applies the checks of that kind. In the last
  // row, kind 0 is followed by a count of 1 and an identifier with span 0, raw flag 0 and length
  // 5, whose text is absent.
  const Case cases[] = {
      {"empty", {}, "missing answer kind"},
      {"unknown kind", {2, 0, 0, 0, 0}, "unknown answer kind 2"},
      {"truncated abort", {1, 5, 0, 0, 0, 'a'}, "truncated abort message"},
      {"abort with trailing bytes", {1, 1, 0, 0, 0, 'a', 0}, "trailing bytes"},
      {"truncated tokens", {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0}, "truncated identifier"},
  };
  for (const Case& c : cases) {
    auto decoded = platform::wire::decode_answer(c.bytes.data(), c.bytes.size());
    ASSERT_FALSE(decoded.ok()) << c.name;
    EXPECT_TRUE(decoded.error().abort) << c.name;
    EXPECT_NE(decoded.error().message.find(c.fault), std::string::npos)
        << c.name << ": " << decoded.error().message;
  }
}

// The tags of an answer's top-level records, and the texts of its
// top-level text records.
struct Records {
  platform::Vec<uint8_t> tags;
  platform::Vec<std::string> texts;
};

// Walks an answer of kind 0 without using the decoder, so tests can see how the encoder split its
// output into records. It checks little and expects well-formed bytes. Nested records are walked
// too, because a group stores a child count and no byte size, so its end is only found by passing
// over its children.
Records top_records(const platform::Vec<uint8_t>& bytes) {
  Records records;
  auto u32 = [&](size_t at) {
    // Each byte is widened to an unsigned 32-bit value before the shift; a byte of 0x80 or more
    // shifted by 24 would not fit a signed int.
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
  };
  // Records still to read per open stream; the top level first.
  platform::Vec<uint32_t> left = {u32(1)};
  size_t at = 5;
  while (!left.empty()) {
    if (left.back() == 0) {
      left.pop_back();
      continue;
    }
    // The record is counted off before its children are pushed, so when a finished group is popped
    // its parent goes on with the next sibling.
    --left.back();
    // Taken before the switch, because a group pushes a new entry there and changes the size.
    const bool top = left.size() == 1;
    const uint8_t tag = bytes.at(at);
    at += 5;
    if (top) records.tags.push_back(tag);
    // Each case moves `at` past the body of its record. An identifier of four letters takes 1 flag
    // byte, 4 length bytes and 4 text bytes, so 9. A new tag needs a case here; without one only
    // the 5 bytes of tag and span are skipped and the walk loses its place.
    switch (tag) {
      case 0: at += 5 + u32(at + 1); break;
      case 1: at += 2; break;
      case 2: at += 4 + u32(at); break;
      // The count is read before `at` moves past the delimiter and the count. The children follow
      // directly, so the next pass reads the first of them.
      case 3: left.push_back(u32(at + 1)); at += 5; break;
      case 4:
        if (top) {
          records.texts.emplace_back(bytes.begin() + static_cast<long>(at + 4),
                                     bytes.begin() + static_cast<long>(at + 4 + u32(at)));
        }
        at += 4 + u32(at);
        break;
    }
  }
  return records;
}

platform::Vec<uint8_t> answer_of(const TokenStream& tokens) {
  return platform::wire::encode_answer(tokens);
}

// Drops the flag that tells an abort from tokens. Callers therefore pass bytes from
// `encode_answer` or check the kind byte first.
platform::Result<TokenStream> decode_answer(const platform::Vec<uint8_t>& bytes) {
  auto answer = platform::wire::decode_answer(bytes.data(), bytes.size());
  if (!answer.ok()) return std::move(answer).error();
  return std::move(answer->tokens);
}

// Call-site text goes as one record whose text lexes back to the same
// trees, spacing included.
TEST(WireTest, CallSiteTextRunLexesBackExactly) {
  const char* sources[] = {
      "pub const fn with_x(&self, v: u3) -> Self { Self { raw_value: (self.raw_value & !(((1u32 << 3usize) - 1u32) << 4usize)) | ((v.value() as u32) << 4usize) } }",
      "impl<'a, T: 'a> X<'a> for &'a mut T where T: ::core::Copy {} x ..= y .. z ... ; a <<= b >>= c",
      "#[doc = \"a \\\"b\\\" \xc3\xa9\"] #![inner] /// line doc\nstruct r#type; r#match",
      "x + -1 - - 2 + 0x1F_u8 + 1e3 + 1.5f32 + b'a' + 'c' + r#\"raw\"# + \"s\"suffix x",
      "a / / b / * c *= * d $x # ! [] ()[]{} && || ! = ? @ ~ ^ % & |",
      // Words, quotes and signs that only a space keeps apart.
      "b \"x\" r #x 1 . 0 1. . 1 - 2 1 + 2 a 'b' x 'c 0x1E - 5 # \"s\" \"s\" # x. 0",
  };
  for (const char* source : sources) {
    auto lexed = platform::lex_call_site(source);
    ASSERT_TRUE(lexed.ok()) << source;
    platform::Vec<uint8_t> bytes = answer_of(*lexed);
    Records records = top_records(bytes);
    // Braces make a vector with the single element 4, the tag of a text record; parentheses would
    // ask for four elements. One such tag means that the whole source, groups included, went as
    // one record.
    ASSERT_EQ(records.tags, platform::Vec<uint8_t>{4}) << source;
    auto decoded = decode_answer(bytes);
    ASSERT_TRUE(decoded.ok()) << source << ": " << decoded.error().message;
    EXPECT_TRUE(same(*decoded, *lexed)) << source << "\nprinted: " << records.texts.at(0);
  }
}

// A prepared template expands its hole-free stretches to text trees. The
// answer built from that reads back as exactly the trees the same template
// gives when read for one call, spans and spacing included: whatever the
// holes hold, wherever a stretch sits, next to whatever other text.
TEST(WireTest, TemplateTextReadsBackAsTheTreesItStandsFor) {
  // Lexes hole contents with span ids from `first_id`, so they count as user tokens. The lambdas
  // use EXPECT and return an empty stream on failure, because ASSERT returns without a value and
  // cannot be used in a function that has one.
  auto user = [](const char* text, uint32_t first_id) {
    auto lexed = platform::lex(text, first_id);
    EXPECT_TRUE(lexed.ok()) << text;
    return lexed.ok() ? std::move(lexed->tokens) : TokenStream{};
  };
  // Gives a hole value that itself holds text trees, as when the output of one template goes into
  // another. The check on `has_text` makes sure that the case really tests this.
  auto prepared = [](const char* text, const TokenStream& v) {
    const platform::Template tmpl(text);
    auto out = platform::quote(tmpl, {{"v", v}});
    EXPECT_TRUE(out.ok()) << text;
    EXPECT_TRUE(out.ok() && platform::has_text(*out)) << text;
    return out.ok() ? std::move(out).value() : TokenStream{};
  };
  const TokenStream none;
  struct Case {
    const char* name;
    const char* text;
    TokenStream a;
    TokenStream b;
  };
  // The two streams fill `$a` and `$b`; where the template has no `$b`, the second is empty and
  // unused.
  const Case cases[] = {
      {"lifetimes", "impl<'a> X<'a> for &'a $a { fn f(&'a self) -> &'a u8 { &self.0 } }",
       user("T", 5), {}},
      {"negative literal in a hole", "[u8; $a] = $a + 1 - $b",
       stream_of(platform::make_literal("-1")),
       stream_of(platform::make_literal("-2", Span{6}))},
      {"joint operator before a hole", "::core::$a::f() + x +=$b; y &&$b < -$a",
       stream_of(platform::make_ident("option")), user("z", 3)},
      {"hole-free groups", "f(a, [b; 2], {c}) + $a * (1) $b", user("x", 4),
       stream_of(platform::make_group(Delimiter::Brace, {}))},
      {"nested templates", "{ $a } $b.then($b) $a",
       prepared("self.raw_value = $v;", stream_of(platform::make_literal("1u8"))),
       prepared("x + 1", none)},
      {"stretch at the start and end of a group", "({ let x = 1; $a }, [$a, 2, 3], ($a))",
       stream_of(platform::make_ident("y")), {}},
      {"text against text", "$a $b $a $b", prepared("a =", none), prepared(".f() = $v", user("w", 2))},
      {"quotes, floats and signs at the edges", "$a 'b' $b #[x] $a 1.5 $b",
       prepared("'c' + x", none), prepared("- 2 $v", stream_of(platform::make_literal("0.")))},
  };
  for (const Case& c : cases) {
    const platform::Template tmpl(c.text);
    auto out = platform::quote(tmpl, {{"a", c.a}, {"b", c.b}});
    // The same text passed as a string is read for this one call and serves as the reference for
    // the prepared template.
    auto once = platform::quote(std::string_view(c.text), {{"a", c.a}, {"b", c.b}});
    ASSERT_TRUE(out.ok() && once.ok()) << c.name;
    EXPECT_TRUE(platform::has_text(*out)) << c.name;
    // Hole values made by `prepared` bring text trees into this result as well, so it has to be
    // turned into plain trees before it can be compared token by token.
    const TokenStream expected = platform::materialize(*once);
    EXPECT_FALSE(platform::has_text(expected)) << c.name;
    // Compares the trees in memory first, apart from the byte format. If this holds and the
    // comparison after decoding fails, the fault lies in encoding or decoding.
    EXPECT_TRUE(same(platform::materialize(*out), expected)) << c.name;
    const platform::Vec<uint8_t> bytes = answer_of(*out);
    auto decoded = decode_answer(bytes);
    ASSERT_TRUE(decoded.ok()) << c.name << ": " << decoded.error().message;
    EXPECT_TRUE(same(*decoded, expected))
        << c.name << "\nexpected: " << platform::to_string(expected)
        << "\ngot:      " << platform::to_string(*decoded);
  }
}

// Text trees merge with the call-site trees around them into one record,
// a space put between them where one may be needed.
TEST(WireTest, TemplateTextMergesWithItsNeighbours) {
  struct Case {
    const char* text;
    const char* hole;
    const char* record;
  };
  // In the last row the three `=` all stand alone. Printed without spaces they would read back as
  // joint signs, so both seams get one. In the third row the parenthesis and the bracket already
  // separate the tokens, and no space is spent.
  const Case cases[] = {
      {"pub fn $a(&self) -> u8 { self.0 }", "name", "pub fn name(&self)->u8{self.0}"},
      {"x + $a + y", "1", "x+1 +y"},
      {"(a) $a [b]", "c", "(a)c[b]"},
      {"a = $a = b", "=", "a= = =b"},
  };
  for (const Case& c : cases) {
    const platform::Template tmpl(c.text);
    auto hole = platform::lex_call_site(c.hole);
    ASSERT_TRUE(hole.ok()) << c.text;
    auto out = platform::quote(tmpl, {{"a", *hole}});
    ASSERT_TRUE(out.ok()) << c.text;
    const platform::Vec<uint8_t> bytes = answer_of(*out);
    const Records records = top_records(bytes);
    EXPECT_EQ(records.tags, platform::Vec<uint8_t>{4}) << c.text;
    ASSERT_EQ(records.texts.size(), 1u) << c.text;
    EXPECT_EQ(records.texts[0], c.record) << c.text;
    auto decoded = decode_answer(bytes);
    ASSERT_TRUE(decoded.ok()) << c.text;
    EXPECT_TRUE(same(*decoded, platform::materialize(*out))) << c.text;
  }
}

// A space goes only between tokens that would lex differently without
// one: each is a token more for the compiler's lexer.
TEST(WireTest, CallSiteTextIsCompact) {
  struct Case {
    const char* source;
    const char* text;
  };
  // The space in `0. with_x` keeps the float `0.` whole, since `0.with_x` would lex as `0`, `.`
  // and `with_x`. The one in `r #x` keeps the word and the sign from becoming the raw identifier
  // `r#x`.
  const Case cases[] = {
      {"fn f(x: u8) -> u8 { x + 1 }", "fn f(x:u8)->u8{x+1}"},
      {"#[doc = \"a\"] #![x] a::<T>::b", "#[doc=\"a\"]#![x]a::<T>::b"},
      {"self.0. with_x 1 .. 2 r #x", "self.0. with_x 1 ..2 r #x"},
      // A word before `#` may be a prefix: a literal keeps its space too.
      {"[1 #x] 'c' #y", "[1 #x]'c' #y"},
  };
  for (const Case& c : cases) {
    auto lexed = platform::lex_call_site(c.source);
    ASSERT_TRUE(lexed.ok()) << c.source;
    const platform::Vec<uint8_t> bytes = answer_of(*lexed);
    Records records = top_records(bytes);
    ASSERT_EQ(records.texts.size(), 1u) << c.source;
    EXPECT_EQ(records.texts[0], c.text) << c.source;
  }
}

// What text cannot say exactly goes token by token, and runs break
// around it; user spans always go token by token.
TEST(WireTest, TextRunsStopAtWhatTextCannotSay) {
  using platform::make_group;
  using platform::make_ident;
  using platform::make_literal;
  using platform::make_punct;
  struct Case {
    const char* name;
    TokenStream tokens;
    platform::Vec<uint8_t> tags;  // of the top-level records
  };
  // A span other than the call site makes a token the user's. Text records cannot carry such spans
  // for single tokens, so it needs a record of its own.
  const Span user{7};
  TokenTree raw_lifetime = make_ident("r#a");
  // The expected tags show where runs break. In `a`, joint `+`, `b`, the text `a+b` would give `+`
  // back as alone, so the sign goes as punctuation: 4, 1, 4. A run of joint signs leaves the text
  // as a whole, which is why two joint colons give 1, 1. A lone quote before `a` goes by itself
  // because `'a` in text would be a lifetime with a joint quote.
  const Case cases[] = {
      // `self.0. with_x`: the float `0.` then an identifier.
      {"float before ident",
       {make_ident("self"), make_punct('.'), make_literal("0."), make_ident("with_x")},
       {4}},
      {"user span splits the run",
       {make_ident("fn"), make_ident("name", user), make_punct(','), make_ident("x")},
       {4, 0, 4}},
      {"joint before an identifier",
       {make_ident("a"), make_punct('+', Spacing::Joint), make_ident("b")},
       {4, 1, 4}},
      {"joint run ending joint",
       {make_punct(':', Spacing::Joint), make_punct(':', Spacing::Joint)},
       {1, 1}},
      {"joint slashes would start a comment",
       {make_punct('/', Spacing::Joint), make_punct('/'), make_ident("x")},
       {1, 1, 4}},
      {"joint before a lifetime",
       {make_punct('&', Spacing::Joint), make_punct('\'', Spacing::Joint), make_ident("a")},
       {1, 4}},
      {"lone quote", {make_punct('\''), make_ident("a")}, {1, 4}},
      // `-1` lexes as `-` and `1`: the bridge builds those from the record.
      {"negative literal", {make_ident("x"), make_punct('='), make_literal("-1")}, {4, 2}},
      {"raw lifetime", {make_punct('\'', Spacing::Joint), raw_lifetime}, {1, 0}},
      {"invisible group",
       {make_ident("x"), make_group(Delimiter::None, {make_ident("u8")}), make_ident("y")},
       {4, 3, 4}},
      {"group with a user token inside",
       {make_ident("f"), make_group(Delimiter::Parenthesis, {make_ident("a"), make_ident("b", user)})},
       {4, 3}},
      // Found only inside the inner group, after text at every level:
      // what was printed of the outer group is taken back.
      {"group with a user token deep inside",
       {make_ident("a"),
        make_group(Delimiter::Parenthesis,
                   {make_ident("c"),
                    make_group(Delimiter::Bracket, {make_ident("d"), make_ident("u", user)}),
                    make_ident("e")}),
        make_ident("f")},
       {4, 3, 4}},
      {"group with a user span",
       {make_group(Delimiter::Brace, {make_ident("a")}, user), make_ident("z")},
       {3, 4}},
  };
  for (const Case& c : cases) {
    platform::Vec<uint8_t> bytes = answer_of(c.tokens);
    // The tags check how the tokens were split, the decoding afterwards that nothing was lost.
    // Both are needed, since a wrong split may still decode correctly.
    EXPECT_EQ(top_records(bytes).tags, c.tags) << c.name;
    auto decoded = decode_answer(bytes);
    ASSERT_TRUE(decoded.ok()) << c.name << ": " << decoded.error().message;
    EXPECT_TRUE(same(*decoded, c.tokens)) << c.name;
  }
}

TEST(WireTest, GroupsInsideTextCountTowardsTheNestingLimit) {
  // 200 groups with user spans (single records), the innermost holding
  // call-site parentheses nested `inner` deep (one text record).
  for (const uint32_t inner : {56u, 57u}) {
    TokenStream tokens = nested(200);
    // Follows the first child down to the group without children, number 200, whose stream is then
    // filled with the parentheses read from text.
    TokenTree* innermost = &tokens.front();
    while (!innermost->stream.empty()) innermost = &innermost->stream.front();
    auto text = platform::lex_call_site(std::string(inner, '(') + std::string(inner, ')'));
    ASSERT_TRUE(text.ok());
    innermost->stream = *text;
    platform::Vec<uint8_t> bytes = answer_of(tokens);
    auto decoded = decode_answer(bytes);
    if (inner == 56u) {
      ASSERT_TRUE(decoded.ok()) << decoded.error().message;
      EXPECT_TRUE(same(*decoded, tokens));
    } else {
      ASSERT_FALSE(decoded.ok());
      EXPECT_FALSE(decoded.error().abort);
      EXPECT_EQ(decoded.error().message, platform::kNestingMessage);
    }
  }
}

struct Answer {
  // Starts as a failure value; `bytes` is filled only when the call returns 0.
  int32_t code = -1;
  platform::Vec<uint8_t> bytes;
};

Answer call(uint32_t kind, const platform::Vec<uint8_t>& args, const platform::Vec<uint8_t>& item) {
  uint8_t* out = nullptr;
  size_t out_len = 0;
  Answer answer;
  answer.code = bitweave_expand(kind, args.data(), args.size(), item.data(), item.size(), &out, &out_len);
  if (answer.code == 0) {
    // The result is copied before the buffer goes back through `bitweave_free`, which gets the
    // same pointer and length that the call handed out. On any other code the output is neither
    // read nor freed.
    answer.bytes = platform::Vec<uint8_t>(out, out + out_len);
    bitweave_free(out, out_len);
  }
  return answer;
}

std::string abort_message(const Answer& answer) {
  // The text starts after the kind byte and the four length bytes and runs to the end of the
  // answer. Anything else gives a marker that matches no expected message, so the comparison fails
  // with a readable text.
  if (answer.bytes.size() < 5 || answer.bytes[0] != 1) return "<not an abort>";
  return std::string(answer.bytes.begin() + 5, answer.bytes.end());
}

TEST(FfiTest, MalformedInputAndUnknownKindAbort) {
  platform::Vec<uint8_t> empty = platform::wire::encode_stream({});
  Answer garbage = call(0, {7, 7}, empty);
  // Code 0 means only that an answer was produced. Bad input is reported inside that answer, as an
  // abort message.
  ASSERT_EQ(garbage.code, 0);
  // `rfind` from position 0 can only match at the very start, so this tests for a prefix; the
  // detail after it is left open.
  EXPECT_EQ(abort_message(garbage).rfind("bitweave internal error: malformed token stream", 0), 0u)
      << abort_message(garbage);

  Answer unknown = call(9, empty, empty);
  ASSERT_EQ(unknown.code, 0);
  EXPECT_EQ(abort_message(unknown), "bitweave internal error: unknown macro kind 9");

  uint8_t* out = nullptr;
  // Without a place for the length no answer can be handed over, so this is a case for the return
  // code itself.
  EXPECT_NE(bitweave_expand(0, empty.data(), empty.size(), empty.data(), empty.size(), &out, nullptr), 0);
}

TEST(FfiTest, TooDeepInputBecomesCompileErrorTokens) {
  platform::Vec<uint8_t> empty = platform::wire::encode_stream({});
  Answer answer = call(1, empty, platform::wire::encode_stream(nested(300)));
  ASSERT_EQ(answer.code, 0);
  ASSERT_FALSE(answer.bytes.empty());
  // Kind 0, not an abort: the nesting error arises while the item is decoded, yet it comes back as
  // tokens that the compiler can report at the group.
  ASSERT_EQ(answer.bytes[0], 0);
  auto tokens = decode_answer(answer.bytes);
  ASSERT_TRUE(tokens.ok()) << tokens.error().message;
  EXPECT_EQ(platform::to_string(*tokens),
            platform::to_string(platform::to_compile_error(
                platform::error_at(Span{257}, "nesting of delimiters is deeper than 256 levels"))));
  // The error sits at the first group past the limit.
  EXPECT_EQ(tokens->front().span, Span{257});
}

TEST(FfiTest, UserErrorsComeBackAsTokensAndAbortsAsMessages) {
  platform::Vec<uint8_t> empty = platform::wire::encode_stream({});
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
  auto tokens = decode_answer(bad_base.bytes);
  ASSERT_TRUE(tokens.ok()) << tokens.error().message;
  EXPECT_NE(platform::to_string(*tokens).find("compile_error"), std::string::npos);
  // The first token of the error carries the span of `i32`, which ties the message to that
  // argument instead of the whole attribute.
  EXPECT_EQ(tokens->front().span, Span{1});
}

}  // namespace
