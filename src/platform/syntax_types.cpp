// Paths, generic arguments, bounds, types and generics.
#include "platform/syntax.h"

#include <utility>

#include "platform/syntax_internal.h"

namespace platform {

using namespace syntax_internal;

// Recursive-descent parsing of Rust paths, generic arguments, bounds, types and generics over a
// ParseStream cursor. Types lead to paths, paths to angle-bracket arguments, and those back to
// types and bounds, so DepthGuard caps the recursion and enter() hands the current depth on to a
// group's contents. Much of the grammar is checked and stepped over without building nodes; the
// caller forks the stream first and then stores the covered tokens with since(). A parser that
// fails may already have moved its cursor, so speculative reads run on a fork. The allow_plus flag
// says whether a `+` after a type belongs to it or is left for the caller.
bool Path::is_ident(std::string_view word) const {
  return !leading_colon && segments.size() == 1 &&
         segments[0].arguments.kind == PathArguments::Kind::None &&
         segments[0].ident.is_ident(word);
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

}  // namespace

// <'a, T, 3, Item = u8, T: Bound>
//  ^ after the `<`
Result<std::vector<GenericArgument>> syntax_internal::parse_angle_args(
    ParseStream& in) {
  std::vector<GenericArgument> args;
  while (true) {
    // Tested before each argument, so both an empty `<>` and a trailing comma are accepted.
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
        // The name is read on a fork because it may turn out to be the first segment of a plain
        // type. The real stream moves only once `=` or `:` has shown that this is a binding.
        ahead.step();
        // Stays true when no `<` follows the name, so `Item = u8` goes straight to the `=` test.
        bool args_ok = true;
        if (ahead.peek_punct('<')) {
          // Only a binding's own arguments are parsed here: a plain type
          // such as `Option<Option<u8>>` must not be read twice per level.
          args_ok = peek_binding_after_angles(ahead);
          if (args_ok) {
            // This call re-enters parse_angle_args without passing through parse_type_opts, so
            // nested bindings need a depth check of their own.
            DepthGuard guard(ahead);
            if (guard.exceeded()) return too_deep(ahead);
            ahead.step();
            // A failure here is not returned. It rules out the binding, and the type branch below
            // reads the same tokens again from the unmoved stream.
            args_ok = parse_angle_args(ahead).ok();
          }
        }
        if (args_ok && peek_single_eq(ahead)) {
          ahead.step();
          if (peek_const_arg(ahead)) {
            skip_const_arg(ahead);
            arg.kind = GenericArgument::Kind::AssocConst;
          } else {
            // After the `=` the argument can only be a binding, so errors are returned instead of
            // falling back to a plain type.
            RETURN_IF_ERROR(parse_type_opts(ahead, true));
            arg.kind = GenericArgument::Kind::AssocType;
          }
          in = ahead;
          bound = true;
        } else if (args_ok && peek_single_colon(ahead)) {
          ahead.step();
          // The bound list may be empty, so `Item:` with nothing behind it is still a constraint.
          RETURN_IF_ERROR(parse_bounds(ahead, true));
          arg.kind = GenericArgument::Kind::Constraint;
          in = ahead;
          bound = true;
        }
      }
      if (!bound) {
        ASSIGN_OR_RETURN(Type ty, parse_type_opts(in, true));
        // A lone name lands here even if it stands for a const parameter: `N` in `Foo<N>` reads as
        // a type. This is the one kind that fills `type`; the others are described by kind and
        // tokens alone.
        arg.kind = GenericArgument::Kind::Type;
        arg.type.push_back(std::move(ty));
      }
    }
    arg.tokens = in.since(start);
    args.push_back(std::move(arg));
    // The closing bracket is left for the top of the loop, which consumes it and returns.
    if (in.peek_punct('>')) continue;
    // Checked ahead of the comma so that an unclosed list is reported as a missing `>`.
    if (in.at_end()) return in.expected(">");
    RETURN_IF_ERROR(in.expect_punct(','));
  }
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
  ParseStream inner = enter(*group, in.depth);
  // Accepts `()` and a trailing comma. The argument types are checked and dropped; they survive in
  // the tokens that parse_segments records.
  while (!inner.at_end()) {
    RETURN_IF_ERROR(parse_type_opts(inner, true));
    if (inner.at_end()) break;
    RETURN_IF_ERROR(inner.expect_punct(','));
  }
  return parse_return_type(in);
}

// Which words may name a segment depends on the style. Meta takes any identifier, keywords
// included. The other styles take the path keywords, except that under Mod `Self` is handed to
// parse_ident like an ordinary word.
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
    // Forked after the identifier, so the argument tokens hold just the list, with the `::` of a
    // turbofish, and are empty when there are no arguments.
    ParseStream args_start = in.fork();
    bool turbofish = peek_path_sep(in) && in.peek_punct('<', 2);
    // In type position a `<` opens arguments unless it begins an operator: in `a as usize <= b`
    // the path has to stop after `usize`.
    if (style == PathStyle::Type && in.peek_punct('<') &&
        !in.peek_op("<=") && !in.peek_op("<-")) {
      in.step();
      segment.arguments.kind = PathArguments::Kind::AngleBracketed;
      ASSIGN_OR_RETURN(segment.arguments.args, parse_angle_args(in));
    } else if ((style == PathStyle::Type || style == PathStyle::Expr) &&
               turbofish) {
      // Three steps pass the two colons and the `<`, since parse_angle_args expects to start
      // behind the bracket.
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
    if (!peek_path_sep(in)) return ok_status();
    // A mod-style path ends before `::<`.
    if (in.peek_punct('<', 2)) return ok_status();
    // Once the separator is consumed another identifier is required, so a path cut off after `::`
    // is an error.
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
  while (!in.peek_punct('>')) {
    RETURN_IF_ERROR(parse_lifetime(in));
    if (in.peek_punct('>')) break;
    RETURN_IF_ERROR(in.expect_punct(','));
  }
  // Both ways out of the loop leave the stream on the `>`, which is consumed here. An empty
  // `for<>` passes as well.
  in.step();
  return ok_status();
}

// Has to cover every token parse_bound can begin with: where this returns false, parse_bounds ends
// the list without an error and leaves the token to its caller.
bool peek_bound_start(const ParseStream& in) {
  return in.peek_lifetime() || in.peek_punct('?') || in.peek_punct('~') ||
         in.peek_group(Delimiter::Parenthesis) || in.peek_ident("for") ||
         in.peek_plain_ident() || peek_path_keyword(in) ||
         peek_path_sep(in);
}

// 'a | ?Sized | ~const Trait | for<'a> Fn(&'a u8) | (Trait)
Status parse_bound(ParseStream& in) {
  // Nested parentheses recurse here without going through parse_type_opts, so this function guards
  // the depth itself.
  DepthGuard guard(in);
  if (guard.exceeded()) return too_deep(in);
  if (in.peek_lifetime()) return parse_lifetime(in);
  if (in.peek_group(Delimiter::Parenthesis)) {
    ParseStream inner = enter(in.step(), in.depth);
    RETURN_IF_ERROR(parse_bound(inner));
    // Parentheses hold exactly one bound; `(A + B)` fails here because the `+` is left over.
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
  ParseStream inner = enter(*group, in.depth);
  while (!inner.at_end()) {
    const TokenTree* hash = inner.peek();
    while (hash != nullptr && hash->is_punct('#')) {
      RETURN_IF_ERROR(parse_attribute(inner));
      hash = inner.peek();
    }
    // Skips an optional parameter name. The single-colon test tells `a: u8` from a type path such
    // as `a::B`, which must be left whole for the type parser.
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

}  // namespace

// Picks the kind from the leading tokens, and the order of the branches matters: `for` may open a
// function pointer or a bound list, so peek_bare_fn is asked before the bare-bound branch.
// Lifetimes, mutability and bounds are not kept as fields and remain visible only in the type's
// tokens.
Result<Type> syntax_internal::parse_type_opts(ParseStream& in,
                                             bool allow_plus) {
  DepthGuard guard(in);
  if (guard.exceeded()) return too_deep(in);
  ParseStream start = in.fork();
  Type ty;
  const TokenTree* t = in.peek();
  if (t == nullptr) return in.expected("type");

  if (t->is_group() && t->delimiter == Delimiter::None) {
    ParseStream inner = enter(in.step(), in.depth);
    // A `+` is allowed whatever the caller asked for, because the group itself marks where the
    // inner type ends.
    ASSIGN_OR_RETURN(Type elem, parse_type_opts(inner, true));
    RETURN_IF_ERROR(inner.expect_end());
    ty.kind = Type::Kind::Group;
    ty.elems.push_back(std::move(elem));
  } else if (t->is_group() && t->delimiter == Delimiter::Parenthesis) {
    ParseStream inner = enter(in.step(), in.depth);
    // Tuple is the starting guess: `()` keeps it with no elements, `(A)` becomes Paren since no
    // comma follows, and `(A,)` stays a tuple of one element.
    ty.kind = Type::Kind::Tuple;
    if (!inner.at_end()) {
      ASSIGN_OR_RETURN(Type first, parse_type_opts(inner, true));
      ty.elems.push_back(std::move(first));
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
    // With nothing behind the element this is a slice and `len` stays empty; otherwise a `;` and
    // one length expression must fill the rest of the brackets.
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
    // The referent does not take a `+`, so `&A + B` ends after `A` and the caller decides about
    // the rest.
    ASSIGN_OR_RETURN(Type elem, parse_type_opts(in, false));
    ty.kind = Type::Kind::Reference;
    ty.elems.push_back(std::move(elem));
  } else if (t->is_punct('*')) {
    in.step();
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
    ty.kind = in.peek_ident("dyn") ? Type::Kind::TraitObject
                                   : Type::Kind::ImplTrait;
    in.step();
    // Needed because parse_bounds accepts an empty list, which would let a bare `dyn` or `impl`
    // through.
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
    const TokenTree* after = in.peek(1);
    // The `!` makes a macro call only when a visible group follows, so in `x as T != y` the type
    // stays the path `T`.
    if (in.peek_punct('!') && after != nullptr && after->is_group() &&
        after->delimiter != Delimiter::None) {
      in.step();
      in.step();
      ty.kind = Type::Kind::Macro;
    } else if (allow_plus && in.peek_punct('+')) {
      // What looked like a path was the first bound of a trait object such as `A + Send`. The kind
      // changes, but `path` still holds that first bound; the others are in the tokens only.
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

namespace {

// ---------------------------------------------------------------- generics

// <'a: 'b, T: Trait + ?Sized = u8, const N: usize = 3>
//  ^ after the `<`
Status parse_generic_params(ParseStream& in) {
  while (!in.peek_punct('>')) {
    RETURN_IF_ERROR(parse_outer_attributes(in));
    if (in.peek_lifetime()) {
      RETURN_IF_ERROR(parse_lifetime(in));
      if (peek_single_colon(in)) {
        in.step();
        while (in.peek_lifetime()) {
          RETURN_IF_ERROR(parse_lifetime(in));
          // Tested after the lifetime, so `'a:` without bounds and a trailing `+` are both
          // accepted.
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
        // A default is a literal, a negated literal, a boolean, a brace block or a path; wider
        // expressions need braces, since they could swallow the closing `>`.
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
    // Reports an unclosed list as a missing `>` instead of a missing comma.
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
  // Also ends the loop after a trailing comma, as in `where T: A, {`, and lets a bare `where` pass
  // as an empty clause.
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
      // The bounded type must stop at its `:`, so no `+` is taken here; the bounds after the colon
      // may use it.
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

// Gives an empty stream and leaves the cursor alone when no clause is present. Otherwise the
// tokens include the `where` word itself.
Result<TokenStream> syntax_internal::parse_where_tokens(ParseStream& in) {
  if (!in.peek_ident("where")) return TokenStream{};
  ParseStream start = in.fork();
  RETURN_IF_ERROR(parse_where_clause(in));
  return in.since(start);
}

// ---------------------------------------------------------------- parsers

Result<Path> parse_path(ParseStream& in) {
  return parse_path_styled(in, PathStyle::Type);
}

Result<Path> parse_mod_style_path(ParseStream& in) {
  return parse_path_styled(in, PathStyle::Mod);
}

Result<Type> parse_type(ParseStream& in) { return parse_type_opts(in, true); }

Result<Generics> parse_generics(ParseStream& in) {
  Generics generics;
  if (in.peek_punct('<')) {
    // Forked before the `<`, so `params` includes both angle brackets; it stays empty when there
    // is no list.
    ParseStream start = in.fork();
    in.step();
    RETURN_IF_ERROR(parse_generic_params(in));
    generics.params = in.since(start);
  }
  // Finds a clause only directly behind the parameters. A function's clause comes after its return
  // type, so it is not picked up by this call.
  ASSIGN_OR_RETURN(generics.where_clause, parse_where_tokens(in));
  return generics;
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
