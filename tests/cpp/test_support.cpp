/*
 * Turns source text into token streams, runs the expansion on them and searches or compares the
 * result, so tests can be written as plain text. make_source gives the arguments and the item
 * consecutive span ids and keeps a table from id to text and byte range; covered reads that table
 * to turn an error's spans back into words. find_compile_error therefore needs the SourceText of
 * the same expansion, which expand_text hands out on request. Text that does not lex ends the
 * process, while differing tokens come back as a gtest failure that names the place.
 */
#include "test_support.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace testing_support {

using platform::Delimiter;
using platform::Span;
using platform::TokenKind;
using platform::TokenStream;
using platform::TokenTree;

namespace {

// Does not return, so callers may dereference their lex result right after the check. The views
// need not end in a zero byte, hence `%.*s` with explicit lengths, which printf takes as int.
[[noreturn]] void die(std::string_view what, std::string_view text,
                      const std::string& message) {
  std::fprintf(stderr, "test fixture does not lex (%.*s): %s\n%.*s\n",
               static_cast<int>(what.size()), what.data(), message.c_str(),
               static_cast<int>(text.size()), text.data());
  std::abort();
}

// `lexed.spans` is indexed by span id itself, so a text lexed from a later first id has lower
// entries that are not its own. Starting at `first_id` skips them and keeps the places recorded
// for the other text.
void record(std::vector<SourceText::Place>& places,
            const platform::Lexed& lexed, uint32_t first_id,
            SourceText::Origin origin) {
  // The table only grows, so a second text with fewer entries cannot cut off places already
  // written.
  if (places.size() < lexed.spans.size()) places.resize(lexed.spans.size());
  for (size_t id = first_id; id < lexed.spans.size(); ++id) {
    places[id] = SourceText::Place{origin, lexed.spans[id]};
  }
}

std::string_view kind_name(TokenKind kind) {
  switch (kind) {
    case TokenKind::Ident: return "identifier";
    case TokenKind::Punct: return "punctuation";
    case TokenKind::Literal: return "literal";
    case TokenKind::Group: return "group";
  }
  return "?";
}

std::string describe(const TokenTree& tree) {
  return std::string(kind_name(tree.kind)) + " `" + platform::to_string(tree) +
         "`";
}

// The first difference of two streams, or nothing when they agree.
std::optional<std::string> first_difference(const TokenStream& actual,
                                            const TokenStream& expected,
                                            const std::string& where) {
  // Only the common prefix is compared token by token; a length difference is judged after the
  // loop.
  const size_t n = std::min(actual.size(), expected.size());
  for (size_t i = 0; i < n; ++i) {
    const TokenTree& a = actual[i];
    const TokenTree& e = expected[i];
    const std::string at = where + "[" + std::to_string(i) + "]";
    // A group is matched by its delimiter here and by its contents below; the other kinds are
    // matched by their text.
    const bool same_head = a.kind == e.kind && a.raw == e.raw &&
                           (a.kind == TokenKind::Group
                                ? a.delimiter == e.delimiter
                                : a.text == e.text);
    if (!same_head) {
      return at + ": got " + describe(a) + ", expected " + describe(e);
    }
    if (a.kind == TokenKind::Group) {
      // The path grows with each level: a difference in the first token inside the fourth
      // top-level tree is reported at `[3][0]`.
      if (auto inner = first_difference(a.stream, e.stream, at)) return inner;
    }
  }
  // Reached only when the common prefix agrees, so an early mismatch is reported before a missing
  // or extra token. Index `n` exists in the longer stream, and that one is described.
  if (actual.size() != expected.size()) {
    const std::string at = where + "[" + std::to_string(n) + "]";
    if (actual.size() > n) return at + ": extra " + describe(actual[n]);
    return at + ": missing " + describe(expected[n]);
  }
  return std::nullopt;
}

// Writes the code point in one to four bytes, the lead byte holding the top bits and each later
// byte six more. For 0xe9 the lead is 0xc0 | 3 = 0xc3 and the second byte is 0x80 | 0x29 = 0xa9.
void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  } else {
    out.push_back(static_cast<char>(0xf0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  }
}

// Gives -1 for a character that is no hex digit, which callers must test before using the value.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string SourceText::covered(Span first, Span last) const {
  // Id 0 is settled before the table is read, because entry 0 has no text range to cut out.
  if (first.id == 0 && last.id == 0) return "<call_site>";
  if (first.id == 0 || last.id == 0) return "<call_site mixed with a span>";
  if (first.id >= places.size() || last.id >= places.size()) {
    return "<unknown span id>";
  }
  const Place& a = places[first.id];
  const Place& b = places[last.id];
  // Ranges are byte offsets into their own text, so offsets from the arguments and the item cannot
  // be combined.
  if (a.origin != b.origin) return "<spans of different texts>";
  // Without this check the subtraction below could give a length that makes no sense.
  if (b.range.end < a.range.begin) return "<reversed span range>";
  const std::string& text = a.origin == Origin::Args ? args_text : item_text;
  // Ends are exclusive. In `a + b`, with `a` at 0 to 1 and `b` at 4 to 5, the result is the five
  // bytes from 0, blanks between the tokens included.
  return text.substr(a.range.begin, b.range.end - a.range.begin);
}

SourceText make_source(std::string_view args, std::string_view item) {
  SourceText source;
  source.args_text = std::string(args);
  source.item_text = std::string(item);
  platform::Result<platform::Lexed> lexed_args = platform::lex(args, 1);
  if (!lexed_args.ok()) die("arguments", args, lexed_args.error().message);
  // The size of a table indexed by id is the next free id. If the arguments used ids 1 to 3, the
  // size is 4 and the item starts at 4, so no id means two places.
  const auto item_first = static_cast<uint32_t>(lexed_args->spans.size());
  platform::Result<platform::Lexed> lexed_item =
      platform::lex(item, item_first);
  if (!lexed_item.ok()) die("item", item, lexed_item.error().message);
  record(source.places, *lexed_args, 1, SourceText::Origin::Args);
  record(source.places, *lexed_item, item_first, SourceText::Origin::Item);
  source.args = std::move(lexed_args->tokens);
  source.item = std::move(lexed_item->tokens);
  return source;
}

TokenStream lex_or_die(std::string_view text) {
  platform::Result<platform::Lexed> lexed = platform::lex(text);
  if (!lexed.ok()) die("text", text, lexed.error().message);
  return std::move(lexed->tokens);
}

Expanded expand_text(MacroKind kind, std::string_view args,
                     std::string_view item, SourceText* source_out) {
  SourceText source = make_source(args, item);
  ::Expansion expansion = ::expand(kind, source.args, source.item);
  Expanded out{expansion.aborted, std::move(expansion.message),
               std::move(expansion.tokens)};
  // The source is moved out only after the expansion has read its streams. A null `source_out`
  // means the caller does not need the span table.
  if (source_out != nullptr) *source_out = std::move(source);
  return out;
}

std::optional<FoundError> find_compile_error(const TokenStream& tokens,
                                             const SourceText& source) {
  // `:: core :: compile_error ! { "…" }` is eight trees.
  for (size_t i = 0; i + 7 < tokens.size(); ++i) {
    const TokenTree* t = &tokens[i];
    const bool head = t[0].is_punct(':') && t[1].is_punct(':') &&
                      t[2].is_ident("core") && t[3].is_punct(':') &&
                      t[4].is_punct(':') && t[5].is_ident("compile_error") &&
                      t[6].is_punct('!') && t[7].is_group() &&
                      t[7].delimiter == Delimiter::Brace;
    if (!head) continue;
    const TokenTree& body = t[7];
    // A head whose braces hold something other than one literal is passed over and the search goes
    // on.
    if (body.stream.size() != 1 || !body.stream[0].is_literal()) continue;
    std::optional<std::string> message =
        unescape_string_literal(body.stream[0].text);
    if (!message) continue;
    // The covered text runs from the first colon's span to the span of the braces, so an error can
    // underline several tokens when these two differ.
    return FoundError{*std::move(message), source.covered(t[0].span, body.span)};
  }
  return std::nullopt;
}

::testing::AssertionResult tokens_equal(const TokenStream& actual,
                                        std::string_view expected_source) {
  // The expected text must lex on its own; if it does not, the run ends here instead of reporting
  // a difference.
  const TokenStream expected = lex_or_die(expected_source);
  std::optional<std::string> difference =
      first_difference(actual, expected, "");
  if (!difference) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "token streams differ at " << *difference
         << "\n  actual:   " << platform::to_string(actual)
         << "\n  expected: " << platform::to_string(expected);
}

std::optional<std::string> unescape_string_literal(std::string_view literal) {
  if (literal.size() >= 2 && literal[0] == 'r') {
    size_t hashes = 0;
    while (1 + hashes < literal.size() && literal[1 + hashes] == '#') ++hashes;
    // r, the hashes, two quotes and the closing hashes.
    const size_t fence = 1 + hashes;
    // For `r#"a"#` there is one hash, the fence is 2 and the least length is 5. The text has 6
    // bytes, so the closing quote is looked for at 6 - 1 - 1 = 4 and the value is the single byte
    // at 3.
    if (literal.size() < fence + 2 + hashes || literal[fence] != '"') {
      return std::nullopt;
    }
    const size_t close = literal.size() - hashes - 1;
    if (close <= fence || literal[close] != '"' ||
        literal.substr(close + 1) != std::string(hashes, '#')) {
      return std::nullopt;
    }
    return std::string(literal.substr(fence + 1, close - fence - 1));
  }
  // The length check keeps a lone quote from serving as both ends. Prefixed literals such as
  // `b"a"` and suffixed ones fail the quote tests.
  if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') {
    return std::nullopt;
  }
  const std::string_view body = literal.substr(1, literal.size() - 2);
  std::string out;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\\') {
      out.push_back(body[i]);
      continue;
    }
    // Steps onto the character after the backslash; a backslash at the very end has none and makes
    // the literal invalid.
    if (++i >= body.size()) return std::nullopt;
    switch (body[i]) {
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case '0': out.push_back('\0'); break;
      case '\\': out.push_back('\\'); break;
      case '\'': out.push_back('\''); break;
      case '"': out.push_back('"'); break;
      case 'x': {
        // Both digits must lie inside the body: `\x41` gives 4 * 16 + 1 = 65, the letter A.
        if (i + 2 >= body.size()) return std::nullopt;
        const int hi = hex_value(body[i + 1]);
        const int lo = hex_value(body[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
        // Leaves `i` on the second digit, since the loop's own increment moves past it.
        i += 2;
        break;
      }
      case 'u': {
        if (i + 1 >= body.size() || body[i + 1] != '{') return std::nullopt;
        size_t j = i + 2;
        uint32_t cp = 0;
        while (j < body.size() && body[j] != '}') {
          const int v = hex_value(body[j]);
          if (v < 0) return std::nullopt;
          cp = cp * 16 + static_cast<uint32_t>(v);
          ++j;
        }
        if (j >= body.size()) return std::nullopt;
        append_utf8(out, cp);
        // Rests on the closing brace, so the next round starts with the character after it.
        i = j;
        break;
      }
      case '\n':
        // A line continuation skips the following whitespace.
        while (i + 1 < body.size() &&
               (body[i + 1] == ' ' || body[i + 1] == '\t' ||
                body[i + 1] == '\n' || body[i + 1] == '\r')) {
          ++i;
        }
        break;
      // An unknown escape fails the whole literal instead of being copied, so a wrong message is
      // not mistaken for a right one.
      default:
        return std::nullopt;
    }
  }
  return out;
}

}  // namespace testing_support
