// Paths, generic arguments, bounds, types and generics.
#include "platform/syntax.h"

#include <utility>

#include "platform/optional.h"
#include "platform/syntax_internal.h"

namespace platform {

using namespace syntax_internal;

bool Path::is_ident(Str word) const {
  return !leading_colon && segments.size() == 1 &&
         segments[0].arguments.kind == PathArguments::Kind::None &&
         segments[0].ident->is_ident(word);
}

namespace {

// Declared ahead because the two lists are mutually recursive: `Item: Bound` inside angle brackets
// needs bounds, and a bound's path may carry angle brackets of its own.
Status parse_bounds(ParseStream& in, bool allow_plus);

// `-1`, `3`, `true` or `{ N + 1 }` in generic argument position, where a
// full expression would swallow the closing `>`.
bool peek_const_arg(const ParseStream& in) {
  const TokenTree* t = in.peek();
  if (t == nullptr) return false;
  if (t->is_literal() || t->is_ident("true") || t->is_ident("false"))
    return true;
  if (t->is_group() && t->delimiter == Delimiter::Brace) return true;
  // A minus counts only with a literal right behind it, which lets skip_const_arg step over both
  // without checking again.
  if (t->is_punct('-')) {
    const TokenTree* n = in.peek(1);
    return n != nullptr && n->is_literal();
  }
  return false;
}

// Call this only after peek_const_arg returned true, since it steps without testing. `-1` is two
// tokens and takes two steps; `{ N + 1 }` is a single group token and takes one, its contents
// unread.
void skip_const_arg(ParseStream& in) {
  if (in.peek_punct('-')) in.step();
  in.step();
}

// ---------------------------------------------------------------- paths

// Whether the `<…>` list at `in` is followed by `=` or `:`, as in the
// binding `Item<'a> = &'a u8`; a linear scan over the angle brackets.
bool peek_binding_after_angles(const ParseStream& in) {
  // Nesting level of the brackets. The stream must stand on a `<`, so that the count is at least 1
  // before the first decrement. For `<'a> = &'a u8` the tokens are `<`, `'`, `a`, `>`, `=`: the
  // level returns to 0 at index 3 and index 4 is tested.
  size_t open = 0;
  for (size_t i = 0; i < in.remaining(); ++i) {
    const TokenTree* t = in.peek(i);
    if (t->is_punct('<')) {
      // The `>` of a `->` closes nothing, so a `>` behind a joint `-` is passed over; otherwise
      // `<fn() -> u8>` would seem to end at the arrow.
      ++open;
    } else if (t->is_punct('>') && !(i > 0 && in.peek(i - 1)->is_punct('-') &&
                                     in.peek(i - 1)->spacing ==
                                         Spacing::Joint)) {
      if (--open == 0) {
        return peek_single_eq(in, i + 1) || peek_single_colon(in, i + 1);
      }
    } else if (t->is_punct(';')) {
      // The `;` of an array type sits inside its bracket group, which is one token here, so a `;`
      // at this level means the list was not closed.
      return false;
    }
  }
  return false;
}

// What a `<…>` list cut short by the end of input says it wanted: generic
// arguments and parameters ask for the `>`, the lifetimes of `for<…>` for
// the `,`.
enum class CutShort : uint8_t {
  ExpectClose,      // "unexpected end of input, expected `>`"
  ExpectSeparator,  // "unexpected end of input, expected `,`"
};

// `element`s separated by `,` up to the closing `>`, which it takes; a
// trailing `,` is allowed. After an element, anything but `,` or `>` is
// "expected `,`".
Status parse_angle_list(ParseStream& in, CutShort cut_short,
                        FunctionRef<Status(ParseStream&)> element) {
  while (!in.peek_punct('>')) {
    RETURN_IF_ERROR(element(in));
    if (in.peek_punct('>')) break;
    if (in.at_end() && cut_short == CutShort::ExpectClose)
      return in.expected_token(">");
    RETURN_IF_ERROR(in.expect_punct(','));
  }
  in.step();
  return ok_status();
}

// `Item = u8`, `Item<'a> = &'a u8`, `Item = 3` or `Item: Bound`, with `in`
// at the name; none, and `in` untouched, when the argument is no binding.
Result<Optional<GenericArgument::Kind>> parse_binding(ParseStream& in) {
  Optional<GenericArgument::Kind> none;
  if (!in.peek_plain_ident()) return none;
  ParseStream ahead = in.fork();
  ahead.step();
  if (ahead.peek_punct('<')) {
    // Only a binding's own arguments are parsed here: a plain type such as
    // `Option<Option<u8>>` must not be read twice per level.
    if (!peek_binding_after_angles(ahead)) return none;
    DepthGuard guard(ahead);
    if (guard.exceeded()) return too_deep(ahead);
    ahead.step();
    if (!parse_angle_args(ahead).ok()) return none;
  }
  GenericArgument::Kind kind;
  if (peek_single_eq(ahead)) {
    ahead.step();
    if (peek_const_arg(ahead)) {
      skip_const_arg(ahead);
      kind = GenericArgument::Kind::AssocConst;
    } else {
      RETURN_IF_ERROR(parse_type_opts(ahead, true));
      kind = GenericArgument::Kind::AssocType;
    }
  } else if (peek_single_colon(ahead)) {
    ahead.step();
    RETURN_IF_ERROR(parse_bounds(ahead, true));
    kind = GenericArgument::Kind::Constraint;
  } else {
    return none;
  }
  in = ahead;
  return Optional<GenericArgument::Kind>(kind);
}

Result<GenericArgument> parse_generic_argument(ParseStream& in) {
  ParseStream start = in.fork();
  GenericArgument arg;
  if (in.peek_lifetime()) {
    RETURN_IF_ERROR(parse_lifetime(in));
    arg.kind = GenericArgument::Kind::Lifetime;
  } else if (peek_const_arg(in)) {
    skip_const_arg(in);
    arg.kind = GenericArgument::Kind::Const;
  } else {
    ASSIGN_OR_RETURN(Optional<GenericArgument::Kind> binding,
                     parse_binding(in));
    if (binding) {
      arg.kind = *binding;
    } else {
      ASSIGN_OR_RETURN(Type ty, parse_type_opts(in, true));
      arg.kind = GenericArgument::Kind::Type;
      arg.type.push_back(std::move(ty));
    }
  }
  arg.tokens = in.since(start);
  return arg;
}

}  // namespace

// <'a, T, 3, Item = u8, T: Bound>
//  ^ after the `<`
Result<Vec<GenericArgument>> syntax_internal::parse_angle_args(
    ParseStream& in) {
  Vec<GenericArgument> args;
  RETURN_IF_ERROR(parse_angle_list(
      in, CutShort::ExpectClose, [&args](ParseStream& item) -> Status {
        ASSIGN_OR_RETURN(GenericArgument arg, parse_generic_argument(item));
        args.push_back(std::move(arg));
        return ok_status();
      }));
  return args;
}

namespace {

// An optional `-> T` after a parameter list.
Status parse_return_type(ParseStream& in) {
  if (in.peek_op("->")) {
    in.step();
    in.step();
    // No `+` is taken here: in `F: Fn() -> A + Send` the `+ Send` belongs to the bounds of F, not
    // to the return type.
    RETURN_IF_ERROR(parse_type_opts(in, false));
  }
  return ok_status();
}

// (A, B) -> C
Status parse_parenthesized_args(ParseStream& in) {
  ASSIGN_OR_RETURN(const TokenTree* group,
                   in.expect_group(Delimiter::Parenthesis));
  RETURN_IF_ERROR(parse_group_terminated(
      *group, in, ',', [](ParseStream& arg) -> Status {
        RETURN_IF_ERROR(parse_type_opts(arg, true));
        return ok_status();
      }));
  return parse_return_type(in);
}

Result<const TokenTree*> parse_segment_ident(ParseStream& in,
                                             PathStyle style) {
  const TokenTree* t = in.peek();
  if (t != nullptr && t->is_ident()) {
    if (style == PathStyle::Meta) return &in.step();
    if (peek_path_keyword(in) && !(style == PathStyle::Mod &&
                                   in.peek_ident("Self")))
      return &in.step();
  }
  return in.parse_ident();
}

// Segments after the first `::`-separated identifier, appended to `path`.
Status parse_segments(ParseStream& in, PathStyle style, Path& path) {
  while (true) {
    // Read in place: nothing else touches `path` while its segment is read.
    PathSegment& segment = path.segments.emplace_back();
    ASSIGN_OR_RETURN(segment.ident, parse_segment_ident(in, style));
    ParseStream args_start = in.fork();
    bool turbofish = peek_path_sep(in) && in.peek_punct('<', 2);
    if (style == PathStyle::Type && in.peek_punct('<') &&
        !in.peek_op("<=") && !in.peek_op("<-")) {
      in.step();
      segment.arguments.kind = PathArguments::Kind::AngleBracketed;
      ASSIGN_OR_RETURN(segment.arguments.args, parse_angle_args(in));
    } else if ((style == PathStyle::Type || style == PathStyle::Expr) &&
               turbofish) {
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
    if (!peek_path_sep(in)) return ok_status();
    // A mod-style path ends before `::<`.
    if (in.peek_punct('<', 2)) return ok_status();
    in.step();
    in.step();
  }
}

}  // namespace

Result<Path> syntax_internal::parse_path_styled(ParseStream& in,
                                               PathStyle style) {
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
Result<Path> syntax_internal::parse_qualified_path(ParseStream& in,
                                                  PathStyle style) {
  ParseStream start = in.fork();
  in.step();
  // The self type is checked but not stored in the path; it can be found only in the tokens.
  RETURN_IF_ERROR(parse_type_opts(in, false));
  Path path;
  if (in.peek_ident("as")) {
    in.step();
    ASSIGN_OR_RETURN(Path trait, parse_path_styled(in, PathStyle::Type));
    // The trait's segments come first and the ones behind `>::` are appended to them, so `<T as
    // a::Tr>::X` yields a, Tr, X, while `<T>::X` yields just X. The segments do not mark where the
    // trait ends.
    path.leading_colon = trait.leading_colon;
    path.segments = std::move(trait.segments);
  }
  RETURN_IF_ERROR(in.expect_punct('>'));
  RETURN_IF_ERROR(in.expect_op("::"));
  RETURN_IF_ERROR(parse_segments(in, style, path));
  path.tokens = in.since(start);
  return path;
}

namespace {

// ---------------------------------------------------------------- bounds

// for<'a, 'b>
Status parse_bound_lifetimes(ParseStream& in) {
  RETURN_IF_ERROR(in.expect_ident("for"));
  RETURN_IF_ERROR(in.expect_punct('<'));
  return parse_angle_list(in, CutShort::ExpectSeparator, [](ParseStream& item) {
    return parse_lifetime(item);
  });
}

bool peek_bound_start(const ParseStream& in) {
  return in.peek_lifetime() || in.peek_punct('?') || in.peek_punct('~') ||
         in.peek_group(Delimiter::Parenthesis) || in.peek_ident("for") ||
         in.peek_plain_ident() || peek_path_keyword(in) || peek_path_sep(in);
}

// 'a | ?Sized | ~const Trait | for<'a> Fn(&'a u8) | (Trait)
Status parse_bound(ParseStream& in) {
  DepthGuard guard(in);
  if (guard.exceeded()) return too_deep(in);
  if (in.peek_lifetime()) return parse_lifetime(in);
  if (in.peek_group(Delimiter::Parenthesis))
    return parse_group(in.step(), in,
                       [](ParseStream& inner) { return parse_bound(inner); });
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
  // An empty list succeeds, as in `T:`. A caller that needs at least one bound must test
  // peek_bound_start first.
  if (!peek_bound_start(in)) return ok_status();
  RETURN_IF_ERROR(parse_bound(in));
  // Without allow_plus one bound is read and the `+` stays in the stream.
  while (allow_plus && in.peek_punct('+')) {
    in.step();
    if (!peek_bound_start(in)) break;
    RETURN_IF_ERROR(parse_bound(in));
  }
  return ok_status();
}

// ---------------------------------------------------------------- types

// #[attr] a: u8  |  _: u8  |  u8  |  ...
Status parse_bare_fn_arg(ParseStream& in) {
  while (in.peek_punct('#')) RETURN_IF_ERROR(parse_attribute(in));
  if ((in.peek_plain_ident() || peek_underscore(in)) &&
      peek_single_colon(in, 1)) {
    in.step();
    in.step();
  }
  if (in.peek_op("...")) {
    in.step();
    in.step();
    in.step();
    return ok_status();
  }
  RETURN_IF_ERROR(parse_type_opts(in, true));
  return ok_status();
}

// for<'a> unsafe extern "C" fn(a: u8, ...) -> u8
Status parse_bare_fn(ParseStream& in) {
  if (in.peek_ident("for")) RETURN_IF_ERROR(parse_bound_lifetimes(in));
  if (in.peek_ident("unsafe")) in.step();
  if (in.peek_ident("extern")) {
    in.step();
    const TokenTree* abi = in.peek();
    if (abi != nullptr && abi->is_literal()) in.step();
  }
  RETURN_IF_ERROR(in.expect_ident("fn"));
  ASSIGN_OR_RETURN(const TokenTree* group,
                   in.expect_group(Delimiter::Parenthesis));
  RETURN_IF_ERROR(parse_group_terminated(*group, in, ',', [](ParseStream& arg) {
    return parse_bare_fn_arg(arg);
  }));
  return parse_return_type(in);
}

bool peek_bare_fn(const ParseStream& in) {
  if (in.peek_ident("fn") || in.peek_ident("unsafe") ||
      in.peek_ident("extern"))
    return true;
  if (!in.peek_ident("for")) return false;
  // for<'a> fn(…) rather than the bound for<'a> Trait<'a>.
  ParseStream ahead = in.fork();
  // A malformed `for<…>` counts as no function pointer here; the bounds branch of parse_type_opts
  // then reads it again and reports the error.
  if (!parse_bound_lifetimes(ahead).ok()) return false;
  return ahead.peek_ident("fn") || ahead.peek_ident("unsafe") ||
         ahead.peek_ident("extern");
}

// `(T)` is a parenthesised type; `()`, `(T,)` and `(A, B)` are tuples.
Status parse_paren_type(const TokenTree& group, const ParseStream& in,
                        Type& ty) {
  auto element = [&ty](ParseStream& elem) -> Status {
    ASSIGN_OR_RETURN(Type t, parse_type_opts(elem, true));
    ty.elems.push_back(std::move(t));
    return ok_status();
  };
  ASSIGN_OR_RETURN(ListShape shape,
                   parse_group_terminated(group, in, ',', element));
  ty.kind = shape.is_single() ? Type::Kind::Paren : Type::Kind::Tuple;
  return ok_status();
}

// `[T]` or `[T; N]`.
Status parse_bracket_type(ParseStream& inner, Type& ty) {
  ASSIGN_OR_RETURN(Type elem, parse_type_opts(inner, true));
  ty.elems.push_back(std::move(elem));
  if (inner.at_end()) {
    ty.kind = Type::Kind::Slice;
    return ok_status();
  }
  RETURN_IF_ERROR(inner.expect_punct(';'));
  ASSIGN_OR_RETURN(Expr len, parse_expr(inner));
  ty.kind = Type::Kind::Array;
  ty.len.push_back(std::move(len));
  return ok_status();
}

// A group in type position, with `in` at it; braces hold no type.
Status parse_group_type(ParseStream& in, Type& ty) {
  if (in.peek_group(Delimiter::Brace)) return in.expected("type");
  const TokenTree& group = in.step();
  switch (group.delimiter) {
    case Delimiter::None:
      ty.kind = Type::Kind::Group;
      return parse_group(group, in, [&ty](ParseStream& inner) -> Status {
        ASSIGN_OR_RETURN(Type elem, parse_type_opts(inner, true));
        ty.elems.push_back(std::move(elem));
        return ok_status();
      });
    case Delimiter::Parenthesis:
      return parse_paren_type(group, in, ty);
    case Delimiter::Bracket:
      return parse_group(group, in, [&ty](ParseStream& inner) {
        return parse_bracket_type(inner, ty);
      });
    case Delimiter::Brace:
      break;
  }
  return ok_status();
}

// &'a mut T  |  *const T  |  *mut T, with `in` at the `&` or `*`.
Status parse_pointer_type(ParseStream& in, Type& ty) {
  if (in.step().is_punct('&')) {
    if (in.peek_lifetime()) RETURN_IF_ERROR(parse_lifetime(in));
    if (in.peek_ident("mut")) in.step();
    ty.kind = Type::Kind::Reference;
  } else {
    Lookahead la(in);
    if (!la.peek_ident("const") && !la.peek_ident("mut")) return la.error();
    in.step();
    ty.kind = Type::Kind::Ptr;
  }
  ASSIGN_OR_RETURN(Type elem, parse_type_opts(in, false));
  ty.elems.push_back(std::move(elem));
  return ok_status();
}

// dyn A + B  |  impl A + B
Status parse_trait_type(ParseStream& in, bool allow_plus, Type& ty) {
  ty.kind = in.step().is_ident("dyn") ? Type::Kind::TraitObject
                                      : Type::Kind::ImplTrait;
  if (!peek_bound_start(in)) return in.expected("trait bound");
  return parse_bounds(in, allow_plus);
}

// a::B<C>  |  m!(…)  |  Trait + Send, with `in` at the path.
Status parse_path_type(ParseStream& in, bool allow_plus, Type& ty) {
  ASSIGN_OR_RETURN(ty.path, parse_path_styled(in, PathStyle::Type));
  ty.kind = Type::Kind::Path;
  const TokenTree* after = in.peek(1);
  if (in.peek_punct('!') && after != nullptr && after->is_group() &&
      after->delimiter != Delimiter::None) {
    in.step();
    in.step();
    ty.kind = Type::Kind::Macro;
  } else if (allow_plus && in.peek_punct('+')) {
    in.step();
    RETURN_IF_ERROR(parse_bounds(in, true));
    ty.kind = Type::Kind::TraitObject;
  }
  return ok_status();
}

// Picks the form of type from its first tokens; `ty.tokens` is left to the
// caller.
Status parse_type_kind(ParseStream& in, bool allow_plus, Type& ty) {
  const TokenTree* t = in.peek();
  if (t == nullptr) return in.expected("type");
  if (t->is_group()) return parse_group_type(in, ty);
  if (t->is_punct('&') || t->is_punct('*')) return parse_pointer_type(in, ty);
  if (t->is_punct('!')) {
    in.step();
    ty.kind = Type::Kind::Never;
    return ok_status();
  }
  if (peek_underscore(in)) {
    in.step();
    ty.kind = Type::Kind::Infer;
    return ok_status();
  }
  if (peek_bare_fn(in)) {
    ty.kind = Type::Kind::BareFn;
    return parse_bare_fn(in);
  }
  if (in.peek_ident("dyn") || in.peek_ident("impl"))
    return parse_trait_type(in, allow_plus, ty);
  if (in.peek_lifetime() || t->is_punct('?') || t->is_punct('~') ||
      in.peek_ident("for")) {
    // A bare bound list such as `'a + Send` or `?Sized`.
    ty.kind = Type::Kind::TraitObject;
    return parse_bounds(in, allow_plus);
  }
  if (t->is_punct('<')) {
    ty.kind = Type::Kind::Path;
    ty.qself = true;
    ASSIGN_OR_RETURN(ty.path, parse_qualified_path(in, PathStyle::Type));
    return ok_status();
  }
  if (in.peek_plain_ident() || peek_path_keyword(in) || peek_path_sep(in))
    return parse_path_type(in, allow_plus, ty);
  return in.expected("type");
}

}  // namespace

Result<Type> syntax_internal::parse_type_opts(ParseStream& in,
                                             bool allow_plus) {
  DepthGuard guard(in);
  if (guard.exceeded()) return too_deep(in);
  ParseStream start = in.fork();
  Type ty;
  RETURN_IF_ERROR(parse_type_kind(in, allow_plus, ty));
  ty.tokens = in.since(start);
  return ty;
}

namespace {

// ---------------------------------------------------------------- generics

// 'b + 'c after `'a:`; none at all, and a trailing `+`, are allowed.
Status parse_lifetime_bounds(ParseStream& in) {
  while (in.peek_lifetime()) {
    RETURN_IF_ERROR(parse_lifetime(in));
    if (!in.peek_punct('+')) break;
    in.step();
  }
  return ok_status();
}

// #[attr] 'a: 'b  |  const N: usize = 3  |  T: Trait + ?Sized = u8
Status parse_generic_param(ParseStream& in) {
  RETURN_IF_ERROR(parse_outer_attributes(in));
  if (in.peek_lifetime()) {
    RETURN_IF_ERROR(parse_lifetime(in));
    if (!peek_single_colon(in)) return ok_status();
    in.step();
    return parse_lifetime_bounds(in);
  }
  if (in.peek_ident("const")) {
    in.step();
    RETURN_IF_ERROR(in.parse_ident());
    RETURN_IF_ERROR(in.expect_punct(':'));
    RETURN_IF_ERROR(parse_type_opts(in, false));
    if (!peek_single_eq(in)) return ok_status();
    in.step();
    if (peek_const_arg(in)) {
      skip_const_arg(in);
      return ok_status();
    }
    RETURN_IF_ERROR(parse_path_styled(in, PathStyle::Expr));
    return ok_status();
  }
  RETURN_IF_ERROR(in.parse_ident());
  if (peek_single_colon(in)) {
    in.step();
    RETURN_IF_ERROR(parse_bounds(in, true));
  }
  if (peek_single_eq(in)) {
    in.step();
    RETURN_IF_ERROR(parse_type_opts(in, true));
  }
  return ok_status();
}

// <'a: 'b, T: Trait + ?Sized = u8, const N: usize = 3>
//  ^ after the `<`
Status parse_generic_params(ParseStream& in) {
  return parse_angle_list(in, CutShort::ExpectClose, [](ParseStream& param) {
    return parse_generic_param(param);
  });
}

// where T: Fn(u8) -> u8, 'a: 'b, for<'x> &'x U: Trait
// Ends before a brace group, a `;` or the end.
Status parse_where_clause(ParseStream& in) {
  RETURN_IF_ERROR(in.expect_ident("where"));
  while (!in.at_end() && !in.peek_group(Delimiter::Brace) &&
         !in.peek_punct(';')) {
    if (in.peek_lifetime()) {
      RETURN_IF_ERROR(parse_lifetime(in));
      RETURN_IF_ERROR(in.expect_punct(':'));
      RETURN_IF_ERROR(parse_lifetime_bounds(in));
    } else {
      if (in.peek_ident("for")) RETURN_IF_ERROR(parse_bound_lifetimes(in));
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

}  // namespace

Result<TokenSlice> syntax_internal::parse_where_tokens(ParseStream& in) {
  if (!in.peek_ident("where")) return TokenSlice{};
  ParseStream start = in.fork();
  RETURN_IF_ERROR(parse_where_clause(in));
  return in.since(start);
}

// ---------------------------------------------------------------- parsers

Result<Path> parse_mod_style_path(ParseStream& in) {
  return parse_path_styled(in, PathStyle::Mod);
}

Result<Type> parse_type(ParseStream& in) { return parse_type_opts(in, true); }

Result<TokenSlice> syntax_internal::parse_generic_params_tokens(
    ParseStream& in) {
  if (!in.peek_punct('<')) return TokenSlice{};
  ParseStream start = in.fork();
  in.step();
  RETURN_IF_ERROR(parse_generic_params(in));
  return in.since(start);
}

// Unlike the stream overload, which leaves what follows the type unread, this one requires the
// tokens to be exactly one type.
Result<Type> parse_type(const TokenStream& tokens) {
  ParseStream in(tokens);
  ASSIGN_OR_RETURN(Type ty, parse_type(in));
  RETURN_IF_ERROR(in.expect_end());
  return ty;
}

}  // namespace platform
