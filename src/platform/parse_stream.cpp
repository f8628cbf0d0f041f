// The cursor the syntax parsers read from, the keyword list, the error texts
// and the lookahead helpers; also the one place the copies and destructors
// of the syntax nodes are compiled.
#include "platform/syntax.h"

#include <array>
#include <string>

#include "platform/syntax_internal.h"

namespace platform {

PLATFORM_DEFINE_VALUE(GenericArgument);
PLATFORM_DEFINE_VALUE(PathArguments);
PLATFORM_DEFINE_VALUE(PathSegment);
PLATFORM_DEFINE_VALUE(Path);
PLATFORM_DEFINE_VALUE(Type);
PLATFORM_DEFINE_VALUE(Expr);
PLATFORM_DEFINE_VALUE(Meta);
PLATFORM_DEFINE_VALUE(Attribute);
PLATFORM_DEFINE_VALUE(Field);
PLATFORM_DEFINE_VALUE(Fields);
PLATFORM_DEFINE_VALUE(Variant);
PLATFORM_DEFINE_VALUE(Item);

// ---------------------------------------------------------------- cursor

ParseStream::ParseStream(const TokenStream& tokens, Span scope)
    : begin_(tokens.data()),
      pos_(tokens.data()),
      end_(tokens.data() + tokens.size()),
      scope_(scope) {}

// The cursor keeps bare pointers, so the token array must stay alive and unchanged while it or a
// copy is in use. `scope` is the span reported once the tokens run out.
ParseStream::ParseStream(const TokenTree* begin, const TokenTree* end,
                         Span scope)
    : begin_(begin), pos_(begin), end_(end), scope_(scope) {}

// Returns null past the end. The other lookahead methods go through here, so they can ask for any
// offset without checking first.
const TokenTree* ParseStream::peek(size_t n) const {
  return n < remaining() ? pos_ + n : nullptr;
}

bool ParseStream::peek_punct(char c, size_t n) const {
  const TokenTree* t = peek(n);
  return t != nullptr && t->is_punct(c);
}

// Every character but the last must be joint, so `: :` is not `::`. The spacing of the last is not
// checked: `=` also matches at the start of `==`, which is why `peek_single_eq()` exists.
bool ParseStream::peek_op(std::string_view op) const {
  // An empty operator would otherwise match everywhere, and `expect_op()` would succeed without
  // consuming anything.
  if (op.empty()) return false;
  for (size_t i = 0; i < op.size(); ++i) {
    const TokenTree* t = peek(i);
    if (t == nullptr || !t->is_punct(op[i])) return false;
    if (i + 1 < op.size() && t->spacing != Spacing::Joint) return false;
  }
  return true;
}

bool ParseStream::peek_ident(std::string_view word, size_t n) const {
  const TokenTree* t = peek(n);
  return t != nullptr && t->is_ident(word);
}

// Accepts what can serve as a name. A raw identifier passes even when its text is a keyword, as in
// `r#type`; `_` is an identifier token but not a name.
bool ParseStream::peek_plain_ident(size_t n) const {
  const TokenTree* t = peek(n);
  if (t == nullptr || !t->is_ident()) return false;
  if (t->raw) return true;
  return t->text != "_" && !is_keyword(t->text);
}

// The name is not checked against the keywords, so `'static` passes.
bool ParseStream::peek_lifetime() const {
  const TokenTree* quote = peek(0);
  const TokenTree* name = peek(1);
  return quote != nullptr && quote->is_punct('\'') &&
         quote->spacing == Spacing::Joint && name != nullptr &&
         name->is_ident();
}

bool ParseStream::peek_group(Delimiter delimiter) const {
  const TokenTree* t = peek(0);
  return t != nullptr && t->is_group() && t->delimiter == delimiter;
}

// Does no bounds check, so the caller must have peeked a token first. The reference points into
// the token array and stays valid after the cursor moves on.
const TokenTree& ParseStream::step() { return *pos_++; }

// At the end there is no token to point at. In a cursor made by `enter()` the fallback is the
// group's span, so an error about empty braces shows the braces.
Span ParseStream::span() const { return at_end() ? scope_ : pos_->span; }

// Copies the tokens consumed since `earlier`, which must be a cursor over the same array standing
// at or before this position.
TokenStream ParseStream::since(const ParseStream& earlier) const {
  return TokenStream(earlier.pos_, pos_);
}

// Copies what is left without consuming it; the cursor stays where it is.
TokenStream ParseStream::rest() const { return TokenStream(pos_, end_); }

Error ParseStream::error(std::string message) const {
  return error_at(span(), std::move(message));
}

namespace {

// `,` reads better as "`,`"; a description such as "identifier" or
// "`struct`, `enum` or `union`" is shown as given.
std::string describe(std::string_view what) {
  bool word = false;
  for (char c : what) {
    if (c == '`' || c == ' ' || (c >= 'a' && c <= 'z') ||
        (c >= 'A' && c <= 'Z')) {
      word = true;
      break;
    }
  }
  // Text without a letter, space or backquote gets quotes: `::` is wrapped, "identifier" is not.
  // Empty text is returned as it is rather than as an empty pair of quotes.
  if (word || what.empty()) return std::string(what);
  return "`" + std::string(what) + "`";
}

}  // namespace

Error ParseStream::expected(std::string_view what) const {
  if (at_end()) return error("unexpected end of input, expected " + describe(what));
  return error("expected " + describe(what));
}

// On a mismatch the cursor does not move, here and in the other `expect_` methods, so a caller may
// still try something else.
Result<const TokenTree*> ParseStream::expect_punct(char c) {
  if (!peek_punct(c)) return expected(std::string(1, c));
  return &step();
}

Result<Ok> ParseStream::expect_op(std::string_view op) {
  if (!peek_op(op)) return expected(op);
  // Each character of an operator is a token of its own, so `::` takes two steps.
  for (size_t i = 0; i < op.size(); ++i) step();
  return Ok{};
}

Result<const TokenTree*> ParseStream::expect_ident(std::string_view word) {
  // The quotes are added here because `describe()` leaves anything with a letter bare.
  if (!peek_ident(word)) return expected("`" + std::string(word) + "`");
  return &step();
}

// Returns a copy of the token. `_` and keywords are also identifier tokens, so they get messages
// that name what was found instead of the general one.
Result<TokenTree> ParseStream::parse_ident() {
  const TokenTree* t = peek();
  if (t != nullptr && t->is_ident()) {
    if (peek_plain_ident()) return step();
    if (t->text == "_") return error("expected identifier, found `_`");
    return error("expected identifier, found keyword `" + t->text + "`");
  }
  return expected("identifier");
}

// Steps over the whole group, which is a single token here; its contents are read through a
// separate cursor from `enter()`.
Result<const TokenTree*> ParseStream::expect_group(Delimiter delimiter) {
  if (!peek_group(delimiter)) {
    switch (delimiter) {
      case Delimiter::Parenthesis: return expected("parentheses");
      case Delimiter::Brace: return expected("curly braces");
      case Delimiter::Bracket: return expected("square brackets");
      case Delimiter::None: return expected("invisible group");
    }
  }
  return &step();
}

Status ParseStream::expect_end() const {
  if (!at_end()) return error("unexpected token");
  return ok_status();
}

// The new cursor points into `group.stream`, so the group must outlive it. It cannot tell how deep
// its group lies, hence the depth handed in by the caller.
ParseStream enter(const TokenTree& group, uint32_t depth) {
  ParseStream inner(group.stream.data(),
                    group.stream.data() + group.stream.size(), group.span);
  inner.depth = depth;
  return inner;
}

bool is_keyword(std::string_view word) {
  // The size must match the list: a larger one would leave empty entries, and an empty word would
  // then count as a keyword. Words that are special only in some places, such as `union`, are
  // absent and stay usable as names.
  static constexpr std::array<std::string_view, 52> kKeywords = {
      "as",     "break",    "const",  "continue", "crate",   "else",
      "enum",   "extern",   "false",  "fn",       "for",     "if",
      "impl",   "in",       "let",    "loop",     "match",   "mod",
      "move",   "mut",      "pub",    "ref",      "return",  "self",
      "Self",   "static",   "struct", "super",    "trait",   "true",
      "type",   "unsafe",   "use",    "where",    "while",   "async",
      "await",  "dyn",      "abstract", "become", "box",     "do",
      "final",  "macro",    "override", "priv",   "typeof",  "unsized",
      "virtual", "yield",   "try",    "gen"};
  for (std::string_view k : kKeywords) {
    if (k == word) return true;
  }
  return false;
}

// ---------------------------------------------------------------- helpers

Error syntax_internal::too_deep(const ParseStream& in) {
  // Builds the error and nothing more; comparing the depth with `kMaxParseDepth` is up to the
  // caller.
  return in.error("nesting is deeper than " + std::to_string(kMaxParseDepth) +
                  " levels");
}

// These four are keywords, so `peek_plain_ident()` refuses them, yet a path may start with them.
bool syntax_internal::peek_path_keyword(const ParseStream& in, size_t n) {
  return in.peek_ident("self", n) || in.peek_ident("Self", n) ||
         in.peek_ident("super", n) || in.peek_ident("crate", n);
}

// `::` not followed by another `:` (which would be a typo, not a path).
bool syntax_internal::peek_path_sep(const ParseStream& in) {
  return in.peek_op("::");
}

// A single `:`, not the first half of `::`.
bool syntax_internal::peek_single_colon(const ParseStream& in, size_t n) {
  const TokenTree* t = in.peek(n);
  if (t == nullptr || !t->is_punct(':')) return false;
  // Both conditions are needed. In `x: ::core::A` another colon follows the first, but the first
  // is not joint, so it still counts as single.
  if (t->spacing == Spacing::Joint && in.peek_punct(':', n + 1)) return false;
  return true;
}

// A single `=`, not `==` or `=>`.
bool syntax_internal::peek_single_eq(const ParseStream& in, size_t n) {
  const TokenTree* t = in.peek(n);
  if (t == nullptr || !t->is_punct('=')) return false;
  // Being joint is not enough to rule it out: in `=-1` the `=` is joint with the minus and still
  // stands alone as an operator.
  if (t->spacing == Spacing::Joint &&
      (in.peek_punct('=', n + 1) || in.peek_punct('>', n + 1)))
    return false;
  return true;
}

// Takes `_` both as an identifier, which is how `lex()` delivers it, and as punctuation.
bool syntax_internal::peek_underscore(const ParseStream& in, size_t n) {
  const TokenTree* t = in.peek(n);
  return t != nullptr && ((t->is_ident() && !t->raw && t->text == "_") ||
                          t->is_punct('_'));
}

// Consumes the quote and the name but returns neither; a caller that needs them can copy the
// cursor beforehand and use `since()`.
Status syntax_internal::parse_lifetime(ParseStream& in) {
  if (!in.peek_lifetime()) return in.expected("lifetime");
  in.step();
  in.step();
  return ok_status();
}

}  // namespace platform
