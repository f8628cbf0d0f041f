// Recursive-descent parsers for the syntax nodes of syntax.h.
//
// Each parser takes the stream at the first token of its node and leaves it
// just after the node; a node's `tokens` is the slice between the two
// positions. Binary operators are read by precedence climbing, so a long
// chain `a + b + c + ...` loops instead of recursing; everything that does
// recurse (types inside types, expressions inside groups, prefix operator
// chains, right-nested assignments) goes through `DepthGuard`, so the
// depth of the native stack is bounded by `kMaxParseDepth` whatever the
// input.
#include "platform/syntax.h"

#include <array>
#include <utility>

#include "platform/lexer.h"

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

// The stream holds bare pointers into tokens owned elsewhere, so those tokens must outlive it,
// along with the pointers that `peek` hands out. `scope` is the span errors fall back to once the
// tokens run out.
ParseStream::ParseStream(const TokenTree* begin, const TokenTree* end,
                         Span scope)
    : begin_(begin), pos_(begin), end_(end), scope_(scope) {}

// Past the end the answer is null rather than an error, so the other peeks can look ahead without
// checking the length first. With two tokens left, `peek(1)` is the last one and `peek(2)` is
// null.
const TokenTree* ParseStream::peek(size_t n) const {
  return n < remaining() ? pos_ + n : nullptr;
}

bool ParseStream::peek_punct(char c, size_t n) const {
  const TokenTree* t = peek(n);
  return t != nullptr && t->is_punct(c);
}

// The characters must be joint with one another, so `< =` written with a space does not match
// `<=`. The spacing of the last one is not looked at: `=` also matches at the front of `==`.
// Callers must therefore test longer spellings first or use a check such as `peek_single_eq`.
bool ParseStream::peek_op(std::string_view op) const {
  // Without this test an empty `op` would skip the loop and count as a match.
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

// `r#type` counts as a plain identifier because the raw mark lifts the keyword meaning, while
// `type` and `_` do not.
bool ParseStream::peek_plain_ident(size_t n) const {
  const TokenTree* t = peek(n);
  if (t == nullptr || !t->is_ident()) return false;
  if (t->raw) return true;
  return t->text != "_" && !is_keyword(t->text);
}

// A lifetime is two tokens, a joint `'` and an identifier, so consuming one takes two steps, as
// `parse_lifetime` does.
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

// There is no end check, so call this only after a peek has shown that a token is there. The
// reference points into the source tokens and stays valid while the stream moves on.
const TokenTree& ParseStream::step() { return *pos_++; }

// At the end there is no token to point at, so the scope's span stands in. For a stream made by
// `enter` that is the span of the group, which puts "unexpected end of input" on the brackets that
// ended too early.
Span ParseStream::span() const { return at_end() ? scope_ : pos_->span; }

// `earlier` must be a position in the same token array at or before this one, in practice a fork
// taken before parsing began. If nothing was consumed in between, the slice is empty.
TokenStream ParseStream::since(const ParseStream& earlier) const {
  return TokenStream(earlier.pos_, pos_);
}

TokenStream ParseStream::rest() const { return TokenStream(pos_, end_); }

Error ParseStream::error(std::string message) const {
  return error_at(span(), std::move(message));
}

namespace {

// `,` reads better as "`,`"; a description such as "identifier" or
// "`struct`, `enum` or `union`" is shown as given.
std::string describe(std::string_view what) {
  // A letter, a space or a backquote marks the text as a description; otherwise it is punctuation
  // and gets quoted. So `->` is wrapped in backquotes, while "curly braces" is passed through.
  bool word = false;
  for (char c : what) {
    if (c == '`' || c == ' ' || (c >= 'a' && c <= 'z') ||
        (c >= 'A' && c <= 'Z')) {
      word = true;
      break;
    }
  }
  if (word || what.empty()) return std::string(what);
  return "`" + std::string(what) + "`";
}

}  // namespace

Error ParseStream::expected(std::string_view what) const {
  if (at_end()) return error("unexpected end of input, expected " + describe(what));
  return error("expected " + describe(what));
}

// Like the other `expect_` functions here, this looks before it steps: on a mismatch the position
// is unchanged and the error carries the span of the token that did not fit.
Result<const TokenTree*> ParseStream::expect_punct(char c) {
  if (!peek_punct(c)) return expected(std::string(1, c));
  return &step();
}

// The whole operator is checked before the first step, so finding `-` where `->` is wanted
// consumes nothing. One step per character is right because each character is its own token.
Result<Ok> ParseStream::expect_op(std::string_view op) {
  if (!peek_op(op)) return expected(op);
  for (size_t i = 0; i < op.size(); ++i) step();
  return Ok{};
}

Result<const TokenTree*> ParseStream::expect_ident(std::string_view word) {
  if (!peek_ident(word)) return expected("`" + std::string(word) + "`");
  return &step();
}

// `_` and keywords arrive as identifier tokens too, so they get messages of their own instead of a
// bare "expected identifier". Nothing is consumed in those cases.
Result<TokenTree> ParseStream::parse_ident() {
  const TokenTree* t = peek();
  if (t != nullptr && t->is_ident()) {
    if (peek_plain_ident()) return step();
    if (t->text == "_") return error("expected identifier, found `_`");
    return error("expected identifier, found keyword `" + t->text + "`");
  }
  return expected("identifier");
}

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

// Opens the contents of a group without moving the outer stream; the caller steps over the group
// itself. Passing the outer `depth` on is what carries the nesting count through brackets:
// starting again from 0 would lose the levels already used. The result points into `group.stream`,
// so the group must stay alive.
ParseStream enter(const TokenTree& group, uint32_t depth) {
  ParseStream inner(group.stream.data(),
                    group.stream.data() + group.stream.size(), group.span);
  inner.depth = depth;
  return inner;
}

// Contextual words such as `union` are left out on purpose of the check's callers: they remain
// usable as names, and `parse_item` tells the `union` item apart by the identifier that follows.
// `_` is not listed either; `peek_plain_ident` tests for it separately.
bool is_keyword(std::string_view word) {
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

// True for a lone `word` and false for `::word`, `a::word` or `word<T>`, so a match means that
// nothing else was written in the path.
bool Path::is_ident(std::string_view word) const {
  return !leading_colon && segments.size() == 1 &&
         segments[0].arguments.kind == PathArguments::Kind::None &&
         segments[0].ident.is_ident(word);
}

// ---------------------------------------------------------------- helpers

namespace {

Error too_deep(const ParseStream& in) {
  return in.error("nesting is deeper than " + std::to_string(kMaxParseDepth) +
                  " levels");
}

// Counts one level of recursion on `in` for as long as it lives.
class DepthGuard {
 public:
  // The level is added before `exceeded` is asked, so depth `kMaxParseDepth` is still accepted and
  // the next one is refused. The destructor gives the level back on the early returns hidden in
  // the error macros too, which a manual decrement would miss.
  explicit DepthGuard(ParseStream& in) : in_(in) { ++in_.depth; }
  ~DepthGuard() { --in_.depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  bool exceeded() const { return in_.depth > kMaxParseDepth; }

 private:
  ParseStream& in_;
};

bool peek_path_keyword(const ParseStream& in, size_t n = 0) {
  return in.peek_ident("self", n) || in.peek_ident("Self", n) ||
         in.peek_ident("super", n) || in.peek_ident("crate", n);
}

// `::` not followed by another `:` (which would be a typo, not a path).
bool peek_path_sep(const ParseStream& in) { return in.peek_op("::"); }

// A single `:`, not the first half of `::`.
bool peek_single_colon(const ParseStream& in, size_t n = 0) {
  // A joint `:` still counts as single when something other than `:` follows it. In `a: B` the
  // colon matches, in `a::B` it does not, which lets callers tell a name with a type from a path.
  const TokenTree* t = in.peek(n);
  if (t == nullptr || !t->is_punct(':')) return false;
  if (t->spacing == Spacing::Joint && in.peek_punct(':', n + 1)) return false;
  return true;
}

// A single `=`, not `==` or `=>`.
bool peek_single_eq(const ParseStream& in, size_t n = 0) {
  // Being joint is not enough to reject the token: in `T=&'a u8` the `=` may be joint with `&` and
  // is still a plain `=`. Only a following `=` or `>` makes it part of a longer operator.
  const TokenTree* t = in.peek(n);
  if (t == nullptr || !t->is_punct('=')) return false;
  if (t->spacing == Spacing::Joint &&
      (in.peek_punct('=', n + 1) || in.peek_punct('>', n + 1)))
    return false;
  return true;
}

// Both token forms of `_` are accepted, identifier and punctuation. The raw test keeps `r#_` from
// being taken for the placeholder.
bool peek_underscore(const ParseStream& in, size_t n = 0) {
  const TokenTree* t = in.peek(n);
  return t != nullptr && ((t->is_ident() && !t->raw && t->text == "_") ||
                          t->is_punct('_'));
}

Status parse_lifetime(ParseStream& in) {
  if (!in.peek_lifetime()) return in.expected("lifetime");
  in.step();
  in.step();
  return ok_status();
}

// The style decides two things: which keywords `parse_segment_ident` lets through as names, and
// whether `parse_segments` reads generic arguments after a name, and in what spelling.
enum class PathStyle : uint8_t {
  Type,  // `a::B<C>`, `Fn(A) -> B`, `a::<B>`
  Expr,  // generic arguments only after `::`
  Mod,   // no generic arguments, non-keyword identifiers
  Meta,  // no generic arguments, any identifier
};

Result<Path> parse_path_styled(ParseStream& in, PathStyle style);
Result<Type> parse_type_opts(ParseStream& in, bool allow_plus);
Result<Expr> parse_binary(ParseStream& in, int min_prec);
Status parse_bounds(ParseStream& in, bool allow_plus);

// `-1`, `3`, `true` or `{ N + 1 }` in generic argument position, where a
// full expression would swallow the closing `>`.
bool peek_const_arg(const ParseStream& in) {
  // A bare name such as `N` is not recognised here, because the tokens alone cannot tell a
  // constant from a type. `parse_angle_args` therefore records the `N` of `Foo<N>` as a type
  // argument.
  const TokenTree* t = in.peek();
  if (t == nullptr) return false;
  if (t->is_literal() || t->is_ident("true") || t->is_ident("false"))
    return true;
  if (t->is_group() && t->delimiter == Delimiter::Brace) return true;
  if (t->is_punct('-')) {
    const TokenTree* n = in.peek(1);
    return n != nullptr && n->is_literal();
  }
  return false;
}

// Call this only after `peek_const_arg` has returned true; it steps without checking. `-1` takes
// two steps, the other forms take one.
void skip_const_arg(ParseStream& in) {
  if (in.peek_punct('-')) in.step();
  in.step();
}

// ---------------------------------------------------------------- paths

// Whether the `<…>` list at `in` is followed by `=` or `:`, as in the
// binding `Item<'a> = &'a u8`; a linear scan over the angle brackets.
bool peek_binding_after_angles(const ParseStream& in) {
  // `in` must be at the `<`, so `open` is 1 after the first token and cannot drop below zero. For
  // `<'a> = u8` the tokens are `<`, `'`, `a`, `>`: the count returns to 0 at index 3 and the test
  // looks at index 4. The `>` of a joint `->` is skipped, or `<fn() -> u8>` would seem to close at
  // the arrow.
  size_t open = 0;
  for (size_t i = 0; i < in.remaining(); ++i) {
    const TokenTree* t = in.peek(i);
    if (t->is_punct('<')) {
      ++open;
    } else if (t->is_punct('>') && !(i > 0 && in.peek(i - 1)->is_punct('-') &&
                                     in.peek(i - 1)->spacing ==
                                         Spacing::Joint)) {
      if (--open == 0) {
        return peek_single_eq(in, i + 1) || peek_single_colon(in, i + 1);
      }
    } else if (t->is_punct(';')) {
      return false;
    }
  }
  return false;
}

// <'a, T, 3, Item = u8, T: Bound>
//  ^ after the `<`
Result<std::vector<GenericArgument>> parse_angle_args(ParseStream& in) {
  // Consumes the closing `>` itself. The forms are tried from the most specific to the least:
  // lifetime, constant, then a binding read on a fork, and finally a plain type. Because `>` is
  // tested at the top of the loop, an empty list and a trailing comma are both accepted.
  std::vector<GenericArgument> args;
  while (true) {
    if (in.peek_punct('>')) {
      in.step();
      return args;
    }
    ParseStream start = in.fork();
    GenericArgument arg;
    if (in.peek_lifetime()) {
      RETURN_IF_ERROR(parse_lifetime(in));
      arg.kind = GenericArgument::Kind::Lifetime;
    } else if (peek_const_arg(in)) {
      skip_const_arg(in);
      arg.kind = GenericArgument::Kind::Const;
    } else {
      bool bound = false;
      if (in.peek_plain_ident()) {
        // `Item = u8`, `Item<'a> = &'a u8`, `Item: Bound`.
        ParseStream ahead = in.fork();
        // Everything up to the `=` or `:` is read on the fork, so when neither turns up the
        // argument can be read again from `in` as a type.
        ahead.step();
        bool args_ok = true;
        if (ahead.peek_punct('<')) {
          // Only a binding's own arguments are parsed here: a plain type
          // such as `Option<Option<u8>>` must not be read twice per level.
          args_ok = peek_binding_after_angles(ahead);
          if (args_ok) {
            // The recursion runs on `ahead`, so the level is counted there. The guard lives only
            // in this block, which gives the level back before `ahead` is assigned to `in`.
            DepthGuard guard(ahead);
            if (guard.exceeded()) return too_deep(ahead);
            ahead.step();
            // An error inside the binding's own arguments is dropped here; the argument is then
            // read as a type, and that attempt reports the problem.
            args_ok = parse_angle_args(ahead).ok();
          }
        }
        // Once the `=` is seen the argument can only be a binding, so errors from here on are
        // returned rather than leading to another attempt. `N = 3` becomes an `AssocConst`, `Item
        // = u8` an `AssocType`.
        if (args_ok && peek_single_eq(ahead)) {
          ahead.step();
          if (peek_const_arg(ahead)) {
            skip_const_arg(ahead);
            arg.kind = GenericArgument::Kind::AssocConst;
          } else {
            RETURN_IF_ERROR(parse_type_opts(ahead, true));
            arg.kind = GenericArgument::Kind::AssocType;
          }
          in = ahead;
          bound = true;
        } else if (args_ok && peek_single_colon(ahead)) {
          ahead.step();
          RETURN_IF_ERROR(parse_bounds(ahead, true));
          arg.kind = GenericArgument::Kind::Constraint;
          in = ahead;
          bound = true;
        }
      }
      if (!bound) {
        ASSIGN_OR_RETURN(Type ty, parse_type_opts(in, true));
        arg.kind = GenericArgument::Kind::Type;
        // Only plain type arguments keep a parsed `Type`. The other kinds are described by `kind`
        // and `tokens`, so `type` stays empty for them.
        arg.type.push_back(std::move(ty));
      }
    }
    arg.tokens = in.since(start);
    args.push_back(std::move(arg));
    // The `>` is left for the top of the loop, which is where the list ends. Testing for the end
    // before the comma gives the message "expected `>`" for an unclosed list.
    if (in.peek_punct('>')) continue;
    if (in.at_end()) return in.expected(">");
    RETURN_IF_ERROR(in.expect_punct(','));
  }
}

// (A, B) -> C
Status parse_parenthesized_args(ParseStream& in) {
  // The argument types are checked and then discarded; the caller keeps them as tokens in
  // `arguments.tokens`.
  ASSIGN_OR_RETURN(const TokenTree* group,
                   in.expect_group(Delimiter::Parenthesis));
  ParseStream inner = enter(*group, in.depth);
  while (!inner.at_end()) {
    RETURN_IF_ERROR(parse_type_opts(inner, true));
    if (inner.at_end()) break;
    RETURN_IF_ERROR(inner.expect_punct(','));
  }
  if (in.peek_op("->")) {
    in.step();
    in.step();
    // A `+` is not taken into the return type, so in `Fn(A) -> B + Send` the `Send` stays behind
    // as a further bound of the surrounding list.
    RETURN_IF_ERROR(parse_type_opts(in, false));
  }
  return ok_status();
}

// Attribute paths take keywords as they come, so `#[type]` parses. The other styles let `self`,
// `Self`, `super` and `crate` through, apart from `Self` in `Mod` style, which falls to
// `parse_ident` and is refused there as a keyword.
Result<TokenTree> parse_segment_ident(ParseStream& in, PathStyle style) {
  const TokenTree* t = in.peek();
  if (t != nullptr && t->is_ident()) {
    if (style == PathStyle::Meta) return in.step();
    if (peek_path_keyword(in) && !(style == PathStyle::Mod &&
                                   in.peek_ident("Self")))
      return in.step();
  }
  return in.parse_ident();
}

// Segments after the first `::`-separated identifier, appended to `path`.
Status parse_segments(ParseStream& in, PathStyle style, Path& path) {
  while (true) {
    PathSegment segment;
    ASSIGN_OR_RETURN(segment.ident, parse_segment_ident(in, style));
    // Taken before the `::` of a turbofish, so `arguments.tokens` holds `::<B>` in full and not
    // just `<B>`. For a segment without arguments the slice is empty.
    ParseStream args_start = in.fork();
    // `::` takes up tokens 0 and 1, so the `<` of a turbofish is token 2. In `Expr` style this is
    // the only way to give arguments, since the `<` in `a < b` has to remain a comparison.
    bool turbofish = peek_path_sep(in) && in.peek_punct('<', 2);
    if (style == PathStyle::Type && in.peek_punct('<') &&
        !in.peek_op("<=") && !in.peek_op("<-")) {
      in.step();
      segment.arguments.kind = PathArguments::Kind::AngleBracketed;
      ASSIGN_OR_RETURN(segment.arguments.args, parse_angle_args(in));
    } else if ((style == PathStyle::Type || style == PathStyle::Expr) &&
               turbofish) {
      // Three steps for `:`, `:` and `<`, because `parse_angle_args` starts after the bracket.
      in.step();
      in.step();
      in.step();
      segment.arguments.kind = PathArguments::Kind::AngleBracketed;
      segment.arguments.turbofish = true;
      ASSIGN_OR_RETURN(segment.arguments.args, parse_angle_args(in));
    } else if (style == PathStyle::Type &&
               in.peek_group(Delimiter::Parenthesis)) {
      segment.arguments.kind = PathArguments::Kind::Parenthesized;
      RETURN_IF_ERROR(parse_parenthesized_args(in));
    }
    segment.arguments.tokens = in.since(args_start);
    path.segments.push_back(std::move(segment));
    // Another segment is read only if `::` follows and it does not open a `<`; in that case the
    // two colons stay unread for the caller. After a `::` that is consumed a name must come, so
    // `a::` is an error.
    if (!peek_path_sep(in)) return ok_status();
    // A mod-style path ends before `::<`.
    if (in.peek_punct('<', 2)) return ok_status();
    in.step();
    in.step();
  }
}

Result<Path> parse_path_styled(ParseStream& in, PathStyle style) {
  ParseStream start = in.fork();
  Path path;
  if (peek_path_sep(in)) {
    in.step();
    in.step();
    path.leading_colon = true;
  }
  RETURN_IF_ERROR(parse_segments(in, style, path));
  path.tokens = in.since(start);
  return path;
}

// <T as Trait>::X or <T>::X, with `in` at the `<`.
Result<Path> parse_qualified_path(ParseStream& in, PathStyle style) {
  // The self type is parsed but not stored in the path. `<T as a::B>::X` gives the segments `a`,
  // `B`, `X`, and `<T>::X` gives just `X`; `T` survives only in `tokens`. `parse_type_opts` sets
  // `qself` so that such a type is not mistaken for the plain path with the same segments.
  ParseStream start = in.fork();
  in.step();
  RETURN_IF_ERROR(parse_type_opts(in, false));
  Path path;
  if (in.peek_ident("as")) {
    in.step();
    ASSIGN_OR_RETURN(Path trait, parse_path_styled(in, PathStyle::Type));
    path.leading_colon = trait.leading_colon;
    path.segments = std::move(trait.segments);
  }
  RETURN_IF_ERROR(in.expect_punct('>'));
  RETURN_IF_ERROR(in.expect_op("::"));
  RETURN_IF_ERROR(parse_segments(in, style, path));
  path.tokens = in.since(start);
  return path;
}

// ---------------------------------------------------------------- bounds

// for<'a, 'b>
Status parse_bound_lifetimes(ParseStream& in) {
  RETURN_IF_ERROR(in.expect_ident("for"));
  RETURN_IF_ERROR(in.expect_punct('<'));
  // The loop ends before the `>`, which is consumed after it, so both `for<>` and a trailing comma
  // are accepted.
  while (!in.peek_punct('>')) {
    RETURN_IF_ERROR(parse_lifetime(in));
    if (in.peek_punct('>')) break;
    RETURN_IF_ERROR(in.expect_punct(','));
  }
  in.step();
  return ok_status();
}

// Used to tell an empty or finished bound list from a malformed one, so a form added to
// `parse_bound` has to be listed here too. Otherwise `parse_bounds` would stop in front of it.
bool peek_bound_start(const ParseStream& in) {
  return in.peek_lifetime() || in.peek_punct('?') || in.peek_punct('~') ||
         in.peek_group(Delimiter::Parenthesis) || in.peek_ident("for") ||
         in.peek_plain_ident() || peek_path_keyword(in) ||
         peek_path_sep(in);
}

// 'a | ?Sized | ~const Trait | for<'a> Fn(&'a u8) | (Trait)
Status parse_bound(ParseStream& in) {
  DepthGuard guard(in);
  if (guard.exceeded()) return too_deep(in);
  if (in.peek_lifetime()) return parse_lifetime(in);
  if (in.peek_group(Delimiter::Parenthesis)) {
    // The inner stream starts at the current depth, so nested parentheses such as `((Trait))` add
    // up to one count. Exactly one bound fits in the parentheses; `(A + B)` fails at `expect_end`.
    ParseStream inner = enter(in.step(), in.depth);
    RETURN_IF_ERROR(parse_bound(inner));
    return inner.expect_end();
  }
  if (in.peek_punct('~')) {
    in.step();
    RETURN_IF_ERROR(in.expect_ident("const"));
  } else if (in.peek_punct('?')) {
    in.step();
  }
  if (in.peek_ident("for")) RETURN_IF_ERROR(parse_bound_lifetimes(in));
  RETURN_IF_ERROR(parse_path_styled(in, PathStyle::Type));
  return ok_status();
}

// Bounds joined by `+`; a trailing `+` is allowed.
Status parse_bounds(ParseStream& in, bool allow_plus) {
  // An empty list is a success that consumes nothing, as in `T:`. A caller that needs at least one
  // bound must test `peek_bound_start` first, as the `dyn` and `impl` branch does.
  if (!peek_bound_start(in)) return ok_status();
  RETURN_IF_ERROR(parse_bound(in));
  // With `allow_plus` false a single bound is read and the `+` is left alone. This is how `&dyn A
  // + B` ends its type after `A`.
  while (allow_plus && in.peek_punct('+')) {
    in.step();
    if (!peek_bound_start(in)) break;
    RETURN_IF_ERROR(parse_bound(in));
  }
  return ok_status();
}

// ---------------------------------------------------------------- types

// for<'a> unsafe extern "C" fn(a: u8, ...) -> u8
Status parse_bare_fn(ParseStream& in) {
  if (in.peek_ident("for")) RETURN_IF_ERROR(parse_bound_lifetimes(in));
  if (in.peek_ident("unsafe")) in.step();
  if (in.peek_ident("extern")) {
    in.step();
    const TokenTree* abi = in.peek();
    // The ABI string is optional: `extern fn()` is accepted as well as `extern "C" fn()`.
    if (abi != nullptr && abi->is_literal()) in.step();
  }
  RETURN_IF_ERROR(in.expect_ident("fn"));
  ASSIGN_OR_RETURN(const TokenTree* group,
                   in.expect_group(Delimiter::Parenthesis));
  ParseStream inner = enter(*group, in.depth);
  while (!inner.at_end()) {
    const TokenTree* hash = inner.peek();
    // A parameter may carry several attributes. They are parsed to step over them correctly and
    // their results are dropped.
    while (hash != nullptr && hash->is_punct('#')) {
      RETURN_IF_ERROR(parse_attribute(inner));
      hash = inner.peek();
    }
    // A parameter name is skipped only if a single `:` follows. In `a: u8` two tokens are dropped;
    // in `a::B` the name is the start of the type and must stay.
    if ((inner.peek_plain_ident() || peek_underscore(inner)) &&
        peek_single_colon(inner, 1)) {
      inner.step();
      inner.step();
    }
    if (inner.peek_op("...")) {
      inner.step();
      inner.step();
      inner.step();
    } else {
      RETURN_IF_ERROR(parse_type_opts(inner, true));
    }
    if (inner.at_end()) break;
    RETURN_IF_ERROR(inner.expect_punct(','));
  }
  if (in.peek_op("->")) {
    in.step();
    in.step();
    // As in `parse_parenthesized_args`, a following `+` is not part of the return type.
    RETURN_IF_ERROR(parse_type_opts(in, false));
  }
  return ok_status();
}

bool peek_bare_fn(const ParseStream& in) {
  if (in.peek_ident("fn") || in.peek_ident("unsafe") ||
      in.peek_ident("extern"))
    return true;
  if (!in.peek_ident("for")) return false;
  // for<'a> fn(…) rather than the bound for<'a> Trait<'a>.
  ParseStream ahead = in.fork();
  // The lifetimes are read on a fork, so the caller's position does not move and a malformed
  // `for<...>` just means that this is not a function type.
  if (!parse_bound_lifetimes(ahead).ok()) return false;
  return ahead.peek_ident("fn") || ahead.peek_ident("unsafe") ||
         ahead.peek_ident("extern");
}

// The first token selects the branch, and the order matters where forms share a start:
// `peek_bare_fn` is asked before the bound list because both can begin with `for`. `allow_plus`
// says whether `A + B` may be read as one type; it is false where a `+` belongs to whatever
// surrounds the type, as after `&` or `as`.
Result<Type> parse_type_opts(ParseStream& in, bool allow_plus) {
  DepthGuard guard(in);
  if (guard.exceeded()) return too_deep(in);
  ParseStream start = in.fork();
  Type ty;
  const TokenTree* t = in.peek();
  if (t == nullptr) return in.expected("type");

  if (t->is_group() && t->delimiter == Delimiter::None) {
    ParseStream inner = enter(in.step(), in.depth);
    ASSIGN_OR_RETURN(Type elem, parse_type_opts(inner, true));
    // The invisible group must hold one complete type; leftover tokens are an error and are not
    // ignored.
    RETURN_IF_ERROR(inner.expect_end());
    ty.kind = Type::Kind::Group;
    ty.elems.push_back(std::move(elem));
  } else if (t->is_group() && t->delimiter == Delimiter::Parenthesis) {
    ParseStream inner = enter(in.step(), in.depth);
    ty.kind = Type::Kind::Tuple;
    if (!inner.at_end()) {
      ASSIGN_OR_RETURN(Type first, parse_type_opts(inner, true));
      ty.elems.push_back(std::move(first));
      // The comma makes the tuple: `(T)` is `Paren`, `(T,)` is a `Tuple` with one element, and
      // `()` is a `Tuple` with none.
      if (inner.at_end()) {
        ty.kind = Type::Kind::Paren;
      } else {
        RETURN_IF_ERROR(inner.expect_punct(','));
        while (!inner.at_end()) {
          ASSIGN_OR_RETURN(Type elem, parse_type_opts(inner, true));
          ty.elems.push_back(std::move(elem));
          if (inner.at_end()) break;
          RETURN_IF_ERROR(inner.expect_punct(','));
        }
      }
    }
  } else if (t->is_group() && t->delimiter == Delimiter::Bracket) {
    ParseStream inner = enter(in.step(), in.depth);
    ASSIGN_OR_RETURN(Type elem, parse_type_opts(inner, true));
    ty.elems.push_back(std::move(elem));
    // `[T]` ends after the element type; otherwise a `;` and a length must follow. The length is a
    // full expression, so `[u8; N + 1]` works, and `len` holds it as its one element.
    if (inner.at_end()) {
      ty.kind = Type::Kind::Slice;
    } else {
      RETURN_IF_ERROR(inner.expect_punct(';'));
      ASSIGN_OR_RETURN(Expr len, parse_expr(inner));
      RETURN_IF_ERROR(inner.expect_end());
      ty.kind = Type::Kind::Array;
      ty.len.push_back(std::move(len));
    }
  } else if (t->is_punct('&')) {
    in.step();
    if (in.peek_lifetime()) RETURN_IF_ERROR(parse_lifetime(in));
    if (in.peek_ident("mut")) in.step();
    // Passing false makes the reference bind tighter than `+`: from `&A + B` only `&A` is read.
    // `&&T` needs no case of its own, since each `&` is a token and takes one level of recursion.
    ASSIGN_OR_RETURN(Type elem, parse_type_opts(in, false));
    ty.kind = Type::Kind::Reference;
    ty.elems.push_back(std::move(elem));
  } else if (t->is_punct('*')) {
    in.step();
    // Rust has no bare `*T`, so a missing qualifier is reported here instead of letting the type
    // parser fail on a later token.
    if (!in.peek_ident("const") && !in.peek_ident("mut"))
      return in.expected("`const` or `mut`");
    in.step();
    ASSIGN_OR_RETURN(Type elem, parse_type_opts(in, false));
    ty.kind = Type::Kind::Ptr;
    ty.elems.push_back(std::move(elem));
  } else if (t->is_punct('!')) {
    in.step();
    ty.kind = Type::Kind::Never;
  } else if (peek_underscore(in)) {
    in.step();
    ty.kind = Type::Kind::Infer;
  } else if (peek_bare_fn(in)) {
    RETURN_IF_ERROR(parse_bare_fn(in));
    ty.kind = Type::Kind::BareFn;
  } else if (in.peek_ident("dyn") || in.peek_ident("impl")) {
    // The kind has to be settled before the step, because afterwards the word that decides it is
    // gone from the front.
    ty.kind = in.peek_ident("dyn") ? Type::Kind::TraitObject
                                   : Type::Kind::ImplTrait;
    in.step();
    // `parse_bounds` accepts an empty list, so without this test a lone `dyn` would pass as a
    // type.
    if (!peek_bound_start(in)) return in.expected("trait bound");
    RETURN_IF_ERROR(parse_bounds(in, allow_plus));
  } else if (in.peek_lifetime() || t->is_punct('?') || t->is_punct('~') ||
             in.peek_ident("for")) {
    // A bare bound list such as `'a + Send` or `?Sized`.
    RETURN_IF_ERROR(parse_bounds(in, allow_plus));
    ty.kind = Type::Kind::TraitObject;
  } else if (t->is_punct('<')) {
    ASSIGN_OR_RETURN(ty.path, parse_qualified_path(in, PathStyle::Type));
    ty.kind = Type::Kind::Path;
    ty.qself = true;
  } else if (in.peek_plain_ident() || peek_path_keyword(in) ||
             peek_path_sep(in)) {
    ASSIGN_OR_RETURN(ty.path, parse_path_styled(in, PathStyle::Type));
    ty.kind = Type::Kind::Path;
    // `peek(1)` is the token after a possible `!`. A path, `!` and a visible group form a macro
    // call in type position, such as `my_type!(u8)`; its contents are not parsed.
    const TokenTree* after = in.peek(1);
    if (in.peek_punct('!') && after != nullptr && after->is_group() &&
        after->delimiter != Delimiter::None) {
      in.step();
      in.step();
      ty.kind = Type::Kind::Macro;
    } else if (allow_plus && in.peek_punct('+')) {
      // `Trait + Send` without `dyn` turns out to be a bound list only when the `+` appears. The
      // kind is changed then, while `ty.path` still holds the first bound.
      in.step();
      RETURN_IF_ERROR(parse_bounds(in, true));
      ty.kind = Type::Kind::TraitObject;
    }
  } else {
    return in.expected("type");
  }
  ty.tokens = in.since(start);
  return ty;
}

// ---------------------------------------------------------------- expressions

enum class OpKind : uint8_t { Binary, Assign, Range, Cast, Stop };

// A higher `prec` binds tighter. `Stop` entries are spellings that end an expression; they are in
// the table so that they are recognised whole.
struct BinaryOp {
  std::string_view text;
  int prec;
  OpKind kind;
};

// Assignment is the loosest level and so the one a full expression starts from. A cast is above
// the binary operators, whose highest level is 11: `a * b as u8` casts `b` alone.
constexpr int kAssignPrec = 1;
constexpr int kRangePrec = 2;
constexpr int kCastPrec = 12;

// Longest spellings first, so `<<=` is not read as `<`.
constexpr BinaryOp kCastOp = {"as", kCastPrec, OpKind::Cast};

// The first match wins, so an operator must come before any shorter one that it begins with. `=>`
// ahead of `=` keeps a match arm's arrow from being read as an assignment, and `->` ahead of `-`
// does the same for subtraction. `as` has its own entry because it is an identifier token, not
// punctuation.
constexpr std::array<BinaryOp, 34> kBinaryOps = {{
    {"<<=", kAssignPrec, OpKind::Assign}, {">>=", kAssignPrec, OpKind::Assign},
    {"..=", kRangePrec, OpKind::Range},   {"...", kRangePrec, OpKind::Range},
    {"=>", 0, OpKind::Stop},              {"->", 0, OpKind::Stop},
    {"..", kRangePrec, OpKind::Range},    {"||", 3, OpKind::Binary},
    {"&&", 4, OpKind::Binary},            {"==", 5, OpKind::Binary},
    {"!=", 5, OpKind::Binary},            {"<=", 5, OpKind::Binary},
    {">=", 5, OpKind::Binary},            {"<<", 9, OpKind::Binary},
    {">>", 9, OpKind::Binary},            {"+=", kAssignPrec, OpKind::Assign},
    {"-=", kAssignPrec, OpKind::Assign},  {"*=", kAssignPrec, OpKind::Assign},
    {"/=", kAssignPrec, OpKind::Assign},  {"%=", kAssignPrec, OpKind::Assign},
    {"^=", kAssignPrec, OpKind::Assign},  {"&=", kAssignPrec, OpKind::Assign},
    {"|=", kAssignPrec, OpKind::Assign},  {"=", kAssignPrec, OpKind::Assign},
    {"<", 5, OpKind::Binary},             {">", 5, OpKind::Binary},
    {"|", 6, OpKind::Binary},             {"^", 7, OpKind::Binary},
    {"&", 8, OpKind::Binary},             {"+", 10, OpKind::Binary},
    {"-", 10, OpKind::Binary},            {"*", 11, OpKind::Binary},
    {"/", 11, OpKind::Binary},            {"%", 11, OpKind::Binary},
}};

const BinaryOp* peek_binary_op(const ParseStream& in) {
  if (in.peek_ident("as")) return &kCastOp;
  const TokenTree* t = in.peek();
  if (t == nullptr || !t->is_punct()) return nullptr;
  for (const BinaryOp& op : kBinaryOps) {
    // A cheap filter on the first character, which saves the full comparison for most of the
    // table.
    if (op.text[0] != t->punct_char()) continue;
    if (in.peek_op(op.text)) return &op;
  }
  return nullptr;
}

// Whether a range `a..` has an end expression.
bool peek_range_end(const ParseStream& in) {
  // A range's end is optional, so the next token has to show whether an operand begins there.
  // `a..]`-like cases show up as the end of the stream, because brackets are groups. Of the
  // punctuation, only characters that can start an operand count: `-` does, `,` and `;` do not.
  const TokenTree* t = in.peek();
  if (t == nullptr) return false;
  if (!t->is_punct()) return !t->is_ident("as");
  if (in.peek_op("=>")) return false;
  switch (t->punct_char()) {
    case '-': case '!': case '*': case '&': case '|': case '<': case '#':
      return true;
    case ':':
      return peek_path_sep(in);
    case '\'':
      return true;
    default:
      return false;
  }
}

// Comma-separated expressions with an optional trailing comma, to the end.
Result<std::vector<Expr>> parse_expr_list(ParseStream& in) {
  // The inner `at_end` test allows a trailing comma, and an empty stream gives an empty list. Two
  // commas in a row fail, since `parse_expr` finds no expression at the second.
  std::vector<Expr> elems;
  while (!in.at_end()) {
    ASSIGN_OR_RETURN(Expr e, parse_expr(in));
    elems.push_back(std::move(e));
    if (in.at_end()) break;
    RETURN_IF_ERROR(in.expect_punct(','));
  }
  return elems;
}

// `if`/`match`/`while`/`for` heads are kept as tokens up to their block.
Status skip_to_block(ParseStream& in) {
  // Parsing the head as an expression would read `x {` in `if x { }` as a struct literal, so
  // tokens are skipped instead. A `,`, a `;` or the end means the block is missing; stopping there
  // keeps the skip from running into the next list element.
  while (!in.peek_group(Delimiter::Brace)) {
    if (in.at_end() || in.peek_punct(',') || in.peek_punct(';'))
      return in.expected("`{`");
    in.step();
  }
  in.step();
  return ok_status();
}

// Reads one operand without prefix or postfix operators. `elems` is filled for the group,
// parenthesis, tuple and array kinds and `lit` for literals; the remaining kinds carry only their
// tokens. `t` points into the source tokens, so it can still be used after `in` has stepped past
// it.
Result<Expr> parse_primary(ParseStream& in) {
  ParseStream start = in.fork();
  Expr e;
  const TokenTree* t = in.peek();
  if (t == nullptr) return in.expected("expression");

  if (t->is_literal()) {
    e.kind = Expr::Kind::Lit;
    e.lit = in.step();
  } else if (t->is_ident("true") || t->is_ident("false")) {
    e.kind = Expr::Kind::Lit;
    e.lit = in.step();
  } else if (t->is_group()) {
    ParseStream inner = enter(in.step(), in.depth);
    switch (t->delimiter) {
      case Delimiter::None: {
        ASSIGN_OR_RETURN(Expr elem, parse_expr(inner));
        RETURN_IF_ERROR(inner.expect_end());
        e.kind = Expr::Kind::Group;
        e.elems.push_back(std::move(elem));
        break;
      }
      case Delimiter::Parenthesis: {
        e.kind = Expr::Kind::Tuple;
        // `()` is the empty tuple, which the kind set above already says.
        if (inner.at_end()) break;
        ASSIGN_OR_RETURN(Expr first, parse_expr(inner));
        // The same rule as for types: `(x)` is `Paren`, while `(x,)` goes on and becomes a `Tuple`
        // with one element.
        if (inner.at_end()) {
          e.kind = Expr::Kind::Paren;
          e.elems.push_back(std::move(first));
          break;
        }
        RETURN_IF_ERROR(inner.expect_punct(','));
        // The first element was already taken to tell the forms apart, so the list parser returns
        // the rest and the first is put back in front. For `(a, b)` it returns `b`, and the
        // insertion gives `a`, `b`.
        ASSIGN_OR_RETURN(e.elems, parse_expr_list(inner));
        e.elems.insert(e.elems.begin(), std::move(first));
        break;
      }
      case Delimiter::Bracket: {
        e.kind = Expr::Kind::Array;
        if (inner.at_end()) break;
        ASSIGN_OR_RETURN(Expr first, parse_expr(inner));
        if (inner.peek_punct(';')) {
          // `[x; n]` has no element list to offer.
          inner.step();
          // The repeated value and the length are parsed only to reject malformed input; neither
          // is kept.
          RETURN_IF_ERROR(parse_expr(inner));
          RETURN_IF_ERROR(inner.expect_end());
          e.kind = Expr::Kind::Other;
          break;
        }
        // For `[x]` the stream is at its end here: no comma is needed, the list comes back empty,
        // and the insertion below leaves just `x`.
        if (!inner.at_end()) RETURN_IF_ERROR(inner.expect_punct(','));
        ASSIGN_OR_RETURN(e.elems, parse_expr_list(inner));
        e.elems.insert(e.elems.begin(), std::move(first));
        break;
      }
      case Delimiter::Brace:
        // The statements in a block are not parsed; they remain reachable through `tokens`.
        e.kind = Expr::Kind::Block;
        break;
    }
  } else if ((t->is_ident("unsafe") || t->is_ident("const") ||
              t->is_ident("loop")) &&
             in.peek(1) != nullptr && in.peek(1)->is_group() &&
             in.peek(1)->delimiter == Delimiter::Brace) {
    in.step();
    in.step();
    e.kind = Expr::Kind::Other;
  } else if (t->is_ident("async")) {
    in.step();
    if (in.peek_ident("move")) in.step();
    RETURN_IF_ERROR(in.expect_group(Delimiter::Brace));
    e.kind = Expr::Kind::Other;
  } else if (t->is_ident("if")) {
    // The chain is a loop, so a long run of `else if` uses no extra native stack. Each round steps
    // over one `if`; after `else`, another `if` starts the next round and a brace group ends the
    // chain.
    while (true) {
      in.step();
      RETURN_IF_ERROR(skip_to_block(in));
      if (!in.peek_ident("else")) break;
      in.step();
      if (in.peek_ident("if")) continue;
      RETURN_IF_ERROR(in.expect_group(Delimiter::Brace));
      break;
    }
    e.kind = Expr::Kind::Other;
  } else if (t->is_ident("match") || t->is_ident("while") ||
             t->is_ident("for")) {
    in.step();
    RETURN_IF_ERROR(skip_to_block(in));
    e.kind = Expr::Kind::Other;
  } else if (t->is_punct('<') || in.peek_plain_ident() ||
             peek_path_keyword(in) || peek_path_sep(in)) {
    if (t->is_punct('<')) {
      RETURN_IF_ERROR(parse_qualified_path(in, PathStyle::Expr));
    } else {
      RETURN_IF_ERROR(parse_path_styled(in, PathStyle::Expr));
    }
    e.kind = Expr::Kind::Path;
    const TokenTree* after = in.peek(1);
    // An `!` makes a macro call only with a visible group right behind it. In `a != b` the `!`
    // belongs to an operator and is left for `parse_binary`.
    if (in.peek_punct('!') && !in.peek_op("!=") && after != nullptr &&
        after->is_group() && after->delimiter != Delimiter::None) {
      in.step();
      in.step();
      e.kind = Expr::Kind::Macro;
    } else if (in.peek_group(Delimiter::Brace)) {
      // A struct literal `Point { x: 1 }`.
      in.step();
      e.kind = Expr::Kind::Other;
    }
  } else {
    return in.expected("expression");
  }
  e.tokens = in.since(start);
  return e;
}

// Calls, method calls, fields, indexing and `?` after a primary.
Result<Expr> parse_postfix(ParseStream& in) {
  ParseStream start = in.fork();
  ASSIGN_OR_RETURN(Expr e, parse_primary(in));
  bool changed = false;
  while (true) {
    if (in.peek_group(Delimiter::Parenthesis)) {
      ParseStream inner = enter(in.step(), in.depth);
      RETURN_IF_ERROR(parse_expr_list(inner));
      e.kind = Expr::Kind::Call;
    } else if (in.peek_group(Delimiter::Bracket)) {
      ParseStream inner = enter(in.step(), in.depth);
      RETURN_IF_ERROR(parse_expr(inner));
      RETURN_IF_ERROR(inner.expect_end());
      e.kind = Expr::Kind::Index;
    } else if (in.peek_punct('?')) {
      in.step();
      e.kind = Expr::Kind::Other;
    } else if (in.peek_punct('.') && !in.peek_op("..")) {
      in.step();
      const TokenTree* member = in.peek();
      // A tuple field such as `t.0` has a literal as its member name.
      if (member != nullptr && member->is_literal()) {
        in.step();
        e.kind = Expr::Kind::Field;
      } else if (in.peek_ident("await")) {
        in.step();
        e.kind = Expr::Kind::Other;
      } else {
        RETURN_IF_ERROR(in.parse_ident());
        bool method = false;
        if (peek_path_sep(in) && in.peek_punct('<', 2)) {
          in.step();
          in.step();
          in.step();
          RETURN_IF_ERROR(parse_angle_args(in));
          // After `.name::<T>` only a call makes sense, since a field cannot take generic
          // arguments.
          if (!in.peek_group(Delimiter::Parenthesis))
            return in.expected("(");
        }
        if (in.peek_group(Delimiter::Parenthesis)) {
          ParseStream inner = enter(in.step(), in.depth);
          RETURN_IF_ERROR(parse_expr_list(inner));
          method = true;
        }
        e.kind = method ? Expr::Kind::MethodCall : Expr::Kind::Field;
      }
    } else {
      break;
    }
    changed = true;
  }
  if (changed) {
    // The node now stands for the whole postfix chain. Without the reset, `[1, 2].len()` would
    // still offer the elements of the array it starts with.
    e.lit.reset();
    e.elems.clear();
    e.tokens = in.since(start);
  }
  return e;
}

// Prefix operators loop; each one still counts as a level, so a chain of
// them is refused at the same depth as nested groups would be.
Result<Expr> parse_unary(ParseStream& in) {
  ParseStream start = in.fork();
  uint32_t prefixes = 0;
  while (true) {
    bool prefix = false;
    if (in.peek_punct('-') || in.peek_punct('!') || in.peek_punct('*')) {
      in.step();
      prefix = true;
    } else if (in.peek_punct('&')) {
      in.step();
      if (in.peek_ident("mut")) in.step();
      prefix = true;
    }
    if (!prefix) break;
    ++prefixes;
    ++in.depth;
    if (in.depth > kMaxParseDepth) {
      Error error = too_deep(in);
      in.depth -= prefixes;
      return error;
    }
  }
  Result<Expr> operand = parse_postfix(in);
  // Restored before the result is looked at, so the depth is right again after a failed operand
  // too.
  in.depth -= prefixes;
  // With no prefix the operand is returned untouched, with its `lit` and `elems`. With one, only
  // the `Unary` kind and the tokens are kept, so `-1` is not a `Lit`.
  if (!operand.ok() || prefixes == 0) return operand;
  Expr e;
  e.kind = Expr::Kind::Unary;
  e.tokens = in.since(start);
  return e;
}

// Precedence climbing: operators at `min_prec` or tighter join the left
// operand in a loop; only the right operand recurses, at a higher level.
Result<Expr> parse_binary(ParseStream& in, int min_prec) {
  ParseStream start = in.fork();
  Expr lhs;
  bool joined = false;
  Expr::Kind kind = Expr::Kind::Other;
  // A leading range is only possible where the level admits one, such as at the start of an
  // expression or after `=`. As an operand of `+` it falls through to `parse_unary`, which refuses
  // it.
  if (min_prec <= kRangePrec && (in.peek_op("..=") || in.peek_op(".."))) {
    // `..b` and `..`
    size_t n = in.peek_op("..=") || in.peek_op("...") ? 3 : 2;
    for (size_t i = 0; i < n; ++i) in.step();
    // The end is read one level above the range, so it takes arithmetic and comparisons but no
    // assignment or second range: `..a + 1` ends after the `1`.
    if (peek_range_end(in)) RETURN_IF_ERROR(parse_binary(in, kRangePrec + 1));
    joined = true;
    kind = Expr::Kind::Range;
  } else {
    ASSIGN_OR_RETURN(lhs, parse_unary(in));
  }
  while (true) {
    const BinaryOp* op = peek_binary_op(in);
    // An operator that is too loose stays unread, and the caller's loop picks it up at its own
    // level.
    if (op == nullptr || op->kind == OpKind::Stop || op->prec < min_prec)
      break;
    if (op->kind == OpKind::Cast) {
      in.step();
      // Without `+` in the type, `x as u8 + 1` casts first and leaves the addition to the next
      // round.
      RETURN_IF_ERROR(parse_type_opts(in, false));
      kind = Expr::Kind::Cast;
    } else {
      for (size_t i = 0; i < op->text.size(); ++i) in.step();
      if (op->kind == OpKind::Range) {
        if (peek_range_end(in))
          RETURN_IF_ERROR(parse_binary(in, kRangePrec + 1));
        kind = Expr::Kind::Range;
      } else if (op->kind == OpKind::Assign) {
        // Right-associative, so `a = b = c` nests: count the level.
        DepthGuard guard(in);
        if (guard.exceeded()) return too_deep(in);
        // The right side starts at the same level, so in `a = b = c` it takes `b = c` as a whole.
        RETURN_IF_ERROR(parse_binary(in, kAssignPrec));
        kind = Expr::Kind::Assign;
      } else {
        // Starting one level higher makes equal operators group to the left: in `a - b - c` the
        // right side of the first `-` is only `b`, and the second `-` is met in this loop.
        RETURN_IF_ERROR(parse_binary(in, op->prec + 1));
        kind = Expr::Kind::Binary;
      }
    }
    joined = true;
    // A range takes no further range operator.
    if (kind == Expr::Kind::Range && min_prec <= kRangePrec) {
      // In `a..b..c` the second `..` is left unread, so whoever expects the expression to be
      // finished reports it as an unexpected token.
      const BinaryOp* next = peek_binary_op(in);
      if (next != nullptr && next->kind == OpKind::Range) break;
    }
  }
  // A lone operand keeps its kind, literal and elements. Once something has been joined, the
  // operands are dropped and only the kind and the token slice are returned.
  if (!joined) return lhs;
  Expr e;
  e.kind = kind;
  e.tokens = in.since(start);
  return e;
}

// ---------------------------------------------------------------- items

// <'a: 'b, T: Trait + ?Sized = u8, const N: usize = 3>
//  ^ after the `<`
Status parse_generic_params(ParseStream& in) {
  // This only checks the syntax and moves past the closing `>`; `parse_generics` keeps the
  // parameters as a token slice. Testing for `>` at the top accepts `<>` and a trailing comma.
  while (!in.peek_punct('>')) {
    RETURN_IF_ERROR(parse_outer_attributes(in));
    if (in.peek_lifetime()) {
      RETURN_IF_ERROR(parse_lifetime(in));
      if (peek_single_colon(in)) {
        in.step();
        while (in.peek_lifetime()) {
          RETURN_IF_ERROR(parse_lifetime(in));
          if (!in.peek_punct('+')) break;
          in.step();
        }
      }
    } else if (in.peek_ident("const")) {
      in.step();
      RETURN_IF_ERROR(in.parse_ident());
      RETURN_IF_ERROR(in.expect_punct(':'));
      RETURN_IF_ERROR(parse_type_opts(in, false));
      if (peek_single_eq(in)) {
        in.step();
        // A default is limited to a literal, a block or a path. A full expression would take the
        // `>` that closes the list as a comparison.
        if (peek_const_arg(in)) {
          skip_const_arg(in);
        } else {
          RETURN_IF_ERROR(parse_path_styled(in, PathStyle::Expr));
        }
      }
    } else {
      RETURN_IF_ERROR(in.parse_ident());
      if (peek_single_colon(in)) {
        in.step();
        RETURN_IF_ERROR(parse_bounds(in, true));
      }
      if (peek_single_eq(in)) {
        in.step();
        RETURN_IF_ERROR(parse_type_opts(in, true));
      }
    }
    if (in.peek_punct('>')) break;
    if (in.at_end()) return in.expected(">");
    RETURN_IF_ERROR(in.expect_punct(','));
  }
  in.step();
  return ok_status();
}

// where T: Fn(u8) -> u8, 'a: 'b, for<'x> &'x U: Trait
// Ends before a brace group, a `;` or the end.
Status parse_where_clause(ParseStream& in) {
  RETURN_IF_ERROR(in.expect_ident("where"));
  // The end of the clause is not consumed, since the `{` or `;` belongs to the item. Testing it at
  // the top allows an empty `where` and a trailing comma.
  while (!in.at_end() && !in.peek_group(Delimiter::Brace) &&
         !in.peek_punct(';')) {
    if (in.peek_lifetime()) {
      RETURN_IF_ERROR(parse_lifetime(in));
      RETURN_IF_ERROR(in.expect_punct(':'));
      while (in.peek_lifetime()) {
        RETURN_IF_ERROR(parse_lifetime(in));
        if (!in.peek_punct('+')) break;
        in.step();
      }
    } else {
      if (in.peek_ident("for")) RETURN_IF_ERROR(parse_bound_lifetimes(in));
      // The bounded type is read without `+`; the bounds after the `:` may use it.
      RETURN_IF_ERROR(parse_type_opts(in, false));
      RETURN_IF_ERROR(in.expect_punct(':'));
      RETURN_IF_ERROR(parse_bounds(in, true));
    }
    if (in.at_end() || in.peek_group(Delimiter::Brace) || in.peek_punct(';'))
      break;
    RETURN_IF_ERROR(in.expect_punct(','));
  }
  return ok_status();
}

Result<TokenStream> parse_where_tokens(ParseStream& in) {
  // An empty stream stands for "no clause". A clause that is present holds at least the word
  // `where`, and `parse_item` relies on this to tell the two apart.
  if (!in.peek_ident("where")) return TokenStream{};
  ParseStream start = in.fork();
  RETURN_IF_ERROR(parse_where_clause(in));
  return in.since(start);
}

// { attrs vis name: Type, ... }  or  ( attrs vis Type, ... )
Result<Fields> parse_fields(ParseStream& in, bool named) {
  Fields fields;
  fields.kind = named ? Fields::Kind::Named : Fields::Kind::Unnamed;
  ASSIGN_OR_RETURN(const TokenTree* group,
                   in.expect_group(named ? Delimiter::Brace
                                         : Delimiter::Parenthesis));
  // The slice is the group itself, delimiters included, as a single token. The fields are read
  // from its contents.
  fields.tokens.push_back(*group);
  ParseStream inner = enter(*group, in.depth);
  while (!inner.at_end()) {
    ParseStream start = inner.fork();
    Field field;
    ASSIGN_OR_RETURN(field.attrs, parse_outer_attributes(inner));
    // For a tuple field such as `pub (u8, u16)`, `parse_visibility` takes only the `pub` and
    // leaves the parentheses to the type below.
    ASSIGN_OR_RETURN(field.vis, parse_visibility(inner));
    if (named) {
      ASSIGN_OR_RETURN(field.ident, inner.parse_ident());
      RETURN_IF_ERROR(inner.expect_punct(':'));
    }
    ASSIGN_OR_RETURN(field.ty, parse_type_opts(inner, true));
    field.tokens = inner.since(start);
    fields.fields.push_back(std::move(field));
    if (inner.at_end()) break;
    RETURN_IF_ERROR(inner.expect_punct(','));
  }
  return fields;
}

Result<Variant> parse_variant(ParseStream& in) {
  ParseStream start = in.fork();
  Variant variant;
  ASSIGN_OR_RETURN(variant.attrs, parse_outer_attributes(in));
  // Visibility is accepted by the grammar here, though no enum may use it.
  RETURN_IF_ERROR(parse_visibility(in));
  ASSIGN_OR_RETURN(variant.ident, in.parse_ident());
  if (in.peek_group(Delimiter::Brace)) {
    ASSIGN_OR_RETURN(variant.fields, parse_fields(in, true));
  } else if (in.peek_group(Delimiter::Parenthesis)) {
    ASSIGN_OR_RETURN(variant.fields, parse_fields(in, false));
  }
  // The discriminant comes after the fields and is a full expression, so `A = 1 << 3` is read up
  // to the comma between variants.
  if (peek_single_eq(in)) {
    in.step();
    ASSIGN_OR_RETURN(variant.discriminant, parse_expr(in));
  }
  variant.tokens = in.since(start);
  return variant;
}

}  // namespace

// ---------------------------------------------------------------- parsers

Result<Attribute> parse_attribute(ParseStream& in) {
  ParseStream start = in.fork();
  Attribute attr;
  RETURN_IF_ERROR(in.expect_punct('#'));
  if (in.peek_punct('!')) {
    in.step();
    attr.inner = true;
  }
  ASSIGN_OR_RETURN(const TokenTree* group,
                   in.expect_group(Delimiter::Bracket));
  ParseStream inner = enter(*group, in.depth);
  ASSIGN_OR_RETURN(attr.meta, parse_meta(inner));
  // `parse_meta` stops after one item, so the rest of the brackets must be empty: `#[a b]` is
  // refused here.
  RETURN_IF_ERROR(inner.expect_end());
  attr.tokens = in.since(start);
  return attr;
}

Result<std::vector<Attribute>> parse_outer_attributes(ParseStream& in) {
  std::vector<Attribute> attrs;
  while (in.peek_punct('#')) {
    const TokenTree* next = in.peek(1);
    // A `#` without brackets is left unread and is not an error here; whatever parses next decides
    // about it. This also stops at an inner attribute `#![...]`, whose second token is `!`.
    if (next == nullptr || !next->is_group() ||
        next->delimiter != Delimiter::Bracket)
      break;
    ASSIGN_OR_RETURN(Attribute attr, parse_attribute(in));
    attrs.push_back(std::move(attr));
  }
  return attrs;
}

Result<Meta> parse_meta(ParseStream& in) {
  ParseStream start = in.fork();
  Meta meta;
  ASSIGN_OR_RETURN(meta.path, parse_path_styled(in, PathStyle::Meta));
  const TokenTree* t = in.peek();
  // An invisible group is not an argument list, so a path followed by one remains a plain path and
  // the group stays unread.
  if (t != nullptr && t->is_group() && t->delimiter != Delimiter::None) {
    in.step();
    meta.kind = Meta::Kind::List;
    meta.delimiter = t->delimiter;
    meta.list_tokens = t->stream;
  } else if (peek_single_eq(in)) {
    in.step();
    if (in.at_end()) return in.expected("expression");
    meta.kind = Meta::Kind::NameValue;
    // The value runs to the end of the stream, commas included. The stream must therefore hold a
    // single item, as the bracket contents of an attribute do.
    meta.value_tokens = in.rest();
    while (!in.at_end()) in.step();
  }
  meta.tokens = in.since(start);
  return meta;
}

Result<Visibility> parse_visibility(ParseStream& in) {
  Visibility vis;
  // No `pub` is a normal result: the returned visibility has no tokens and nothing is consumed.
  if (!in.peek_ident("pub")) return vis;
  ParseStream start = in.fork();
  in.step();
  const TokenTree* group = in.peek();
  if (group != nullptr && group->is_group() &&
      group->delimiter == Delimiter::Parenthesis) {
    ParseStream inner = enter(*group, in.depth);
    bool restricted = false;
    // Exactly one token is required, so `pub(crate)` is a restriction while in `pub (crate::A)`
    // the parentheses hold the field's type.
    if (inner.remaining() == 1 &&
        (inner.peek_ident("crate") || inner.peek_ident("self") ||
         inner.peek_ident("super"))) {
      restricted = true;
    } else if (inner.peek_ident("in")) {
      inner.step();
      RETURN_IF_ERROR(parse_path_styled(inner, PathStyle::Mod));
      RETURN_IF_ERROR(inner.expect_end());
      restricted = true;
    }
    // Otherwise `pub (u8, u16)`: the group is the field's type.
    if (restricted) in.step();
  }
  vis.tokens = in.since(start);
  return vis;
}

Result<Path> parse_path(ParseStream& in) {
  return parse_path_styled(in, PathStyle::Type);
}

Result<Path> parse_mod_style_path(ParseStream& in) {
  return parse_path_styled(in, PathStyle::Mod);
}

Result<Type> parse_type(ParseStream& in) { return parse_type_opts(in, true); }

Result<Expr> parse_expr(ParseStream& in) {
  // Lists, groups, indexes and call arguments come back through here, so one level is counted for
  // each expression nested in another.
  DepthGuard guard(in);
  if (guard.exceeded()) return too_deep(in);
  return parse_binary(in, kAssignPrec);
}

Result<Generics> parse_generics(ParseStream& in) {
  Generics generics;
  if (in.peek_punct('<')) {
    ParseStream start = in.fork();
    in.step();
    RETURN_IF_ERROR(parse_generic_params(in));
    generics.params = in.since(start);
  }
  // Only a clause directly after the parameters is found. A tuple struct has its clause after the
  // fields, and `parse_item` reads it there.
  ASSIGN_OR_RETURN(generics.where_clause, parse_where_tokens(in));
  return generics;
}

Result<Item> parse_item(ParseStream& in) {
  ParseStream start = in.fork();
  Item item;
  ASSIGN_OR_RETURN(item.attrs, parse_outer_attributes(in));
  ASSIGN_OR_RETURN(item.vis, parse_visibility(in));
  if (in.peek_ident("struct")) {
    item.kind = Item::Kind::Struct;
  } else if (in.peek_ident("enum")) {
    item.kind = Item::Kind::Enum;
  } else if (in.peek_ident("union") && in.peek_plain_ident(1)) {
    item.kind = Item::Kind::Union;
  } else {
    return in.expected("`struct`, `enum` or `union`");
  }
  in.step();
  ASSIGN_OR_RETURN(item.ident, in.parse_ident());
  ASSIGN_OR_RETURN(item.generics, parse_generics(in));
  // Whether a clause came before the body limits what may follow: a tuple struct is then no longer
  // possible, and the error below lists fewer choices.
  bool has_where = !item.generics.where_clause.empty();
  switch (item.kind) {
    case Item::Kind::Struct:
      if (in.peek_group(Delimiter::Brace)) {
        ASSIGN_OR_RETURN(item.fields, parse_fields(in, true));
      } else if (in.peek_group(Delimiter::Parenthesis) && !has_where) {
        ASSIGN_OR_RETURN(item.fields, parse_fields(in, false));
        // In `struct S<T>(T) where T: A;` the clause stands between the fields and the `;`. The
        // earlier attempt found nothing, so this assignment loses no tokens.
        ASSIGN_OR_RETURN(item.generics.where_clause, parse_where_tokens(in));
        RETURN_IF_ERROR(in.expect_punct(';'));
      } else if (in.peek_punct(';')) {
        in.step();
        item.fields.kind = Fields::Kind::Unit;
      } else if (has_where) {
        return in.expected("`{` or `;`");
      } else {
        return in.expected("`where`, `{`, `(` or `;`");
      }
      break;
    case Item::Kind::Enum: {
      ASSIGN_OR_RETURN(const TokenTree* group,
                       in.expect_group(Delimiter::Brace));
      // The untouched contents are kept next to the parsed variants, with the commas between them.
      item.variant_tokens = group->stream;
      ParseStream inner = enter(*group, in.depth);
      while (!inner.at_end()) {
        ASSIGN_OR_RETURN(Variant variant, parse_variant(inner));
        item.variants.push_back(std::move(variant));
        if (inner.at_end()) break;
        RETURN_IF_ERROR(inner.expect_punct(','));
      }
      break;
    }
    case Item::Kind::Union:
      ASSIGN_OR_RETURN(item.fields, parse_fields(in, true));
      break;
  }
  item.tokens = in.since(start);
  return item;
}

Result<Item> parse_item(const TokenStream& tokens) {
  // Items passed through a macro_rules `$item` arrive in an invisible group.
  if (tokens.size() == 1 && tokens[0].is_group() &&
      tokens[0].delimiter == Delimiter::None) {
    return parse_item(tokens[0].stream);
  }
  ParseStream in(tokens);
  ASSIGN_OR_RETURN(Item item, parse_item(in));
  RETURN_IF_ERROR(in.expect_end());
  return item;
}

Result<Type> parse_type(const TokenStream& tokens) {
  ParseStream in(tokens);
  ASSIGN_OR_RETURN(Type ty, parse_type(in));
  // The whole stream has to be one type. The stream version leaves the remainder for its caller;
  // here nobody would read it.
  RETURN_IF_ERROR(in.expect_end());
  return ty;
}

// The tokens are local to this call, but the result holds its own streams and trees, so it can
// outlive them.
Result<Type> parse_type_text(std::string_view text) {
  ASSIGN_OR_RETURN(TokenStream tokens, lex_call_site(text));
  return parse_type(tokens);
}

Result<TokenTree> parse_ident_text(std::string_view text) {
  ASSIGN_OR_RETURN(TokenStream tokens, lex_call_site(text));
  ParseStream in(tokens);
  ASSIGN_OR_RETURN(TokenTree ident, in.parse_ident());
  RETURN_IF_ERROR(in.expect_end());
  return ident;
}

Result<TokenTree> parse_int_literal_text(std::string_view text) {
  ASSIGN_OR_RETURN(TokenStream tokens, lex_call_site(text));
  ParseStream in(tokens);
  const TokenTree* t = in.peek();
  // A leading `-` is a token of its own, so `-1` is refused. Literals without an integer value,
  // such as `1.5` or `"a"`, are refused too.
  if (t == nullptr || !t->is_literal() || !int_literal_value(*t))
    return in.expected("integer literal");
  TokenTree lit = in.step();
  RETURN_IF_ERROR(in.expect_end());
  return lit;
}

Result<TokenTree> parse_token_tree_text(std::string_view text) {
  ASSIGN_OR_RETURN(TokenStream tokens, lex_call_site(text));
  ParseStream in(tokens);
  if (in.at_end()) return in.expected("token tree");
  TokenTree tree = in.step();
  RETURN_IF_ERROR(in.expect_end());
  return tree;
}

Result<std::vector<Expr>> parse_array_expr(const TokenTree& tree) {
  const TokenTree* group = &tree;
  // An array passed on as `$e:expr` is wrapped in an invisible group.
  if (group->is_group() && group->delimiter == Delimiter::None &&
      group->stream.size() == 1)
    group = &group->stream[0];
  if (!group->is_group() || group->delimiter != Delimiter::Bracket)
    return error_at(tree.span, "expected square brackets");
  // Nesting is counted from 0, since the caller passes a token tree and no stream whose depth
  // could be carried on.
  ParseStream inner = enter(*group, 0);
  return parse_expr_list(inner);
}

Status require_list(const Meta& meta) {
  switch (meta.kind) {
    case Meta::Kind::List:
      return ok_status();
    case Meta::Kind::Path:
      return error_spanned(meta.path.tokens,
                           "expected attribute arguments in parentheses: `" +
                               to_string(meta.path.tokens) + "(...)`");
    case Meta::Kind::NameValue: {
      // The path comes first in the item, so its length is the index of the token after it. For
      // `name = 1` that is index 1, the `=`, which is where the `(` was expected.
      size_t eq = meta.path.tokens.size();
      Span span = eq < meta.tokens.size() ? meta.tokens[eq].span
                                          : first_span(meta.tokens);
      return error_at(span, "expected `(`");
    }
  }
  return ok_status();
}

Status parse_argument_list(
    const TokenStream& tokens,
    const std::function<Status(const Path&, ParseStream&)>& on_argument) {
  ParseStream in(tokens);
  while (!in.at_end()) {
    ASSIGN_OR_RETURN(Path path, parse_mod_style_path(in));
    // The callback gets the stream right after the name and must consume the argument's value,
    // stopping before the comma. Tokens it leaves behind make the `expect_punct` below fail.
    RETURN_IF_ERROR(on_argument(path, in));
    if (in.at_end()) break;
    RETURN_IF_ERROR(in.expect_punct(','));
  }
  return ok_status();
}

// ---------------------------------------------------------------- literals

std::optional<u128> int_literal_value(const TokenTree& lit) {
  if (!lit.is_literal()) return std::nullopt;
  std::string_view text = lit.text;
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  unsigned radix = 10;
  // A prefix needs at least one character after it. For `0x` alone the radix stays 10, the `x` is
  // left as a suffix, and the result is no value.
  if (text.size() > 2 && text[0] == '0') {
    switch (text[1]) {
      case 'x': radix = 16; break;
      case 'o': radix = 8; break;
      case 'b': radix = 2; break;
      default: break;
    }
    if (radix != 10) text.remove_prefix(2);
  }
  u128 value = 0;
  bool any_digit = false;
  size_t i = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '_') continue;
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      break;
    }
    // A digit too large for the radix ends the number and starts the suffix. In `1f32` the `f` is
    // 15, so `f32` is left over and refused; in `0xffu8` both `f` count and `u8` remains, which
    // gives 255.
    if (digit >= radix) break;
    // Tested before multiplying, because `u128` would wrap silently. The division rounds down, so
    // the largest value still passes and the one above it gives no value.
    if (value > (~u128{0} - digit) / radix) return std::nullopt;
    value = value * radix + digit;
    any_digit = true;
  }
  // Catches text with a prefix but no digits, such as `0x_`, which would otherwise come out as 0.
  if (!any_digit) return std::nullopt;
  std::string_view suffix = text.substr(i);
  if (suffix.empty()) return value;
  static constexpr std::array<std::string_view, 12> kSuffixes = {
      "u8", "u16", "u32", "u64", "u128", "usize",
      "i8", "i16", "i32", "i64", "i128", "isize"};
  for (std::string_view s : kSuffixes) {
    if (s == suffix) return value;
  }
  return std::nullopt;
}

}  // namespace platform
