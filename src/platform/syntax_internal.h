// Internals shared by the syntax parsers: the recursion guard, lookahead
// helpers and the parsers that one file of the parser calls in another
// (parse_stream.cpp, syntax_types.cpp, syntax_exprs.cpp, syntax_items.cpp).
//
// Each parser takes the stream at the first token of its node and leaves it
// just after the node; a node's `tokens` is the slice between the two
// positions. Binary operators are read by precedence climbing, so a long
// chain `a + b + c + ...` loops instead of recursing; everything that does
// recurse (types inside types, expressions inside groups, prefix operator
// chains, right-nested assignments) goes through `DepthGuard`, so the
// depth of the native stack is bounded by `kMaxParseDepth` whatever the
// input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/error.h"
#include "platform/syntax.h"
#include "platform/token_tree.h"
#include "platform/vec.h"

namespace platform::syntax_internal {

Error too_deep(const ParseStream& in);

// Counts one level of recursion on `in` for as long as it lives.
class DepthGuard {
 public:
  explicit DepthGuard(ParseStream& in) : in_(in) { ++in_.depth; }
  ~DepthGuard() { --in_.depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  bool exceeded() const { return in_.depth > kMaxParseDepth; }

 private:
  ParseStream& in_;
};

// A stream over the contents of `group`, a tree of `outer`, at its depth,
// for a parser that may stop early and leave the rest to its caller;
// everything else enters a group through `parse_group`, which refuses
// leftovers.
ParseStream look_inside(const TokenTree& group, const ParseStream& outer);

bool peek_path_keyword(const ParseStream& in, size_t n = 0);
// `::`: a `:` joined to a second `:`; a third `:` after it is not looked at.
bool peek_path_sep(const ParseStream& in);
// A single `:`, not the first half of `::`.
bool peek_single_colon(const ParseStream& in, size_t n = 0);
// A single `=`, not `==` or `=>`.
bool peek_single_eq(const ParseStream& in, size_t n = 0);
bool peek_underscore(const ParseStream& in, size_t n = 0);
Status parse_lifetime(ParseStream& in);

enum class PathStyle : uint8_t {
  Type,  // `a::B<C>`, `Fn(A) -> B`, `a::<B>`
  Expr,  // generic arguments only after `::`
  Mod,   // no generic arguments, non-keyword identifiers
  Meta,  // no generic arguments, any identifier
};

Result<Path> parse_path_styled(ParseStream& in, PathStyle style);
// <T as Trait>::X or <T>::X, with `in` at the `<`.
Result<Path> parse_qualified_path(ParseStream& in, PathStyle style);
// <'a, T, 3, Item = u8, T: Bound>, with `in` after the `<`; takes the `>`.
Result<Vec<GenericArgument>> parse_angle_args(ParseStream& in);
Result<Type> parse_type_opts(ParseStream& in, bool allow_plus);
// `<…>` as written, or empty when the stream is not at `<`.
Result<TokenSlice> parse_generic_params_tokens(ParseStream& in);
// `where …` as written, or empty when the stream is not at `where`.
Result<TokenSlice> parse_where_tokens(ParseStream& in);

}  // namespace platform::syntax_internal
