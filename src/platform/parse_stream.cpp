// The cursor the syntax parsers read from, the lookahead that writes the
// "expected …" messages, the readers of group contents and of separated
// lists and the small peeks the parsers share; also the one place the
// copies and destructors of the syntax nodes are compiled.
#include "platform/syntax.h"

#include "platform/int128.h"
#include "platform/lexical.h"
#include "platform/str.h"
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
    : pos_(tokens.data()), end_(tokens.data() + tokens.size()), scope_(scope) {}

// Reads the tree n places ahead without moving. The bound is tested before the pointer is formed,
// so past the end the result is null, which callers must check. Every peek also adds one to the
// counter behind `work`, when there is one.
const TokenTree* ParseStream::peek(size_t n) const {
  if (work != nullptr) ++*work;
  return n < remaining() ? pos_ + n : nullptr;
}

bool ParseStream::peek_punct(char c, size_t n) const {
  const TokenTree* t = peek(n);
  return t != nullptr && t->is_punct(c);
}

// Operators arrive as one tree per character, and each character but the last must be joint to the
// next. The last one's spacing is not looked at, so asking for `=` also matches the start of `==`;
// use peek_single_eq where that matters. An empty operator never matches.
bool ParseStream::peek_op(Str op) const {
  if (op.empty()) return false;
  for (size_t i = 0; i < op.size(); ++i) {
    const TokenTree* t = peek(i);
    if (t == nullptr || !t->is_punct(op[i])) return false;
    if (i + 1 < op.size() && t->spacing != Spacing::Joint) return false;
  }
  return true;
}

bool ParseStream::peek_ident(Str word, size_t n) const {
  const TokenTree* t = peek(n);
  return t != nullptr && t->is_ident(word);
}

bool ParseStream::peek_plain_ident(size_t n) const {
  const TokenTree* t = peek(n);
  if (t == nullptr || !t->is_ident()) return false;
  // A raw identifier may spell a keyword and still be a plain name, so the keyword test below is
  // for the others only.
  if (t->raw) return true;
  return t->text != "_" && !is_keyword(t->text);
}

// A lifetime is two trees, a joint `'` and an identifier. The name is not checked against
// keywords, so `'static` passes.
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

// There is no check for the end here: call it only after a peek has shown that a tree is there.
// The reference points into the tokens the stream was made from, so it must not outlive them.
const TokenTree& ParseStream::step() {
  if (work != nullptr) ++*work;
  return *pos_++;
}

// At the end there is no tree to point at, so the scope stands in: inside a group opened by
// look_inside that is the group's own span.
Span ParseStream::span() const { return at_end() ? scope_ : pos_->span; }

// `earlier` must be a copy of this cursor taken before it moved on; the slice runs from there up
// to, but not including, the current tree.
TokenSlice ParseStream::since(const ParseStream& earlier) const {
  return TokenSlice(earlier.pos_, pos_);
}

TokenSlice ParseStream::rest() const { return TokenSlice(pos_, end_); }

Error ParseStream::error(String message) const {
  return error_at(span(), std::move(message));
}

namespace {

String in_backticks(Str spelling) {
  String out = "`";
  out += spelling;
  out += '`';
  return out;
}

}  // namespace

Error ParseStream::expected(Str description) const {
  String message = at_end() ? "unexpected end of input, expected "
                                 : "expected ";
  message += description;
  return error(std::move(message));
}

Error ParseStream::expected_token(Str spelling) const {
  return expected(in_backticks(spelling));
}

// On failure nothing is consumed, so the caller may still try something else from the same place.
Result<const TokenTree*> ParseStream::expect_punct(char c) {
  if (!peek_punct(c)) return expected_token(Str(&c, 1));
  return &step();
}

// The whole operator is matched before the first step, so a partial match such as `:` for `::`
// leaves the cursor where it was.
Result<Ok> ParseStream::expect_op(Str op) {
  if (!peek_op(op)) return expected_token(op);
  for (size_t i = 0; i < op.size(); ++i) step();
  return Ok{};
}

Result<const TokenTree*> ParseStream::expect_ident(Str word) {
  if (!peek_ident(word)) return expected_token(word);
  return &step();
}

Result<const TokenTree*> ParseStream::parse_ident() {
  const TokenTree* t = peek();
  if (t != nullptr && t->is_ident()) {
    // Of the identifiers, this refuses only `_` and keywords that are not raw; the two errors
    // below tell those apart.
    if (peek_plain_ident()) return &step();
    if (t->text == "_") return error("expected identifier, found `_`");
    return error("expected identifier, found keyword `" + t->text + "`");
  }
  return expected("identifier");
}

Result<const TokenTree*> ParseStream::expect_group(Delimiter delimiter) {
  if (!peek_group(delimiter)) {
    // Each case returns, so the step below is reached only when the group matched.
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

// ---------------------------------------------------------------- lookahead

void Lookahead::want(Wanted wanted) {
  // Past the room, further alternatives are left out of the message.
  if (count_ < kMaxWanted) wanted_[count_++] = wanted;
}

// The alternative is noted before it is tested, so the order of the calls is the order in the
// message.
bool Lookahead::peek_punct(char c) {
  want(Wanted{c, {}, true});
  return in_->peek_punct(c);
}

bool Lookahead::peek_ident(Str word) {
  want(Wanted{0, word, true});
  return in_->peek_ident(word);
}

bool Lookahead::peek_group(Delimiter delimiter) {
  switch (delimiter) {
    // The group is named by its opening delimiter alone, so the message asks for "`(`".
    case Delimiter::Parenthesis: want(Wanted{'(', {}, true}); break;
    case Delimiter::Brace: want(Wanted{'{', {}, true}); break;
    case Delimiter::Bracket: want(Wanted{'[', {}, true}); break;
    case Delimiter::None:
      // A zero `punct` makes error() take the word instead, and this one is a description, so it
      // gets no backticks.
      want(Wanted{0, "invisible group", false});
      break;
  }
  return in_->peek_group(delimiter);
}

Error Lookahead::error() const {
  String list;
  for (size_t i = 0; i < count_; ++i) {
    // With three alternatives, i = 1 adds ", " and i = 2 adds " or ", giving "`a`, `b` or `c`".
    if (i > 0) list += i + 1 == count_ ? " or " : ", ";
    const Wanted& w = wanted_[i];
    Str text =
        w.punct != 0 ? Str(&w.punct, 1) : w.word;
    list += w.quoted ? in_backticks(text) : String(text);
  }
  return in_->expected(list);
}

// ---------------------------------------------------------- groups, lists

Status parse_group(const TokenTree& group, const ParseStream& outer,
                   FunctionRef<Status(ParseStream&)> parse) {
  // The outer cursor is only read, never moved. Whatever `parse` leaves unread in the group
  // becomes an error.
  ParseStream inner = syntax_internal::look_inside(group, outer);
  RETURN_IF_ERROR(parse(inner));
  return inner.expect_end();
}

// Reads to the end of `in`, so it suits a stream that holds nothing but the list. With `,` as
// separator, `a, b,` gives two elements and a trailing separator, `a, b` two and none; an empty
// stream never calls `element`.
Result<ListShape> parse_terminated(ParseStream& in, char separator,
                                   FunctionRef<Status(ParseStream&)> element) {
  ListShape shape;
  while (!in.at_end()) {
    RETURN_IF_ERROR(element(in));
    ++shape.elements;
    // Clears what the separator before this element set.
    shape.trailing_separator = false;
    if (in.at_end()) break;
    RETURN_IF_ERROR(in.expect_punct(separator));
    shape.trailing_separator = true;
  }
  return shape;
}

Result<ListShape> parse_group_terminated(
    const TokenTree& group, const ParseStream& outer, char separator,
    FunctionRef<Status(ParseStream&)> element) {
  ListShape shape;
  RETURN_IF_ERROR(parse_group(group, outer, [&](ParseStream& inner) -> Status {
    // The shape leaves through the capture because parse_group passes on only a status.
    ASSIGN_OR_RETURN(shape, parse_terminated(inner, separator, element));
    return ok_status();
  }));
  return shape;
}

// Unlike parse_terminated, this needs a first element and one after each separator, and it stops
// at the first tree that is not a separator, leaving it for the caller.
Status parse_separated_nonempty(ParseStream& in, char separator,
                                FunctionRef<Status(ParseStream&)> element) {
  RETURN_IF_ERROR(element(in));
  while (in.peek_punct(separator)) {
    in.step();
    RETURN_IF_ERROR(element(in));
  }
  return ok_status();
}

// ---------------------------------------------------------------- helpers

Error syntax_internal::too_deep(const ParseStream& in) {
  return in.error("nesting is deeper than " + to_decimal(kMaxParseDepth) +
                  " levels");
}

bool syntax_internal::peek_path_keyword(const ParseStream& in, size_t n) {
  return in.peek_ident("self", n) || in.peek_ident("Self", n) ||
         in.peek_ident("super", n) || in.peek_ident("crate", n);
}

ParseStream syntax_internal::look_inside(const TokenTree& group,
                                         const ParseStream& outer) {
  ParseStream inner(group.stream, group.span);
  // Carrying the depth over keeps nested groups under one limit; a fresh stream would start its
  // count again. Nothing is added here for the group itself.
  inner.depth = outer.depth;
  // The pointer is shared, so work done inside the group counts towards the same total.
  inner.work = outer.work;
  return inner;
}

// `::`: a `:` joined to a second `:`. What follows is not looked at:
// `:::` reads as `::` and then `:`.
bool syntax_internal::peek_path_sep(const ParseStream& in) {
  return in.peek_op("::");
}

// A single `:`, not the first half of `::`.
bool syntax_internal::peek_single_colon(const ParseStream& in, size_t n) {
  const TokenTree* t = in.peek(n);
  if (t == nullptr || !t->is_punct(':')) return false;
  // Joint alone is not enough, as any punctuation may follow: in `:<` the colon is still single.
  // Only the next tree is examined, so asked at the second `:` of `::` this says true.
  if (t->spacing == Spacing::Joint && in.peek_punct(':', n + 1)) return false;
  return true;
}

// A single `=`, not `==` or `=>`.
bool syntax_internal::peek_single_eq(const ParseStream& in, size_t n) {
  const TokenTree* t = in.peek(n);
  if (t == nullptr || !t->is_punct('=')) return false;
  // A joint `=` before other punctuation, as in `=&`, still counts as single.
  if (t->spacing == Spacing::Joint &&
      (in.peek_punct('=', n + 1) || in.peek_punct('>', n + 1)))
    return false;
  return true;
}

// Accepts `_` both as an identifier and as punctuation, since a stream may carry it either way.
bool syntax_internal::peek_underscore(const ParseStream& in, size_t n) {
  const TokenTree* t = in.peek(n);
  return t != nullptr && ((t->is_ident() && !t->raw && t->text == "_") ||
                          t->is_punct('_'));
}

Status syntax_internal::parse_lifetime(ParseStream& in) {
  if (!in.peek_lifetime()) return in.expected("lifetime");
  // One step for the quote and one for the name, both confirmed by the peek above.
  in.step();
  in.step();
  return ok_status();
}

}  // namespace platform
