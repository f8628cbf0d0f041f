// The bodies of the fuzz targets, shared by the libFuzzer entry points
// (fuzz/fuzz_*.cpp) and the regression replay in the unit tests, so a
// saved crash input runs through exactly the code the fuzzer ran.
//
// Each `run_*` returns an empty string when the input ended the way every
// input must: output tokens, a compile error or an abort message. Any
// other outcome is described in the returned text. Crashes, sanitizer
// reports, leaks and stack overflows show on their own.
//
// Input formats:
//   lexer:        the bytes are the source text.
//   bitfield/bitenum wire: byte 0 picks the mode.
//     even: raw wire bytes. Bytes 1..4 are the little-endian length of the
//           arguments' buffer (clamped to what is left), then the
//           arguments' buffer, then the item's buffer, both handed to the
//           C ABI as the bridge would.
//     odd:  a token recipe (see `Recipe`). Byte 1 is the length of the
//           arguments' recipe, then that recipe, then the item's recipe.
//           Both streams are encoded in the wire form and handed over.
//   text:         source text; the first line is the arguments, the rest
//                 the item. Both macros run on it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "expand.h"
#include "platform/error.h"
#include "platform/lexer.h"
#include "platform/token_tree.h"
#include "platform/vec.h"
#include "platform/wire.h"

#include "ffi.h"

namespace fuzz {

using platform::Delimiter;
using platform::Spacing;
using platform::Span;
using platform::TokenKind;
using platform::TokenStream;
using platform::TokenTree;

// ------------------------------------------------------------ token recipe

// Each recipe byte below 0xF0 picks one token of this table; the bytes
// from 0xF0 open and close groups or take raw text from the input. The
// table holds what the macros look for (storage types, argument names,
// field attributes) and what tends to break parsers (limits of integer
// widths, huge and odd literals, raw identifiers, lone joint punctuation).
struct RecipeToken {
  TokenKind kind;
  const char* text;
  Spacing spacing = Spacing::Alone;
};

inline constexpr RecipeToken kRecipeTable[] = {
    {TokenKind::Ident, "u1"},        {TokenKind::Ident, "u2"},
    {TokenKind::Ident, "u3"},        {TokenKind::Ident, "u7"},
    {TokenKind::Ident, "u8"},        {TokenKind::Ident, "u12"},
    {TokenKind::Ident, "u16"},       {TokenKind::Ident, "u24"},
    {TokenKind::Ident, "u32"},       {TokenKind::Ident, "u64"},
    {TokenKind::Ident, "u127"},      {TokenKind::Ident, "u128"},
    {TokenKind::Ident, "u0"},        {TokenKind::Ident, "u129"},
    {TokenKind::Ident, "i32"},       {TokenKind::Ident, "bool"},
    {TokenKind::Ident, "usize"},     {TokenKind::Ident, "bits"},
    {TokenKind::Ident, "bit"},       {TokenKind::Ident, "rw"},
    {TokenKind::Ident, "r"},         {TokenKind::Ident, "w"},
    {TokenKind::Ident, "stride"},    {TokenKind::Ident, "default"},
    {TokenKind::Ident, "exhaustive"},{TokenKind::Ident, "true"},
    {TokenKind::Ident, "false"},     {TokenKind::Ident, "conditional"},
    {TokenKind::Ident, "Option"},    {TokenKind::Ident, "pub"},
    {TokenKind::Ident, "struct"},    {TokenKind::Ident, "enum"},
    {TokenKind::Ident, "union"},     {TokenKind::Ident, "fn"},
    {TokenKind::Ident, "impl"},      {TokenKind::Ident, "Self"},
    {TokenKind::Ident, "self"},      {TokenKind::Ident, "crate"},
    {TokenKind::Ident, "super"},     {TokenKind::Ident, "where"},
    {TokenKind::Ident, "cfg"},       {TokenKind::Ident, "doc"},
    {TokenKind::Ident, "derive"},    {TokenKind::Ident, "repr"},
    {TokenKind::Ident, "builder"},   {TokenKind::Ident, "MAX"},
    {TokenKind::Ident, "A"},         {TokenKind::Ident, "B"},
    {TokenKind::Ident, "x"},         {TokenKind::Ident, "_"},
    {TokenKind::Ident, "as"},        {TokenKind::Ident, "mut"},
    {TokenKind::Ident, "const"},     {TokenKind::Ident, "dyn"},
    {TokenKind::Ident, "r#type"},    {TokenKind::Ident, "r#A"},
    {TokenKind::Ident, "r#u8"},      {TokenKind::Ident, "r#bits"},
    {TokenKind::Punct, ","},         {TokenKind::Punct, ";"},
    {TokenKind::Punct, ":"},         {TokenKind::Punct, ":", Spacing::Joint},
    {TokenKind::Punct, "="},         {TokenKind::Punct, "=", Spacing::Joint},
    {TokenKind::Punct, "."},         {TokenKind::Punct, ".", Spacing::Joint},
    {TokenKind::Punct, "#"},         {TokenKind::Punct, "!"},
    {TokenKind::Punct, "<"},         {TokenKind::Punct, ">"},
    {TokenKind::Punct, "&"},         {TokenKind::Punct, "*"},
    {TokenKind::Punct, "-"},         {TokenKind::Punct, "-", Spacing::Joint},
    {TokenKind::Punct, "+"},         {TokenKind::Punct, "'", Spacing::Joint},
    {TokenKind::Punct, "?"},         {TokenKind::Punct, "|"},
    {TokenKind::Punct, "@"},         {TokenKind::Punct, "$"},
    {TokenKind::Literal, "0"},       {TokenKind::Literal, "1"},
    {TokenKind::Literal, "2"},       {TokenKind::Literal, "3"},
    {TokenKind::Literal, "5"},       {TokenKind::Literal, "7"},
    {TokenKind::Literal, "8"},       {TokenKind::Literal, "15"},
    {TokenKind::Literal, "16"},      {TokenKind::Literal, "31"},
    {TokenKind::Literal, "32"},      {TokenKind::Literal, "63"},
    {TokenKind::Literal, "64"},      {TokenKind::Literal, "127"},
    {TokenKind::Literal, "128"},     {TokenKind::Literal, "255"},
    {TokenKind::Literal, "256"},     {TokenKind::Literal, "4294967296"},
    {TokenKind::Literal, "18446744073709551616"},
    {TokenKind::Literal, "340282366920938463463374607431768211455"},
    {TokenKind::Literal, "340282366920938463463374607431768211456"},
    {TokenKind::Literal, "99999999999999999999999999999999999999999999"},
    {TokenKind::Literal, "0x10"},    {TokenKind::Literal, "0xFF_u8"},
    {TokenKind::Literal, "0b1010"},  {TokenKind::Literal, "0o17"},
    {TokenKind::Literal, "1_000"},   {TokenKind::Literal, "1u8"},
    {TokenKind::Literal, "7usize"},  {TokenKind::Literal, "-1"},
    {TokenKind::Literal, "1.5"},     {TokenKind::Literal, "1e3"},
    {TokenKind::Literal, "\"s\""},   {TokenKind::Literal, "\"\""},
    {TokenKind::Literal, "r#\"a\"#"},{TokenKind::Literal, "'c'"},
    {TokenKind::Literal, "b'c'"},    {TokenKind::Literal, "b\"b\""},
};
inline constexpr size_t kRecipeTableSize =
    sizeof(kRecipeTable) / sizeof(kRecipeTable[0]);
static_assert(kRecipeTableSize < 0xF0, "recipe bytes from 0xF0 are commands");

// Groups deeper than the wire decoder accepts must be reachable, but not
// so deep that building the recipe's own tree costs much.
inline constexpr size_t kRecipeMaxDepth = platform::kMaxNesting + 8;

// Builds a stream from recipe bytes, numbering spans from `next_span`.
//   < 0xF0  a table token
//   F0..F3  open a group ( { [ or invisible
//   F4      close the innermost group (ignored at the top level)
//   F5 c s  a punctuation character `c`, joint when `s` is odd
//   F6 n …  an identifier of the next n%16 bytes (raw when n >= 0x80)
//   F7 n …  a literal of the next n%32 bytes
//   F8 n d  n%64 nested groups of delimiter d%4 at once
//   F9..FF  a table token, spelled as its own span id for variety
// Unclosed groups are closed at the end; empty text becomes one byte.
inline TokenStream build_recipe(const uint8_t* data, size_t size,
                                uint32_t& next_span) {
  struct Open {
    Delimiter delimiter;
    Span span;
    TokenStream trees;
  };
  platform::Vec<Open> stack(1);
  size_t i = 0;
  auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
  auto take_text = [&](size_t n) {
    n = std::min(n, size - i);
    std::string text(reinterpret_cast<const char*>(data + i), n);
    i += n;
    return text.empty() ? std::string("x") : text;
  };
  auto close = [&] {
    Open done = std::move(stack.back());
    stack.pop_back();
    stack.back().trees.push_back(
        platform::make_group(done.delimiter, std::move(done.trees), done.span));
  };
  auto open = [&](uint8_t which) {
    if (stack.size() > kRecipeMaxDepth) return;
    stack.push_back(Open{static_cast<Delimiter>(which % 4),
                         Span{next_span++}, {}});
  };
  auto table_token = [&](uint8_t b) {
    const RecipeToken& t = kRecipeTable[b % kRecipeTableSize];
    const Span span{next_span++};
    switch (t.kind) {
      case TokenKind::Ident:
        return platform::make_ident(t.text, span);
      case TokenKind::Punct:
        return platform::make_punct(t.text[0], t.spacing, span);
      default:
        return platform::make_literal(t.text, span);
    }
  };
  while (i < size) {
    const uint8_t b = next();
    if (b < 0xF0) {
      stack.back().trees.push_back(table_token(b));
    } else if (b <= 0xF3) {
      open(static_cast<uint8_t>(b - 0xF0));
    } else if (b == 0xF4) {
      if (stack.size() > 1) close();
    } else if (b == 0xF5) {
      const char c = static_cast<char>(next());
      const Spacing spacing = (next() & 1) ? Spacing::Joint : Spacing::Alone;
      stack.back().trees.push_back(
          platform::make_punct(c, spacing, Span{next_span++}));
    } else if (b == 0xF6) {
      const uint8_t n = next();
      TokenTree tree = platform::make_ident("x", Span{next_span++});
      tree.text = take_text(n % 16);
      tree.raw = n >= 0x80;
      stack.back().trees.push_back(std::move(tree));
    } else if (b == 0xF7) {
      const uint8_t n = next();
      stack.back().trees.push_back(
          platform::make_literal(take_text(n % 32), Span{next_span++}));
    } else if (b == 0xF8) {
      const uint8_t n = next() % 64;
      const uint8_t d = next();
      for (uint8_t k = 0; k < n; ++k) open(d);
    } else {
      stack.back().trees.push_back(table_token(b));
    }
  }
  while (stack.size() > 1) close();
  return std::move(stack.back().trees);
}

// ------------------------------------------------------------ checks

struct InputFacts {
  // Texts and span ids of every input token, so the check can tell a
  // token the core made from one it copied. Only tokens that fail the
  // direct checks are looked up, so the texts stay unsorted.
  platform::Vec<std::string_view> idents;
  platform::Vec<std::string_view> literals;
  platform::Vec<char> puncts;
  platform::Vec<uint32_t> spans;  // sorted by finish_facts
  bool utf8 = true;
};

inline bool valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3
                        : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

// Calls `visit(tree, groups around it)` on every tree of `stream`, depth
// first, without recursion.
template <typename Visit>
void walk(const TokenStream& stream, Visit visit) {
  platform::Vec<std::pair<const TokenStream*, size_t>> stack{{&stream, 0}};
  while (!stack.empty()) {
    auto& [current, index] = stack.back();
    if (index == current->size()) {
      stack.pop_back();
      continue;
    }
    const TokenTree& tree = (*current)[index++];
    visit(tree, stack.size() - 1);
    if (tree.is_group()) stack.emplace_back(&tree.stream, 0);
  }
}

// The streams must outlive the facts: the texts are views into them.
inline void add_facts(InputFacts& facts, const TokenStream& stream) {
  walk(stream, [&](const TokenTree& tree, size_t) {
    facts.spans.push_back(tree.span.id);
    switch (tree.kind) {
      case TokenKind::Ident:
        facts.idents.push_back(tree.text);
        break;
      case TokenKind::Literal:
        facts.literals.push_back(tree.text);
        break;
      case TokenKind::Punct:
        facts.puncts.push_back(tree.punct_char());
        break;
      case TokenKind::Group:
      case TokenKind::Text:  // never in input
        break;
    }
    if (facts.utf8 && !valid_utf8(tree.text)) facts.utf8 = false;
  });
}

inline void finish_facts(InputFacts& facts) {
  std::sort(facts.spans.begin(), facts.spans.end());
}

template <typename T, typename U>
bool contains(const platform::Vec<T>& values, const U& value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

inline bool is_punct_char(char c) {
  return c != '\0' &&
         std::string_view("=<>!~+-*/%^&|@.,;:#$?'").find(c) != std::string_view::npos;
}

// What the compiler accepts as one identifier token, judged by our own
// lexer: the text lexes to exactly one identifier of that name.
inline bool lexes_as_ident(const TokenTree& tree) {
  if (tree.raw && (tree.text == "self" || tree.text == "Self" ||
                   tree.text == "super" || tree.text == "crate" ||
                   tree.text == "_")) {
    return false;
  }
  // The lexer's rule, checked directly: this runs on every output token.
  auto start = [](unsigned char c) {
    return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
  };
  if (tree.text.empty() || !start(static_cast<unsigned char>(tree.text[0]))) {
    return false;
  }
  for (char c : tree.text) {
    if (!start(static_cast<unsigned char>(c)) && !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

// The bridge parses every literal's text and accepts one literal, or a
// `-` and a literal.
inline bool lexes_as_literal(const std::string& text) {
  // Numbers with an optional suffix, the bulk of generated literals.
  if (!text.empty() && text[0] >= '0' && text[0] <= '9' &&
      std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
               (c >= 'A' && c <= 'Z') || c == '_';
      })) {
    return true;
  }
  platform::Result<platform::Lexed> lexed = platform::lex(text);
  if (!lexed.ok()) return false;
  const TokenStream& t = lexed->tokens;
  if (t.size() == 1) return t[0].is_literal();
  return t.size() == 2 && t[0].is_punct('-') && t[1].is_literal();
}

// Output tokens as the bridge will rebuild them: every token either copied
// from the input or one the compiler accepts, spans from the input or the
// call site, compile errors with a message, valid UTF-8 throughout when
// the input was.
inline std::string check_tokens(const TokenStream& tokens,
                                const InputFacts& facts) {
  std::string fault;
  walk(tokens, [&](const TokenTree& tree, size_t) {
    if (!fault.empty()) return;
    if (tree.span.id != 0 &&
        !std::binary_search(facts.spans.begin(), facts.spans.end(), tree.span.id)) {
      fault = "output span id " + std::to_string(tree.span.id) +
              " is no input span";
      return;
    }
    if (facts.utf8 && !valid_utf8(tree.text)) {
      fault = "output text is not UTF-8: " + tree.text;
      return;
    }
    switch (tree.kind) {
      case TokenKind::Ident:
        if (tree.text.empty()) {
          fault = "empty identifier in the output";
        } else if (!lexes_as_ident(tree) && !contains(facts.idents, tree.text)) {
          fault = "output identifier `" + tree.text + "` is no identifier";
        }
        break;
      case TokenKind::Punct:
        if (tree.text.size() != 1) {
          fault = "output punctuation of " + std::to_string(tree.text.size()) +
                  " characters";
        } else if (!is_punct_char(tree.text[0]) &&
                   !contains(facts.puncts, tree.text[0])) {
          fault = "output punctuation `" + tree.text + "` is no punctuation";
        }
        break;
      case TokenKind::Literal:
        if (!lexes_as_literal(tree.text) && !contains(facts.literals, tree.text)) {
          fault = "output literal `" + tree.text + "` does not lex as one literal";
        }
        break;
      case TokenKind::Group:
        break;
      case TokenKind::Text:
        fault = "a text tree read back from the answer";
        break;
    }
  });
  if (!fault.empty()) return fault;
  // `compile_error ! { "…" }`: the message must say something.
  auto check_errors = [&](const TokenStream& s) {
    for (size_t i = 0; fault.empty() && i + 2 < s.size(); ++i) {
      if (s[i].is_ident("compile_error") && s[i + 1].is_punct('!') &&
          s[i + 2].is_group() &&
          (s[i + 2].stream.empty() || s[i + 2].stream[0].text == "\"\"")) {
        fault = "compile error without a message";
      }
    }
  };
  check_errors(tokens);
  walk(tokens, [&](const TokenTree& tree, size_t) {
    if (tree.is_group()) check_errors(tree.stream);
  });
  return fault;
}

// Field-by-field equality of trees, spans included.
inline bool same_trees(const TokenStream& a, const TokenStream& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const TokenTree& x = a[i];
    const TokenTree& y = b[i];
    if (x.kind != y.kind || x.span != y.span || x.text != y.text || x.raw != y.raw) return false;
    if (x.is_punct() && x.spacing != y.spacing) return false;
    if (x.is_group() && (x.delimiter != y.delimiter || !same_trees(x.stream, y.stream))) {
      return false;
    }
  }
  return true;
}

// The deepest group nesting in `stream`, without recursion.
inline size_t nesting_depth(const TokenStream& stream) {
  size_t deepest = 0;
  walk(stream, [&](const TokenTree& tree, size_t around) {
    if (tree.is_group()) deepest = std::max(deepest, around + 1);
  });
  return deepest;
}

// Checks the C ABI's answer: exactly one well-formed answer, tokens or a
// non-empty abort message, and, when `expected` (the expansion run
// directly) is given, records that read back to exactly the trees its
// output stands for (text trees lexed back).
inline std::string check_answer(const uint8_t* answer, size_t size,
                                const InputFacts& facts, const Expansion* expected) {
  if (size == 0) return "empty answer";
  const TokenStream expected_trees =
      expected != nullptr ? platform::materialize(expected->tokens) : TokenStream{};
  platform::Result<platform::wire::Answer> back = platform::wire::decode_answer(answer, size);
  if (!back.ok()) {
    // Our lexer reads back no deeper than the limit; the compiler's
    // parser has none.
    if (expected != nullptr && !expected->aborted &&
        nesting_depth(expected_trees) > platform::kMaxNesting) {
      return "";
    }
    return "answer does not decode: " + back.error().message;
  }
  if (expected != nullptr && back->aborted != expected->aborted) {
    return back->aborted ? "answer aborts, the expansion does not"
                         : "answer has tokens, the expansion aborts";
  }
  if (back->aborted) {
    if (back->message.empty()) return "abort without a message";
    if (facts.utf8 && !valid_utf8(back->message)) return "abort message is not UTF-8";
    if (expected != nullptr && back->message != expected->message) {
      return "abort message differs from the expansion's";
    }
    return "";
  }
  if (expected != nullptr && !same_trees(back->tokens, expected_trees)) {
    return "answer reads back as other trees than the expansion made";
  }
  return check_tokens(back->tokens, facts);
}

// One call through the C ABI, as the bridge makes it; the answer is
// compared with the expansion of the inputs the core decodes.
inline std::string call_bridge(MacroKind kind, const platform::Vec<uint8_t>& args,
                               const platform::Vec<uint8_t>& item,
                               const InputFacts& facts) {
  platform::Result<TokenStream> args_trees = platform::wire::decode(args.data(), args.size());
  platform::Result<TokenStream> item_trees = platform::wire::decode(item.data(), item.size());
  Expansion expected;
  const bool direct = args_trees.ok() && item_trees.ok();
  if (direct) expected = expand(kind, args_trees.value(), item_trees.value());
  uint8_t* out = nullptr;
  size_t out_len = 0;
  const int32_t code =
      bitweave_expand(static_cast<uint32_t>(kind), args.data(), args.size(),
                      item.data(), item.size(), &out, &out_len);
  if (code != 0 || out == nullptr) {
    return "bitweave_expand failed with code " + std::to_string(code);
  }
  std::string fault = check_answer(out, out_len, facts, direct ? &expected : nullptr);
  bitweave_free(out, out_len);
  return fault;
}

// ------------------------------------------------------------ targets

inline std::string run_lexer(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::Result<platform::Lexed> lexed = platform::lex(text);
  if (!lexed.ok()) {
    if (lexed.error().message.empty()) return "lexer error without a message";
    if (lexed.error().abort) return "lexer aborted on user text";
    return "";
  }
  const platform::Lexed& out = lexed.value();
  std::string fault;
  bool too_deep = false;
  walk(out.tokens, [&](const TokenTree& tree, size_t around) {
    if (!fault.empty()) return;
    if (tree.span.id == 0 || tree.span.id >= out.spans.size()) {
      fault = "token span id out of the table";
      return;
    }
    const platform::SourceRange r = out.spans[tree.span.id];
    if (r.begin > r.end || r.end > size) fault = "span range outside the text";
    if (tree.is_ident() && tree.text.empty()) fault = "empty identifier";
    if (tree.is_literal() && tree.text.empty()) fault = "empty literal";
    if (tree.is_punct() && (tree.text.size() != 1 || !is_punct_char(tree.text[0]))) {
      fault = "bad punctuation token";
    }
    if (tree.is_group() && around + 1 > platform::kMaxNesting) too_deep = true;
  });
  if (fault.empty() && too_deep) fault = "lexer built groups deeper than the limit";
  return fault;
}

inline std::string run_wire(MacroKind kind, const uint8_t* data, size_t size) {
  if (size == 0) return "";
  platform::Vec<uint8_t> args;
  platform::Vec<uint8_t> item;
  platform::Vec<TokenStream> seen;  // the facts point into these
  InputFacts facts;
  if ((data[0] & 1) == 0) {
    size_t at = 1;
    uint32_t len = 0;
    for (int k = 0; k < 4 && at < size; ++k, ++at) {
      len |= static_cast<uint32_t>(data[at]) << (8 * k);
    }
    const size_t args_len = std::min<size_t>(len, size - at);
    args = platform::Vec<uint8_t>(data + at, data + at + args_len);
    item = platform::Vec<uint8_t>(data + at + args_len, data + size);
    // What the core sees, for telling copied tokens from made ones.
    for (const auto* buffer : {&args, &item}) {
      platform::Result<TokenStream> decoded =
          platform::wire::decode(buffer->data(), buffer->size());
      if (decoded.ok()) seen.push_back(std::move(decoded).value());
    }
    for (const TokenStream& stream : seen) add_facts(facts, stream);
  } else {
    const size_t args_len = size > 1 ? std::min<size_t>(data[1], size - 2) : 0;
    uint32_t next_span = 1;
    TokenStream args_stream = build_recipe(data + 2, size > 1 ? args_len : 0, next_span);
    TokenStream item_stream =
        size > 2 + args_len
            ? build_recipe(data + 2 + args_len, size - 2 - args_len, next_span)
            : TokenStream{};
    args = platform::wire::encode_stream(args_stream);
    item = platform::wire::encode_stream(item_stream);
    seen.push_back(std::move(args_stream));
    seen.push_back(std::move(item_stream));
    for (const TokenStream& stream : seen) add_facts(facts, stream);
  }
  finish_facts(facts);
  return call_bridge(kind, args, item, facts);
}

inline std::string run_text(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t newline = text.find('\n');
  const std::string_view args_text =
      newline == std::string_view::npos ? text : text.substr(0, newline);
  const std::string_view item_text =
      newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
  platform::Result<platform::Lexed> args = platform::lex(args_text, 1);
  if (!args.ok()) return args.error().message.empty() ? "lexer error without a message" : "";
  platform::Result<platform::Lexed> item =
      platform::lex(item_text, static_cast<uint32_t>(args->spans.size()));
  if (!item.ok()) return item.error().message.empty() ? "lexer error without a message" : "";
  InputFacts facts;
  add_facts(facts, args->tokens);
  add_facts(facts, item->tokens);
  finish_facts(facts);
  const platform::Vec<uint8_t> args_wire = platform::wire::encode_stream(args->tokens);
  const platform::Vec<uint8_t> item_wire = platform::wire::encode_stream(item->tokens);
  for (MacroKind kind : {MacroKind::Bitfield, MacroKind::Bitenum}) {
    std::string fault = call_bridge(kind, args_wire, item_wire, facts);
    if (!fault.empty()) {
      return std::string(kind == MacroKind::Bitfield ? "bitfield: " : "bitenum: ") + fault;
    }
  }
  return "";
}

// By the name the fuzz binaries and the regression directories carry.
inline std::string run_target(std::string_view target, const uint8_t* data,
                              size_t size) {
  if (target == "fuzz_lexer") return run_lexer(data, size);
  if (target == "fuzz_bitfield_wire") return run_wire(MacroKind::Bitfield, data, size);
  if (target == "fuzz_bitenum_wire") return run_wire(MacroKind::Bitenum, data, size);
  if (target == "fuzz_text") return run_text(data, size);
  return "unknown fuzz target " + std::string(target);
}

}  // namespace fuzz
