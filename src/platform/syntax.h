// Syntax trees for the Rust subset the macros read, and their parsers.
//
// Every node keeps `tokens`: exactly the source tokens it was parsed from,
// with their spans, so printing a node back is copying `tokens` and an
// error over a node runs from its first to its last token. The structured
// members are filled where the macros decide something about a node (is
// this type a path? which segments? is this expression an integer
// literal?); anything else is kept only as its tokens.
//
// Nodes do not own tokens: `tokens` and the other slices are views of the
// stream that was parsed, and identifiers and literals point at its trees.
// A node is valid only as long as that stream lives unchanged; the macro
// entries parse the input they were handed, which outlives the whole
// expansion. The parsers refuse a temporary stream at compile time.
//
// Parsers read from a `ParseStream`, a cursor over a slice of trees, and
// return a `Result`; errors read like rustc's ("expected `,`", "expected
// identifier", "unexpected end of input, expected `]`"). Recursion is
// bounded by `kMaxParseDepth`: deeper input is refused with an error, never
// a stack overflow.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/error.h"
#include "platform/function_ref.h"
#include "platform/int128.h"
#include "platform/optional.h"
#include "platform/str.h"
#include "platform/token_tree.h"
#include "platform/vec.h"

namespace platform {

inline constexpr uint32_t kMaxParseDepth = 256;

// ---------------------------------------------------------------- cursor

class ParseStream {
 public:
  // Over `tokens` (which must outlive the stream and every node read from
  // it). `scope` is the span of the enclosing group's close, or the call
  // site at top level: errors at the end of input point there.
  explicit ParseStream(const TokenStream& tokens, Span scope = call_site);
  explicit ParseStream(const TokenStream&& tokens, Span scope = call_site) =
      delete;

  bool at_end() const { return pos_ == end_; }
  size_t remaining() const { return static_cast<size_t>(end_ - pos_); }
  // The tree `n` ahead, or nullptr past the end.
  const TokenTree* peek(size_t n = 0) const;
  bool peek_punct(char c, size_t n = 0) const;
  // `op` as consecutive punctuation characters, all but the last joint
  // (`::`, `->`, `..=`).
  bool peek_op(Str op) const;
  bool peek_ident(Str word, size_t n = 0) const;
  // A non-raw identifier that is no keyword, or a raw identifier.
  bool peek_plain_ident(size_t n = 0) const;
  bool peek_lifetime() const;
  bool peek_group(Delimiter delimiter) const;

  // Takes one tree.
  const TokenTree& step();
  // The span of the next tree, or `scope` at the end.
  Span span() const;
  Span scope() const { return scope_; }

  // A copy that can be advanced and assigned back to commit.
  ParseStream fork() const { return *this; }
  // The trees between `earlier` (a fork taken before) and this position.
  TokenSlice since(const ParseStream& earlier) const;
  // The trees from this position to the end.
  TokenSlice rest() const;

  Error error(String message) const;  // at the next tree
  // "expected identifier" / "unexpected end of input, expected identifier":
  // `description` is shown as given.
  Error expected(Str description) const;
  // The same for one token, shown in backticks: "expected `,`".
  Error expected_token(Str spelling) const;

  Result<const TokenTree*> expect_punct(char c);
  Result<Ok> expect_op(Str op);
  Result<const TokenTree*> expect_ident(Str word);
  // An identifier that is no keyword (a raw identifier always qualifies).
  Result<const TokenTree*> parse_ident();
  // The inner stream of a group with this delimiter.
  Result<const TokenTree*> expect_group(Delimiter delimiter);
  // Fails with "unexpected token" at the first leftover tree.
  Status expect_end() const;

  uint32_t depth = 0;
  // When set, counts every tree looked at (`peek` and the peeks built on
  // it) and taken (`step`): the parser's work, which tests hold to a
  // linear bound. Forks and the streams of entered groups count into the
  // same counter; the caller owns it.
  uint64_t* work = nullptr;

 private:
  const TokenTree* pos_;
  const TokenTree* end_;
  Span scope_;
};

// What a parser looked for at one position, so that when nothing matched
// the error lists it all: each peek records what it looked for, in order.
// (A peek that matched but did not satisfy the parser, as `union` without
// a name after it, is listed too.)
//
//   Lookahead la(in);
//   if (la.peek_ident("struct")) { ... }
//   else if (la.peek_ident("enum")) { ... }
//   else return la.error();  // "expected `struct` or `enum`"
class Lookahead {
 public:
  explicit Lookahead(const ParseStream& in) : in_(&in) {}

  bool peek_punct(char c);
  // A keyword or an identifier spelled `word`, shown as `word`.
  bool peek_ident(Str word);
  // A group, shown by its opening delimiter (`(`, `{`, `[`); an invisible
  // group as "invisible group".
  bool peek_group(Delimiter delimiter);

  // "expected `a`", "expected `a` or `b`", "expected `a`, `b` or `c`", at
  // the stream's next tree (or its end).
  Error error() const;

 private:
  // One wanted token: a punctuation character (also a group's opening
  // delimiter) or a word; `quoted` unless it is a description.
  struct Wanted {
    char punct = 0;
    Str word;
    bool quoted = true;
  };
  void want(Wanted wanted);

  const ParseStream* in_;
  // Lookaheads here offer at most four alternatives (room for six); the
  // room is fixed so that peeking allocates nothing.
  static constexpr size_t kMaxWanted = 6;
  Wanted wanted_[kMaxWanted];
  size_t count_ = 0;
};

// Runs `parse` over the contents of `group`, one of the trees `outer` reads
// (errors at their end point at the group); a tree `parse` leaves is an
// error at that tree: "unexpected token".
Status parse_group(const TokenTree& group, const ParseStream& outer,
                   FunctionRef<Status(ParseStream&)> parse);

// The shape of a list read by `parse_terminated`.
struct ListShape {
  size_t elements = 0;
  bool trailing_separator = false;  // the last element is followed by one

  // One element and no separator: `(x)` rather than the tuple `(x,)`.
  bool is_single() const { return elements == 1 && !trailing_separator; }
};

// Elements separated by `separator`, a trailing separator allowed, running
// to the end of `in`; an empty stream is an empty list. After an element,
// anything but the separator or the end is "expected" the separator
// ("expected `,`" for a comma list).
Result<ListShape> parse_terminated(ParseStream& in, char separator,
                                   FunctionRef<Status(ParseStream&)> element);
// The contents of `group`, a tree of `outer`, as a list read by
// `parse_terminated` (so it runs to the group's end).
Result<ListShape> parse_group_terminated(
    const TokenTree& group, const ParseStream& outer, char separator,
    FunctionRef<Status(ParseStream&)> element);
// At least one element; after each, a `separator` means another element
// follows. Stops when no separator follows and leaves the stream there.
Status parse_separated_nonempty(ParseStream& in, char separator,
                                FunctionRef<Status(ParseStream&)> element);

// ---------------------------------------------------------------- nodes

struct Type;
struct Expr;

struct GenericArgument {
  PLATFORM_OUT_OF_LINE_VALUE(GenericArgument);

  enum class Kind : uint8_t { Lifetime, Type, Const, AssocType, AssocConst,
                              Constraint };
  Kind kind = Kind::Type;
  TokenSlice tokens;
  Vec<Type> type;  // Kind::Type: exactly one
};

struct PathArguments {
  PLATFORM_OUT_OF_LINE_VALUE(PathArguments);

  enum class Kind : uint8_t { None, AngleBracketed, Parenthesized };
  Kind kind = Kind::None;
  bool turbofish = false;  // `::<…>`
  Vec<GenericArgument> args;  // AngleBracketed
  TokenSlice tokens;
};

struct PathSegment {
  PLATFORM_OUT_OF_LINE_VALUE(PathSegment);

  const TokenTree* ident = nullptr;
  PathArguments arguments;
};

struct Path {
  PLATFORM_OUT_OF_LINE_VALUE(Path);

  bool leading_colon = false;
  Vec<PathSegment> segments;
  TokenSlice tokens;

  // No leading `::`, one segment, no arguments, spelled `word`.
  bool is_ident(Str word) const;
};

struct Type {
  PLATFORM_OUT_OF_LINE_VALUE(Type);

  enum class Kind : uint8_t {
    Path,        // `a::B<C>`, also `<T as Trait>::X` (with `qself`)
    Array,       // `[T; N]`
    Slice,       // `[T]`
    Tuple,       // `()`, `(A, B)`
    Reference,   // `&'a mut T`
    Ptr,         // `*const T`
    BareFn,      // `fn(A) -> B`, `unsafe extern "C" fn()`
    TraitObject, // `dyn A + B`, also a bare `A + B` in bounds
    ImplTrait,   // `impl A + B`
    Paren,       // `(T)`
    Group,       // invisible delimiters
    Macro,       // `m!(…)`
    Infer,       // `_`
    Never,       // `!`
  };
  Kind kind = Kind::Path;
  TokenSlice tokens;
  bool qself = false;          // Path: qualified `<T as Trait>::…`
  Path path;                   // Path, Macro
  Vec<Type> elems;     // Array/Slice/Reference/Ptr/Paren/Group: 1;
                               // Tuple: its elements
  Vec<Expr> len;       // Array: exactly one, the length
};

struct Expr {
  PLATFORM_OUT_OF_LINE_VALUE(Expr);

  enum class Kind : uint8_t {
    Lit, Path, Unary, Binary, Range, Assign, Cast, Call, MethodCall, Field,
    Index, Paren, Array, Tuple, Block, Macro, Group, Other,
  };
  Kind kind = Kind::Other;
  TokenSlice tokens;
  const TokenTree* lit = nullptr;  // Lit: the literal (also `true`/`false`)
  Vec<Expr> elems;       // Array, Tuple: elements; Paren/Group: 1
};

struct Meta {
  PLATFORM_OUT_OF_LINE_VALUE(Meta);

  enum class Kind : uint8_t { Path, List, NameValue };
  Kind kind = Kind::Path;
  Path path;
  // List: the delimiter and the tokens inside it.
  Delimiter delimiter = Delimiter::Parenthesis;
  TokenSlice list_tokens;
  // NameValue: the value's tokens after `=`.
  TokenSlice value_tokens;
  // The path with its arguments, without `#[` and `]`.
  TokenSlice tokens;
};

struct Attribute {
  PLATFORM_OUT_OF_LINE_VALUE(Attribute);

  bool inner = false;  // `#![…]`
  Meta meta;
  TokenSlice tokens;  // the whole `#[…]`
  const Path& path() const { return meta.path; }
};

struct Visibility {
  TokenSlice tokens;  // empty for a private item
};

struct Generics {
  TokenSlice params;        // `<…>` as written, or empty
  TokenSlice where_clause;  // `where …` as written, or empty
};

struct Field {
  PLATFORM_OUT_OF_LINE_VALUE(Field);

  Vec<Attribute> attrs;
  Visibility vis;
  const TokenTree* ident = nullptr;  // none in a tuple struct
  Type ty;
  TokenSlice tokens;  // from the first attribute to the end of the type
};

struct Fields {
  PLATFORM_OUT_OF_LINE_VALUE(Fields);

  enum class Kind : uint8_t { Named, Unnamed, Unit };
  Kind kind = Kind::Unit;
  Vec<Field> fields;
  TokenSlice tokens;  // the `{…}` or `(…)` group, or empty
};

struct Variant {
  PLATFORM_OUT_OF_LINE_VALUE(Variant);

  Vec<Attribute> attrs;
  const TokenTree* ident = nullptr;
  Fields fields;
  Optional<Expr> discriminant;
  TokenSlice tokens;
};

// A struct, enum or union definition.
struct Item {
  PLATFORM_OUT_OF_LINE_VALUE(Item);

  enum class Kind : uint8_t { Struct, Enum, Union };
  Kind kind = Kind::Struct;
  Vec<Attribute> attrs;
  Visibility vis;
  const TokenTree* ident = nullptr;
  Generics generics;
  Fields fields;                  // Struct, Union
  Vec<Variant> variants;  // Enum
  TokenSlice variant_tokens;      // Enum: inside the braces, as written
  TokenSlice tokens;              // the whole item
};

// ---------------------------------------------------------------- parsers

Result<Attribute> parse_attribute(ParseStream& in);
Result<Vec<Attribute>> parse_outer_attributes(ParseStream& in);
Result<Meta> parse_meta(ParseStream& in);
Result<Visibility> parse_visibility(ParseStream& in);
// A path without generic arguments: `::`? ident (`::` ident)*.
Result<Path> parse_mod_style_path(ParseStream& in);
Result<Type> parse_type(ParseStream& in);
Result<Expr> parse_expr(ParseStream& in);
Result<Item> parse_item(ParseStream& in);

// Whole-input forms: the parse must consume every tree. The nodes refer
// to `tokens`, so a temporary stream is refused.
Result<Item> parse_item(const TokenStream& tokens);
Result<Item> parse_item(const TokenStream&& tokens) = delete;
Result<Type> parse_type(const TokenStream& tokens);
Result<Type> parse_type(const TokenStream&& tokens) = delete;
// Text forms, with call-site spans; they give values, not nodes.
// The trees of one type.
Result<TokenStream> parse_type_text(Str text);
Result<TokenTree> parse_ident_text(Str text);  // one ident
// One integer literal, such as "1u32" or "0xff".
Result<TokenTree> parse_int_literal_text(Str text);
// One token tree of text.
Result<TokenTree> parse_token_tree_text(Str text);
// `tree` is a bracket group holding expressions separated by commas, with
// an optional trailing comma; "expected square brackets" otherwise.
Result<Vec<Expr>> parse_array_expr(const TokenTree& tree);
Result<Vec<Expr>> parse_array_expr(const TokenTree&& tree) = delete;
// `meta` must be `path(…)`, `path[…]` or `path{…}`.
Status require_list(const Meta& meta);

// A comma-separated argument list, entry by entry: each entry begins with a
// path (`parse_mod_style_path`), then `on_argument` gets the path and the
// stream positioned after it, and must leave it at the end or before the
// `,`. A trailing comma is allowed; an empty list calls nothing.
Status parse_argument_list(
    const TokenStream& tokens,
    FunctionRef<Status(const Path&, ParseStream&)> on_argument);
Status parse_argument_list(
    const TokenStream&& tokens,
    FunctionRef<Status(const Path&, ParseStream&)> on_argument) = delete;

// ---------------------------------------------------------------- literals

// The value of an integer literal token (decimal, 0x, 0o, 0b; underscores
// and a type suffix ignored); none when it is not an integer literal or
// does not fit in 128 bits.
Optional<u128> int_literal_value(const TokenTree& lit);

// The value of decimal digits and nothing else (leading zeros allowed, no
// sign, no `_`, no suffix); none when `text` is empty, holds any other
// character, or does not fit a size. Literals and type names (`u12`) that
// must be plain decimal numbers are read with it.
Optional<size_t> parse_decimal(Str text);

}  // namespace platform
