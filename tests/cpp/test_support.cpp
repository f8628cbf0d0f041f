/*
 * Lexes macro arguments and items into token streams that share one numbering of span ids, runs
 * the expansion on them, and turns the result into values and text that tests can compare. A span
 * id means something only together with the SourceText that assigned it, so expand_text can hand
 * its source back through source_out for find_compile_error and render_golden. For golden files,
 * find_attribute_use cuts the two texts out of a whole file and keeps their offsets, from which
 * render_golden maps ids back to lines and columns. pretty_print lays out the output trees,
 * lexes_back checks that this text still stands for the same tokens, and line_diff explains a
 * mismatch between two texts.
 */
#include "test_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "platform/lexical.h"

namespace testing_support {

using platform::Delimiter;
using platform::Spacing;
using platform::Span;
using platform::TokenKind;
using platform::TokenStream;
using platform::TokenTree;

namespace {

// Ends the whole process rather than failing one test: a fixture that does not lex leaves its
// callers no stream to return. The what argument says which input was being lexed.
[[noreturn]] void die(std::string_view what, std::string_view text,
                      const std::string& message) {
  // A string_view need not end in a null byte, so both views are printed with an explicit length.
  std::fprintf(stderr, "test fixture does not lex (%.*s): %s\n%.*s\n",
               static_cast<int>(what.size()), what.data(), message.c_str(),
               static_cast<int>(text.size()), text.data());
  std::abort();
}

void record(platform::Vec<SourceText::Place>& places,
            const platform::Lexed& lexed, uint32_t first_id,
            SourceText::Origin origin) {
  // Span ids index the spans table directly. The table grows but never shrinks here, and the copy
  // starts at first_id, so a second call for a later id range leaves the places of the first text
  // as they were.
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
    case TokenKind::Text: return "text";
  }
  return "?";
}

std::string describe(const TokenTree& tree) {
  std::string text = std::string(kind_name(tree.kind)) + " `" +
                     platform::to_string(tree) + "`";
  if (tree.is_punct()) {
    text += tree.spacing == Spacing::Joint ? " (joint)" : " (alone)";
  }
  return text;
}

// No suits expected text written by hand, as in tokens_equal; Yes is for lexes_back, where the
// printed spacing is itself under test.
enum class CompareSpacing : bool { No, Yes };

// The first difference of two streams, or nothing when they agree.
platform::Optional<std::string> first_difference(platform::TokenSlice actual,
                                            platform::TokenSlice expected,
                                            const std::string& where,
                                            CompareSpacing spacing) {
  // The common prefix is compared first and the lengths last, so a tree missing in the middle
  // usually shows up as a mismatch at its index, not as a missing tree at the end.
  const size_t n = std::min(actual.size(), expected.size());
  for (size_t i = 0; i < n; ++i) {
    const TokenTree& a = actual[i];
    const TokenTree& e = expected[i];
    // The path grows with each level of recursion: a difference in the first tree of the group at
    // index 3 is reported at [3][0].
    const std::string at = where + "[" + std::to_string(i) + "]";
    // A group is matched by its delimiter here and by its contents in the recursion below; other
    // trees are matched by text. Spacing counts for punctuation alone, and spans are not compared
    // at all.
    const bool same_head =
        a.kind == e.kind && a.raw == e.raw &&
        (a.kind == TokenKind::Group ? a.delimiter == e.delimiter
                                    : a.text == e.text) &&
        (spacing == CompareSpacing::No || !a.is_punct() ||
         a.spacing == e.spacing);
    if (!same_head) {
      return at + ": got " + describe(a) + ", expected " + describe(e);
    }
    if (a.kind == TokenKind::Group) {
      if (auto inner = first_difference(a.stream, e.stream, at, spacing)) {
        return inner;
      }
    }
  }
  if (actual.size() != expected.size()) {
    const std::string at = where + "[" + std::to_string(n) + "]";
    if (actual.size() > n) return at + ": extra " + describe(actual[n]);
    return at + ": missing " + describe(expected[n]);
  }
  return platform::none;
}

void append_utf8(std::string& out, uint32_t cp) {
  // Each branch holds the high bits in a lead byte and six bits in each following byte. For cp
  // 0xe9 the second branch gives 0xc0 | 3 = 0xc3, then 0x80 | 0x29 = 0xa9.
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

// Keeps raw spans and the stream index, so that find_compile_error can turn the spans into input
// text while render_golden turns them into positions and skips the trees.
struct LocatedError {
  std::string message;  // unescaped
  Span first;           // the span of the path
  Span last;            // the span of the brace group
  size_t index;         // of its first tree in the stream
};

// `:: core :: compile_error ! { "…" }` is eight trees.
constexpr size_t kCompileErrorTrees = 8;

// The first `::core::compile_error! { "…" }` at the top level of `tokens`.
platform::Optional<LocatedError> locate_compile_error(const TokenStream& tokens) {
  // Adding to i instead of subtracting from the size keeps the unsigned test right for streams
  // shorter than eight trees, and keeps t[0] to t[7] in range.
  for (size_t i = 0; i + kCompileErrorTrees <= tokens.size(); ++i) {
    const TokenTree* t = &tokens[i];
    const bool head = t[0].is_punct(':') && t[1].is_punct(':') &&
                      t[2].is_ident("core") && t[3].is_punct(':') &&
                      t[4].is_punct(':') && t[5].is_ident("compile_error") &&
                      t[6].is_punct('!') && t[7].is_group() &&
                      t[7].delimiter == Delimiter::Brace;
    if (!head) continue;
    const TokenTree& body = t[7];
    // A call of the right shape whose body is not exactly one readable string literal is passed
    // over, and the search goes on behind it.
    if (body.stream.size() != 1 || !body.stream[0].is_literal()) continue;
    platform::Optional<std::string> message =
        unescape_string_literal(body.stream[0].text);
    if (!message) continue;
    return LocatedError{*std::move(message), t[0].span, body.span, i};
  }
  return platform::none;
}

// Returns -1 for anything but a hex digit, which the escape decoder takes as a malformed literal.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Returns the input text from the start of first to the end of last, including whatever lies
// between them. Cases without such a text give a marker in angle brackets, so a failed comparison
// in a test shows the reason.
std::string SourceText::covered(Span first, Span last) const {
  if (first.id == 0 && last.id == 0) return "<call_site>";
  if (first.id == 0 || last.id == 0) return "<call_site mixed with a span>";
  if (first.id >= places.size() || last.id >= places.size()) {
    return "<unknown span id>";
  }
  const Place& a = places[first.id];
  const Place& b = places[last.id];
  if (a.origin != b.origin) return "<spans of different texts>";
  // Without this check the unsigned length below would wrap around and substr would return
  // everything to the end of the text.
  if (b.range.end < a.range.begin) return "<reversed span range>";
  const std::string& text = a.origin == Origin::Args ? args_text : item_text;
  return text.substr(a.range.begin, b.range.end - a.range.begin);
}

SourceText make_source(std::string_view args, std::string_view item) {
  SourceText source;
  source.args_text = std::string(args);
  source.item_text = std::string(item);
  // Numbering starts at 1 because id 0 stands for the call site.
  platform::Result<platform::Lexed> lexed_args = platform::lex(args, 1);
  if (!lexed_args.ok()) die("arguments", args, lexed_args.error().message);
  // The item continues where the arguments stopped, so one id names one place across both texts.
  // If the arguments leave four entries in spans, they own ids 1 to 3 and the item starts at 4.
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
  // The tests look at the trees the output stands for.
  Expanded out{expansion.aborted, std::move(expansion.message),
               platform::materialize(std::move(expansion.tokens))};
  // The source is moved out last, since the expansion reads its streams. A caller that wants to
  // resolve spans in the result must pass source_out; null drops the source.
  if (source_out != nullptr) *source_out = std::move(source);
  return out;
}

platform::Optional<FoundError> find_compile_error(const TokenStream& tokens,
                                             const SourceText& source) {
  // An empty result covers both a stream without such a call and one whose message could not be
  // unescaped.
  platform::Optional<LocatedError> located = locate_compile_error(tokens);
  if (!located) return platform::none;
  return FoundError{std::move(located->message),
                    source.covered(located->first, located->last)};
}

::testing::AssertionResult tokens_equal(platform::TokenSlice actual,
                                        std::string_view expected_source) {
  const TokenStream expected = lex_or_die(expected_source);
  // The temporary stream lives until the end of this statement, which is long enough because the
  // difference comes back as a string of its own. Spacing is ignored, so the expected source may
  // be laid out freely.
  platform::Optional<std::string> difference = first_difference(
      platform::materialize(TokenStream(actual.begin(), actual.end())),
      expected, "", CompareSpacing::No);
  if (!difference) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "token streams differ at " << *difference
         << "\n  actual:   " << platform::to_string(actual)
         << "\n  expected: " << platform::to_string(expected);
}

platform::Optional<std::string> unescape_string_literal(std::string_view literal) {
  // Raw strings come first because they have no escapes: their content is copied as it stands
  // between the fences.
  if (literal.size() >= 2 && literal[0] == 'r') {
    size_t hashes = 0;
    while (1 + hashes < literal.size() && literal[1 + hashes] == '#') ++hashes;
    // r, the hashes, two quotes and the closing hashes.
    const size_t fence = 1 + hashes;
    if (literal.size() < fence + 2 + hashes || literal[fence] != '"') {
      return platform::none;
    }
    // Index of the closing quote, counted from the end. For r#"a"# there is one hash, fence is 2
    // and close is 6 - 1 - 1 = 4, so the content is the single character at index 3.
    const size_t close = literal.size() - hashes - 1;
    if (close <= fence || literal[close] != '"' ||
        literal.substr(close + 1) != std::string(hashes, '#')) {
      return platform::none;
    }
    return std::string(literal.substr(fence + 1, close - fence - 1));
  }
  // Whatever does not start with a plain quote, such as a number or a prefixed string, is refused
  // here.
  if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') {
    return platform::none;
  }
  const std::string_view body = literal.substr(1, literal.size() - 2);
  std::string out;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\\') {
      out.push_back(body[i]);
      continue;
    }
    // Steps onto the character after the backslash; a body that ends in a backslash has none and
    // is refused.
    if (++i >= body.size()) return platform::none;
    switch (body[i]) {
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case '0': out.push_back('\0'); break;
      case '\\': out.push_back('\\'); break;
      case '\'': out.push_back('\''); break;
      case '"': out.push_back('"'); break;
      case 'x': {
        // Both digits must lie inside the body. \x41 gives 4 * 16 + 1 = 65, the letter A, and i
        // then rests on the last digit for the loop to step past.
        if (i + 2 >= body.size()) return platform::none;
        const int hi = hex_value(body[i + 1]);
        const int lo = hex_value(body[i + 2]);
        if (hi < 0 || lo < 0) return platform::none;
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        break;
      }
      case 'u': {
        if (i + 1 >= body.size() || body[i + 1] != '{') return platform::none;
        size_t j = i + 2;
        uint32_t cp = 0;
        while (j < body.size() && body[j] != '}') {
          const int v = hex_value(body[j]);
          if (v < 0) return platform::none;
          cp = cp * 16 + static_cast<uint32_t>(v);
          ++j;
        }
        if (j >= body.size()) return platform::none;
        append_utf8(out, cp);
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
      default:
        return platform::none;
    }
  }
  return out;
}

// ------------------------------------------------------------ golden files

namespace {

// This and the helpers below accept null and answer false, because a tree at the edge of a stream
// has no neighbour. Once one of them has returned true, the pointer can be dereferenced.
bool is_punct_tree(const TokenTree* tree) {
  return tree != nullptr && tree->is_punct();
}
bool is_joint(const TokenTree* tree) {
  return is_punct_tree(tree) && tree->spacing == Spacing::Joint;
}
bool punct_is(const TokenTree* tree, char c) {
  return tree != nullptr && tree->is_punct(c);
}
bool group_is(const TokenTree* tree, Delimiter delimiter) {
  return tree != nullptr && tree->is_group() && tree->delimiter == delimiter;
}
// A parenthesis or bracket group: one that follows a name without a space.
bool is_call_group(const TokenTree* tree) {
  return group_is(tree, Delimiter::Parenthesis) ||
         group_is(tree, Delimiter::Bracket);
}
bool is_ident_among(const TokenTree* tree,
                    std::initializer_list<std::string_view> words) {
  if (tree == nullptr) return false;
  for (std::string_view word : words) {
    if (tree->is_ident(word)) return true;
  }
  return false;
}

// Groups give an empty string: their callers write the delimiters with open_text and close_text
// and handle the contents separately.
std::string tree_text(const TokenTree& tree) {
  switch (tree.kind) {
    case TokenKind::Ident: return (tree.raw ? "r#" : "") + tree.text;
    case TokenKind::Punct:
    case TokenKind::Literal:
    case TokenKind::Text: return tree.text;
    case TokenKind::Group: break;
  }
  return "";
}

std::string_view open_text(Delimiter delimiter) {
  switch (delimiter) {
    case Delimiter::Parenthesis: return "(";
    case Delimiter::Brace: return "{";
    case Delimiter::Bracket: return "[";
    case Delimiter::None: return "\u00ab";  // no source form: shown as «…»
  }
  return "";
}
std::string_view close_text(Delimiter delimiter) {
  switch (delimiter) {
    case Delimiter::Parenthesis: return ")";
    case Delimiter::Brace: return "}";
    case Delimiter::Bracket: return "]";
    case Delimiter::None: return "\u00bb";
  }
  return "";
}

// Decides the space before each tree of one stream, walked in order. The
// only rule that the tokens fix: a joint punctuation character touches the
// next tree and an alone one never touches a following punctuation
// character. The others are for reading, and none of them can change what
// the text lexes back to.
class Spacer {
 public:
  // Whether a space goes before `next` (`after` is the tree behind it);
  // then `next` becomes the previous tree.
  bool space_before(const TokenTree& next, const TokenTree* after) {
    // All three answers depend on prev_ and the flags as the previous tree left them, so they are
    // computed before any state changes. The trees are kept by pointer and the stream must stay in
    // place during the walk.
    const bool opens = opens_generics(next, after);
    const bool closes = closes_generics(next);
    const bool space = decide(next, after, opens, closes);
    // Decides between prefix and binary use from what comes before: in "= -1" the minus follows
    // punctuation and touches the 1, while in "a - b" it follows a name and is spaced. A group's
    // first tree has no predecessor and counts as prefix.
    prefix_ = next.is_punct() && next.spacing == Spacing::Alone &&
              (next.is_punct('!') ||
               ((next.is_punct('&') || next.is_punct('-') ||
                 next.is_punct('*')) &&
                (prev_ == nullptr || prev_->is_punct())));
    opened_ = opens;
    closed_ = closes;
    if (opens) ++open_generics_;
    if (closes) --open_generics_;
    before_prev_ = prev_;
    prev_ = &next;
    return space;
  }

  // Inside `<…>`, whose commas do not end a line.
  bool in_generics() const { return open_generics_ > 0; }

 private:
  // `Result<`, `UInt::<`, `fn name<`, `impl<`: a `<` of generics rather
  // than a comparison or the start of `<<` or `<=`.
  bool opens_generics(const TokenTree& next, const TokenTree* after) const {
    // A joint < with punctuation behind it is the first half of a longer operator.
    if (!next.is_punct('<') || prev_ == nullptr ||
        (next.spacing == Spacing::Joint && is_punct_tree(after))) {
      return false;
    }
    if (prev_->is_punct(':')) return punct_is(before_prev_, ':');
    if (!prev_->is_ident()) return false;
    // Telling generics from a comparison goes by spelling: a capital first letter suggests a type,
    // so "Vec<" opens generics and "a < b" does not. Lower-case names need impl, or a keyword such
    // as fn in front of them.
    const bool type_name = !prev_->text.empty() && prev_->text[0] >= 'A' &&
                           prev_->text[0] <= 'Z';
    return type_name || prev_->is_ident("impl") ||
           is_ident_among(before_prev_,
                          {"fn", "struct", "enum", "union", "trait", "type"});
  }
  // A `>` that is not the end of `->` or `=>`, while generics are open.
  bool closes_generics(const TokenTree& next) const {
    // Requiring an open < keeps the counter from going below zero. In Vec<Vec<u8>> it rises to 2
    // and each > takes off one.
    return next.is_punct('>') && open_generics_ > 0 &&
           !(is_joint(prev_) && (prev_->is_punct('-') || prev_->is_punct('=')));
  }

  bool decide(const TokenTree& next, const TokenTree* after, bool opens,
              bool closes) const {
    const TokenTree* prev = prev_;
    // This comes before every reading rule, because a space after a joint character would make it
    // lex back as alone.
    if (prev == nullptr || is_joint(prev)) return false;
    // The opposite case: without a space, two separate punctuation characters would lex back as
    // joined.
    if (prev->is_punct() && next.is_punct()) return true;
    if (next.is_punct()) {
      switch (next.punct_char()) {
        case ',':
        case ';':
        case '?':
          return false;
        case '.':
          // `self.x`, `f().x`, `0.x`; a float `0.` or a tuple index keeps
          // its space, as `0.1` would lex as one literal.
          if (prev->is_ident() || prev->is_group()) return false;
          // For a whole number before a dot, the space is dropped only if a name follows, as in
          // 0.x; a digit after the dot would merge into a float.
          return !(prev->is_literal() &&
                   prev->text.find('.') == std::string::npos &&
                   after != nullptr && after->is_ident());
        case ':':
          // `x: u8`, `Self::new`; but a path after a keyword keeps its
          // space: `impl ::core::default::Default`.
          if (next.spacing == Spacing::Joint && prev->is_ident() &&
              !prev->raw && platform::is_keyword(prev->text) &&
              !is_ident_among(prev, {"self", "Self", "super", "crate"})) {
            return true;
          }
          return !(prev->is_ident() || prev->is_group());
        case '!':
          // A macro call: `assert!(…)`.
          return !(prev->is_ident() && after != nullptr && after->is_group());
        default:
          return !(opens || closes);
      }
    }
    if (prev->is_punct()) {
      if (prev->is_punct('.')) return false;
      // The second colon of a path touches the name behind it, as in Self::new. A single colon, as
      // in "x: u8", falls through to the space at the end.
      if (prev->is_punct(':') && is_joint(before_prev_) &&
          before_prev_->is_punct(':')) {
        return false;
      }
      if (prev->is_punct('#')) return !group_is(&next, Delimiter::Bracket);
      // A prefix operator touches its operand, but a macro's ! keeps a space before braces:
      // "compile_error! {" against "!x".
      if (prefix_) return group_is(&next, Delimiter::Brace);
      if (opened_) return false;
      // After a closing > a parameter list touches, as in "fn f<T>(x)", while a name or a brace is
      // set apart.
      if (closed_) return !group_is(&next, Delimiter::Parenthesis);
      return true;
    }
    // With no punctuation on either side, a space is needed between two words; a name touches its
    // parenthesis or bracket, as in f(x) and a[0].
    return !(prev->is_ident() && is_call_group(&next));
  }

  const TokenTree* prev_ = nullptr;
  const TokenTree* before_prev_ = nullptr;
  // `prev_` is a prefix operator (`!x`, `&self`, `-1`) or a macro's `!`.
  bool prefix_ = false;
  bool opened_ = false;
  bool closed_ = false;
  int open_generics_ = 0;
};

// Lays out trees in two modes: lines and block break and indent brace contents, while inline_tree
// keeps a group and everything in it on one line. Text goes through write and newline, which share
// one flag for the start of a line.
class PrettyPrinter {
 public:
  // Trees at the top level or directly inside braces: items, statements,
  // fields, arms and attributes each end their line.
  void lines(const TokenStream& stream) {
    // Each stream gets its own Spacer, so neighbours and open generics never carry over a group's
    // border.
    Spacer spacer;
    for (size_t i = 0; i < stream.size(); ++i) {
      const TokenTree& tree = stream[i];
      const TokenTree* after = i + 1 < stream.size() ? &stream[i + 1] : nullptr;
      const bool space = spacer.space_before(tree, after);
      // Braces become an indented block only at this level; braces inside parentheses or brackets
      // are reached through inline_tree and stay on the line.
      if (group_is(&tree, Delimiter::Brace)) {
        block(tree, space);
      } else {
        inline_tree(tree, space);
      }
      // Tested after space_before has counted the current tree, so the comma in "Map<K, V>" does
      // not break the line.
      if (ends_line(stream, i) && !spacer.in_generics()) newline();
    }
  }

  std::string take() {
    // Ends the last line if it is still open; an empty stream yields an empty string. The buffer
    // is moved out, so the printer is finished after this call.
    newline();
    return std::move(out_);
  }

 private:
  static bool ends_line(const TokenStream& stream, size_t i) {
    const TokenTree& tree = stream[i];
    const TokenTree* after = i + 1 < stream.size() ? &stream[i + 1] : nullptr;
    // A joint character has to touch the next tree, so no line may end behind it.
    if ((tree.is_punct(';') || tree.is_punct(',')) &&
        tree.spacing == Spacing::Alone) {
      return true;
    }
    if (group_is(&tree, Delimiter::Bracket) && i >= 1) {
      // `#[…]` and `#![…]`.
      const TokenTree& before = stream[i - 1];
      return before.is_punct('#') ||
             (before.is_punct('!') && i >= 2 && is_joint(&stream[i - 2]) &&
              stream[i - 2].is_punct('#'));
    }
    if (group_is(&tree, Delimiter::Brace)) {
      // `} else {`, `},`, `};`, `}.x` continue the line.
      const bool continues =
          after != nullptr &&
          (after->is_ident("else") || punct_is(after, ',') ||
           punct_is(after, ';') || punct_is(after, '.') ||
           punct_is(after, '?'));
      // A closing brace that is the last tree of its stream also ends the line.
      return !continues;
    }
    return false;
  }

  void block(const TokenTree& group, bool space) {
    write("{", space);
    if (group.stream.empty()) {
      write("}", false);
      return;
    }
    newline();
    ++depth_;
    lines(group.stream);
    // newline does not indent; the next write does. Lowering the depth before writing the brace
    // therefore lines it up with the line that opened the block.
    newline();
    --depth_;
    write("}", false);
  }

  // Inside parentheses and brackets everything stays on one line.
  void inline_tree(const TokenTree& tree, bool space) {
    if (!tree.is_group()) {
      write(tree_text(tree), space);
      return;
    }
    const bool braces = tree.delimiter == Delimiter::Brace;
    write(open_text(tree.delimiter), space);
    Spacer spacer;
    for (size_t i = 0; i < tree.stream.size(); ++i) {
      const TokenTree* after =
          i + 1 < tree.stream.size() ? &tree.stream[i + 1] : nullptr;
      // Called for the first tree too, although its answer is not used there, because the call
      // also moves the Spacer forward.
      const bool inner_space = spacer.space_before(tree.stream[i], after);
      // Contents of braces get a space inside each end, as in "{ x }"; other delimiters touch
      // their contents, and empty braces print as "{}".
      inline_tree(tree.stream[i], i == 0 ? braces : inner_space);
    }
    write(close_text(tree.delimiter), braces && !tree.stream.empty());
  }

  void write(std::string_view text, bool space) {
    // Indentation waits for the first text of a line, so blank lines carry no trailing spaces, and
    // a requested space is dropped there.
    if (at_line_start_) {
      out_.append(static_cast<size_t>(depth_) * 4, ' ');
      at_line_start_ = false;
    } else if (space) {
      out_ += ' ';
    }
    out_ += text;
  }

  void newline() {
    // Repeated calls add no blank lines, so block and take can ask for a line end without knowing
    // whether ends_line already caused one.
    if (at_line_start_) return;
    out_ += '\n';
    at_line_start_ = true;
  }

  std::string out_;
  int depth_ = 0;
  bool at_line_start_ = true;
};

// Line and column (1-based, columns in characters) of byte offsets.
class LineTable {
 public:
  explicit LineTable(std::string_view text) : text_(text) {
    starts_.push_back(0);
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') starts_.push_back(i + 1);
    }
  }
  std::string position(size_t offset) const {
    // The offset just behind the last byte is accepted, since the end of a range may lie there.
    if (offset > text_.size()) return "?";
    size_t line = 0;
    while (line + 1 < starts_.size() && starts_[line + 1] <= offset) ++line;
    // For the text "ab", newline, "cd" the lines start at 0 and 3. Offset 4 falls in the second
    // line with one character before it, which gives 2:2.
    size_t column = 1;
    for (size_t i = starts_[line]; i < offset; ++i) {
      // UTF-8 continuation bytes belong to the character before them.
      if ((static_cast<unsigned char>(text_[i]) & 0xc0) != 0x80) ++column;
    }
    return std::to_string(line + 1) + ":" + std::to_string(column);
  }

 private:
  std::string_view text_;
  platform::Vec<size_t> starts_;
};

// Where the span ids of one expansion point in the input file.
class SpanPlaces {
 public:
  // The attribute use and the source are held by reference and the file text as a view, so all
  // three must outlive this object.
  SpanPlaces(std::string_view file_text, const AttributeUse& use,
             const SourceText& source)
      : file_text_(file_text), lines_(file_text), use_(use), source_(source) {}

  // [begin, end) in the file; none for the call site or an unknown id.
  platform::Optional<std::pair<size_t, size_t>> range(Span span) const {
    if (span.id == 0 || span.id >= source_.places.size()) return platform::none;
    const SourceText::Place& place = source_.places[span.id];
    if (place.origin == SourceText::Origin::CallSite) return platform::none;
    // Places are relative to the text that was lexed, so the offset of that text in the file is
    // added. With the arguments of #[bitfield(u32)] starting at 11, the range [0, 3) becomes [11,
    // 14).
    const size_t base = place.origin == SourceText::Origin::Args
                            ? use_.args_offset
                            : use_.item_offset;
    return std::make_pair(base + place.range.begin, base + place.range.end);
  }
  std::string at(Span span) const {
    if (span.id == 0) return "call_site";
    auto where = range(span);
    return where ? lines_.position(where->first) : "?";
  }
  std::string between(Span first, Span last) const {
    if (first.id == 0 && last.id == 0) return "call_site";
    auto a = range(first);
    auto b = range(last);
    // The end position is exclusive: it names the column just behind the last character. Where no
    // range exists, at supplies "call_site" or "?" for that side.
    return (a ? lines_.position(a->first) : at(first)) + ".." +
           (b ? lines_.position(b->second) : at(last));
  }
  std::string text(Span span) const {
    auto where = range(span);
    if (!where) return "";
    return std::string(
        file_text_.substr(where->first, where->second - where->first));
  }

 private:
  std::string_view file_text_;
  LineTable lines_;
  const AttributeUse& use_;
  const SourceText& source_;
};

// One line of text for a comment: newlines escaped, long texts cut.
std::string one_line(std::string_view text, size_t limit = 60) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c != '\r') {
      out += c;
    }
  }
  // The limit applies to the escaped text, so a newline counts as two, and the ellipsis comes on
  // top of it.
  if (out.size() > limit) out = out.substr(0, limit) + "…";
  return out;
}

// Trees [skip_begin, skip_end) of `stream` are left out (the compile
// error, whose spans its own line shows).
void list_user_spans(const TokenStream& stream, const SpanPlaces& places,
                     std::string& out, size_t skip_begin = 0,
                     size_t skip_end = 0) {
  for (size_t i = 0; i < stream.size(); ++i) {
    // Skipping a tree also skips everything nested in it.
    if (i >= skip_begin && i < skip_end) continue;
    const TokenTree& tree = stream[i];
    if (tree.span.id != 0) {
      std::string shown =
          tree.is_group() ? std::string(open_text(tree.delimiter)) + "…" +
                                std::string(close_text(tree.delimiter))
                          : one_line(tree_text(tree));
      out += "// span  " + shown + "  @" + places.at(tree.span);
      const std::string input = places.text(tree.span);
      // A token whose span points at other text (a reused span, a doc
      // comment turned into an attribute) says what it points at.
      if (!tree.is_group() && input != tree_text(tree)) {
        out += "  (input: " + one_line(input) + ")";
      }
      out += "\n";
    }
    // A group is searched even if its own span is the call site, since its contents may still come
    // from the user. The skip range is not passed on, because its indexes belong to the outer
    // stream.
    if (tree.is_group()) list_user_spans(tree.stream, places, out);
  }
}

platform::Vec<std::string_view> split_lines(std::string_view text) {
  platform::Vec<std::string_view> lines;
  size_t start = 0;
  // A final newline adds no empty line, but empty lines in the middle are kept. The views point
  // into the text, which must outlive them.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The spacing that source text can express. Joint spacing only joins a
// punctuation character to the next one (or a `'` to its lifetime name);
// before anything else no text can show it, and the compiler reads it as
// alone, so the printer's touching form stands for both.
TokenStream with_source_spacing(TokenStream tokens) {
  // Works on its own copy and descends into groups. The last punctuation of a stream has no
  // successor and becomes alone, whatever delimiter follows in the text; a quote keeps its
  // spacing.
  for (size_t i = 0; i < tokens.size(); ++i) {
    TokenTree& tree = tokens[i];
    if (tree.is_group()) {
      tree.stream = with_source_spacing(std::move(tree.stream));
    } else if (tree.is_punct() && !tree.is_punct('\'') &&
               !(i + 1 < tokens.size() && tokens[i + 1].is_punct())) {
      tree.spacing = Spacing::Alone;
    }
  }
  return tokens;
}

}  // namespace

std::string pretty_print(const TokenStream& tokens) {
  PrettyPrinter printer;
  // The stream is materialized first, as in lexes_back, so both work on the same trees.
  printer.lines(platform::materialize(tokens));
  return printer.take();
}

::testing::AssertionResult lexes_back(const TokenStream& tokens,
                                      std::string_view printed) {
  platform::Result<platform::Lexed> lexed = platform::lex(printed);
  if (!lexed.ok()) {
    return ::testing::AssertionFailure()
           << "printed text does not lex: " << lexed.error().message;
  }
  // Spacing is compared here, since a wrongly placed space changes how punctuation joins. The
  // expected side is first reduced to what text can express; otherwise correct output would be
  // reported as different.
  platform::Optional<std::string> difference = first_difference(
      lexed->tokens, with_source_spacing(platform::materialize(tokens)), "",
      CompareSpacing::Yes);
  if (!difference) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "printed text lexes back to other tokens at " << *difference;
}

FoundUse find_attribute_use(std::string_view file_text) {
  platform::Result<platform::Lexed> lexed = platform::lex(file_text);
  if (!lexed.ok()) return {platform::none, "does not lex: " + lexed.error().message};
  const TokenStream& tokens = lexed->tokens;
  const char* const expected =
      "expected `#[bitfield(…)]` or `#[bitenum(…)]` as the first tokens";
  if (tokens.size() < 2 || !tokens[0].is_punct('#') ||
      !group_is(&tokens[1], Delimiter::Bracket)) {
    return {platform::none, expected};
  }
  const TokenStream& attribute = tokens[1].stream;
  // Testing for an empty attribute first keeps attribute[0] valid for #[].
  const bool named = !attribute.empty() && (attribute[0].is_ident("bitfield") ||
                                            attribute[0].is_ident("bitenum"));
  // Either the bare name or the name with one parenthesis group; the bare form leaves the argument
  // text empty.
  const bool shaped =
      attribute.size() == 1 ||
      (attribute.size() == 2 && group_is(&attribute[1], Delimiter::Parenthesis));
  if (!named || !shaped) return {platform::none, expected};

  AttributeUse use;
  use.kind = attribute[0].is_ident("bitfield") ? MacroKind::Bitfield
                                               : MacroKind::Bitenum;
  if (attribute.size() == 2) {
    // The span covers both parentheses, so one byte is taken off each end. In #[bitfield(u32)] it
    // is [10, 15), which gives offset 11 and length 3.
    const platform::SourceRange parens = lexed->spans[attribute[1].span.id];
    use.args_offset = parens.begin + 1;
    use.args = std::string(
        file_text.substr(use.args_offset, parens.end - 1 - use.args_offset));
  }
  // The item is everything behind the closing bracket, leading whitespace included, so an offset
  // in the item text plus item_offset is an offset in the file.
  use.item_offset = lexed->spans[tokens[1].span.id].end;
  use.item = std::string(file_text.substr(use.item_offset));
  if (use.item.find_first_not_of(" \t\r\n") == std::string::npos) {
    return {platform::none, "no item follows the attribute"};
  }
  return {std::move(use), ""};
}

std::string render_golden(std::string_view file_text, const AttributeUse& use,
                          const Expanded& expanded, const SourceText& source) {
  const SpanPlaces places(file_text, use, source);
  std::string out =
      "// The core's expansion of the .rs file beside this one; BLESS=1 "
      "rewrites it.\n\n";
  if (expanded.aborted) {
    const platform::Vec<std::string_view> message = split_lines(expanded.message);
    // Every line of the message needs its own comment prefix, or its later lines would stand in
    // the golden file as code. An empty message still ends its line.
    out += "// abort: ";
    for (size_t i = 0; i < message.size(); ++i) {
      if (i > 0) out += "// ";
      out += std::string(message[i]) + "\n";
    }
    if (message.empty()) out += "\n";
  }
  if (!expanded.tokens.empty()) out += pretty_print(expanded.tokens);
  if (!expanded.aborted && expanded.tokens.empty()) out += "// no output\n";
  const platform::Optional<LocatedError> error =
      locate_compile_error(expanded.tokens);
  if (error) {
    out += "\n// compile_error @" + places.between(error->first, error->last) +
           ": \"" + platform::escape_debug(error->message) + "\"\n";
  }
  // Collected in a separate string first, so the heading appears only when there is something to
  // list.
  std::string spans;
  // Without an error both bounds are 0 and nothing is skipped; otherwise the range covers the
  // eight trees from the index of the error.
  const size_t skip_begin = error ? error->index : 0;
  list_user_spans(expanded.tokens, places, spans, skip_begin,
                  error ? skip_begin + kCompileErrorTrees : 0);
  if (!spans.empty()) {
    out += "\n// Tokens with a user span, in output order, at the input "
           "line:column they point at";
    out += error ? " (the compile error's own left out).\n" : ".\n";
    out += spans;
  }
  return out;
}

std::string line_diff(std::string_view expected, std::string_view actual,
                      size_t max_lines) {
  // An empty result means that the texts are equal.
  if (expected == actual) return "";
  const platform::Vec<std::string_view> a = split_lines(expected);
  const platform::Vec<std::string_view> b = split_lines(actual);
  size_t first = 0;
  while (first < a.size() && first < b.size() && a[first] == b[first]) ++first;
  std::string out = "first difference at line " + std::to_string(first + 1) +
                    " (- expected, + actual)\n";
  // A longest-common-subsequence table over the lines after the common
  // head; a huge pair of files shows only the first differing lines.
  const size_t n = a.size() - first;
  const size_t m = b.size() - first;
  // The table grows with the product of the two lengths: at the limit of 4,000,000 it takes about
  // 16 MB of 32-bit entries.
  if (n * m > 4'000'000) {
    if (first < a.size()) out += "-" + std::string(a[first]) + "\n";
    if (first < b.size()) out += "+" + std::string(b[first]) + "\n";
    return out;
  }
  // Entry (i, j) is the length of the longest common subsequence of the lines from i and from j
  // onward. The extra row and column stand for an exhausted side and stay 0.
  platform::Vec<uint32_t> common((n + 1) * (m + 1), 0);
  auto at = [&](size_t i, size_t j) -> uint32_t& {
    return common[i * (m + 1) + j];
  };
  // Filled from the end, because each entry needs the ones below and to the right. The decrement
  // inside the condition lets an unsigned index reach 0 and still stop.
  for (size_t i = n; i-- > 0;) {
    for (size_t j = m; j-- > 0;) {
      at(i, j) = a[first + i] == b[first + j]
                     ? at(i + 1, j + 1) + 1
                     : std::max(at(i + 1, j), at(i, j + 1));
    }
  }
  // The edit script: ' ' kept, '-' only expected, '+' only actual.
  platform::Vec<std::pair<char, std::string_view>> script;
  for (size_t k = 0; k < first; ++k) script.emplace_back(' ', a[k]);
  size_t i = 0;
  size_t j = 0;
  while (i < n || j < m) {
    // Equal lines are kept; otherwise the step that preserves the longer common rest is taken. A
    // tie removes first, so a changed line appears as - and then +. The test for j == m comes
    // before the table is read one column further.
    if (i < n && j < m && a[first + i] == b[first + j]) {
      script.emplace_back(' ', a[first + i]);
      ++i;
      ++j;
    } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1))) {
      script.emplace_back('-', a[first + i++]);
    } else {
      script.emplace_back('+', b[first + j++]);
    }
  }
  constexpr size_t kContext = 3;
  size_t printed = 0;
  size_t last_shown = 0;
  bool shown_any = false;
  for (size_t k = 0; k < script.size(); ++k) {
    bool near_change = false;
    for (size_t d = 0; d <= 2 * kContext && !near_change; ++d) {
      // Looks from three lines ahead of k to three behind. Near the start the subtraction would
      // wrap below zero: for k = 1 and d = 5 the index is set to script.size(), which counts as no
      // change.
      const size_t at_k = k + kContext >= d ? k + kContext - d : script.size();
      near_change = at_k < script.size() && script[at_k].first != ' ';
    }
    if (!near_change) continue;
    // Marks a gap between two shown stretches; lines left out before the first one get no mark.
    if (shown_any && k > last_shown + 1) out += "...\n";
    // The cut is reported only when another line was due, so a diff of exactly max_lines lines
    // ends without the notice. The header and the gap marks are not counted.
    if (printed++ == max_lines) {
      out += "... (diff cut)\n";
      break;
    }
    out += script[k].first + std::string(script[k].second) + "\n";
    last_shown = k;
    shown_any = true;
  }
  return out;
}

}  // namespace testing_support
