/*
 * Checks the parser that turns lexed token trees into types, expressions, attributes, items and
 * argument lists. Tests typically wrap Rust text in a Source, which lexes it and keeps the span
 * table, then hand its tokens to a parse function or a ParseStream and compare kinds, counts and
 * printed tokens. Failures are compared by exact message and by the source text under the error's
 * first span. Parsed nodes point into the token stream, so the stream has to outlive them. The
 * last tests drive the cursor, Lookahead and the list readers directly.
 */
#include "platform/syntax.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>
#include <utility>

#include "platform/lexer.h"
#include "platform/optional.h"
#include "platform/vec.h"
#include "test_support.h"

namespace platform {
namespace {

// Source text lexed with real spans, so an error can be traced back to the
// text it points at.
struct Source {
  // The spans in `lexed` are offsets into this text, so it must not change after construction.
  std::string text;
  Lexed lexed;

  // A lexing failure is recorded but does not end the test; `lexed` then stays
  // default-constructed. The text streamed after the check is evaluated just on failure, so
  // error() is not touched for a good result.
  explicit Source(std::string source) : text(std::move(source)) {
    Result<Lexed> result = lex(text);
    EXPECT_TRUE(result.ok()) << text << ": " << result.error().message;
    if (result.ok()) lexed = std::move(result).value();
  }
  // Returns a reference to the member, not a copy: nodes parsed from it point at its trees, so the
  // Source must live as long as they are used.
  const TokenStream& tokens() const { return lexed.tokens; }
  // The source text under `span`; "<call site>" for span 0.
  std::string at(Span span) const {
    // A span id is an index into the table, with 0 kept for the call site. Ids past the end are
    // answered the same way instead of being looked up.
    if (span.id == 0 || span.id >= lexed.spans.size()) return "<call site>";
    SourceRange r = lexed.spans[span.id];
    return text.substr(r.begin, r.end - r.begin);
  }
};

// Brings expected text into the printer's spacing by lexing and printing it, so a test can compare
// token text without knowing where the printer puts spaces.
std::string printed(std::string_view text) {
  Result<TokenStream> tokens = lex_call_site(text);
  EXPECT_TRUE(tokens.ok()) << text;
  return tokens.ok() ? to_string(*tokens) : "";
}

// ---------------------------------------------------------------- types

struct TypeCase {
  // `elems` counts the directly nested types. Generic arguments live in the path and the
  // parameters of `fn(...)` are not counted, which is why those rows keep 0.
  const char* text;
  Type::Kind kind;
  size_t elems = 0;
  bool qself = false;
};

TEST(SyntaxType, EveryKindParsesAndPrintsBack) {
  // Pairs worth keeping together: `(T)` is a Paren but `(T,)` a Tuple of one, and `<T>::X` sets
  // qself even without a trait. An array counts 1 because its length is held apart from `elems`.
  const TypeCase cases[] = {
      {"u8", Type::Kind::Path},
      {"a::B<C, 'a, 3, Item = u8, T: Bound>", Type::Kind::Path},
      {"::core::option::Option<u8>", Type::Kind::Path},
      {"Vec::<u8>", Type::Kind::Path},
      {"Fn(A, B) -> C", Type::Kind::Path},
      {"Option<Option<u8>>", Type::Kind::Path},
      {"Box<dyn Fn(u8) -> u8 + Send>", Type::Kind::Path},
      {"<T as Trait>::X", Type::Kind::Path, 0, true},
      {"<T>::X", Type::Kind::Path, 0, true},
      {"<<T as A>::B as C>::D", Type::Kind::Path, 0, true},
      {"[T; N]", Type::Kind::Array, 1},
      {"[[u8; 2]; 3 * N]", Type::Kind::Array, 1},
      {"[u8]", Type::Kind::Slice, 1},
      {"()", Type::Kind::Tuple, 0},
      {"(T,)", Type::Kind::Tuple, 1},
      {"(A, B<C>, [u8; 2])", Type::Kind::Tuple, 3},
      {"(T)", Type::Kind::Paren, 1},
      {"&'a mut T", Type::Kind::Reference, 1},
      {"&&T", Type::Kind::Reference, 1},
      {"&'static str", Type::Kind::Reference, 1},
      {"*const T", Type::Kind::Ptr, 1},
      {"*mut [u8]", Type::Kind::Ptr, 1},
      {"fn(x: u8) -> u8", Type::Kind::BareFn},
      {"for<'a> unsafe extern \"C\" fn(u8, ...) -> u8", Type::Kind::BareFn},
      {"dyn A + 'a + B", Type::Kind::TraitObject},
      {"dyn for<'a> Fn(&'a u8)", Type::Kind::TraitObject},
      {"impl A + B", Type::Kind::ImplTrait},
      {"m!(x)", Type::Kind::Macro},
      {"m![x]", Type::Kind::Macro},
      {"a::m!{x}", Type::Kind::Macro},
      {"_", Type::Kind::Infer},
      {"!", Type::Kind::Never},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.text);
    Source src(c.text);
    Result<Type> ty = parse_type(src.tokens());
    ASSERT_TRUE(ty.ok()) << ty.error().message;
    EXPECT_EQ(ty->kind, c.kind);
    // The node's tokens must print like the whole input, which shows that parsing dropped no tree
    // on the way, not even a trailing comma or `...`.
    EXPECT_EQ(to_string(ty->tokens), to_string(src.tokens()));
    EXPECT_EQ(ty->elems.size(), c.elems);
    EXPECT_EQ(ty->qself, c.qself);
  }
}

TEST(SyntaxType, InvisibleGroupHoldsItsType) {
  Source inner("[u8; 4]");
  // The stream gets a name because parse_type refuses a temporary one. The group is kept as a type
  // of its own with the array as its single element; it is not looked through.
  TokenStream tokens = {make_group(Delimiter::None, inner.tokens())};
  Result<Type> ty = parse_type(tokens);
  ASSERT_TRUE(ty.ok()) << ty.error().message;
  EXPECT_EQ(ty->kind, Type::Kind::Group);
  ASSERT_EQ(ty->elems.size(), 1u);
  EXPECT_EQ(ty->elems[0].kind, Type::Kind::Array);
}

TEST(SyntaxType, PathSegmentsAndGenericArguments) {
  // One argument of each kind. What follows the name decides: `=` with a type gives AssocType, `=`
  // with a braced block gives AssocConst, and `:` gives Constraint.
  Source src("a::B<'a, T, 3, Item = u8, T: Bound, N = { 1 }>");
  Result<Type> ty = parse_type(src.tokens());
  ASSERT_TRUE(ty.ok()) << ty.error().message;
  ASSERT_EQ(ty->path.segments.size(), 2u);
  EXPECT_EQ(ty->path.segments[0].ident->text, "a");
  EXPECT_EQ(ty->path.segments[0].arguments.kind, PathArguments::Kind::None);
  const PathArguments& args = ty->path.segments[1].arguments;
  EXPECT_EQ(args.kind, PathArguments::Kind::AngleBracketed);
  // No `::` stands before the `<` here; `Vec::<u8>` would be the turbofish form.
  EXPECT_FALSE(args.turbofish);
  using K = GenericArgument::Kind;
  platform::Vec<K> kinds;
  for (const GenericArgument& arg : args.args) kinds.push_back(arg.kind);
  EXPECT_EQ(kinds, (platform::Vec<K>{K::Lifetime, K::Type, K::Const,
                                   K::AssocType, K::Constraint,
                                   K::AssocConst}));
  // `type` is a list that holds the one parsed type for a Type argument, so its size has to be
  // checked before element 0 is read.
  ASSERT_EQ(args.args[1].type.size(), 1u);
  EXPECT_TRUE(args.args[1].type[0].path.is_ident("T"));
  EXPECT_EQ(to_string(args.args[3].tokens), "Item = u8");
}

TEST(SyntaxType, NestedClosingAnglesAndArrowsInsideArguments) {
  // `>>` is one joint pair closing two lists; `->` must not close one.
  Source src("Option<Result<Box<dyn Fn(u8) -> u8>, E>>");
  Result<Type> ty = parse_type(src.tokens());
  ASSERT_TRUE(ty.ok()) << ty.error().message;
  const GenericArgument& outer = ty->path.segments[0].arguments.args.at(0);
  ASSERT_EQ(outer.type.size(), 1u);
  const Type& result = outer.type[0];
  EXPECT_EQ(result.path.segments[0].ident->text, "Result");
  // Two arguments, the Box type and `E`. Had the `>` of `->` closed a list, the comma before `E`
  // would have ended up at another level.
  EXPECT_EQ(result.path.segments[0].arguments.args.size(), 2u);
  EXPECT_EQ(to_string(result.path.segments[0].arguments.args[0].tokens),
            printed("Box<dyn Fn(u8) -> u8>"));
}

TEST(SyntaxType, ArrayLengthAndReferenceElements) {
  Source src("[&'a mut [u8; 2]; N + 1]");
  Result<Type> ty = parse_type(src.tokens());
  ASSERT_TRUE(ty.ok()) << ty.error().message;
  // `len` holds the length expression as a list of one, while the element type goes to `elems`.
  // The inner `[u8; 2]` has its own `len`, so the two lengths do not mix.
  ASSERT_EQ(ty->len.size(), 1u);
  EXPECT_EQ(ty->len[0].kind, Expr::Kind::Binary);
  EXPECT_EQ(to_string(ty->len[0].tokens), "N + 1");
  const Type& ref = ty->elems.at(0);
  EXPECT_EQ(ref.kind, Type::Kind::Reference);
  EXPECT_EQ(ref.elems.at(0).kind, Type::Kind::Array);
  EXPECT_EQ(to_string(ref.elems[0].len.at(0).tokens), "2");

  // `&&` stands for two references: the outer one has a single element that is itself a Reference,
  // and `u8` sits below that.
  Source twice("&&u8");
  Result<Type> refs = parse_type(twice.tokens());
  ASSERT_TRUE(refs.ok());
  ASSERT_EQ(refs->elems.size(), 1u);
  EXPECT_EQ(refs->elems[0].kind, Type::Kind::Reference);
  EXPECT_TRUE(refs->elems[0].elems.at(0).path.is_ident("u8"));
}

TEST(SyntaxType, QualifiedPathKeepsTraitSegments) {
  Source src("<T as a::Trait>::X");
  Result<Type> ty = parse_type(src.tokens());
  ASSERT_TRUE(ty.ok()) << ty.error().message;
  // The trait's segments come first, then those after the `>`: `a`, `Trait`, `X`. The self type
  // `T` is not among them.
  ASSERT_EQ(ty->path.segments.size(), 3u);
  EXPECT_EQ(ty->path.segments[2].ident->text, "X");
}

// Both texts are compared exactly. `at` is what Source::at() returns for the error's first span,
// so `<call site>` means that the error carries no place in the text.
struct ErrorCase {
  const char* text;
  const char* message;
  const char* at;  // source text of the offending token
};

TEST(SyntaxType, ErrorsPointAtTheOffendingToken) {
  // Running out of input inside a real group blames the group, so `[u8; ]` is reported whole.
  // Angle brackets are plain punctuation and form no group, so `Vec<u8` ends at the call site. A
  // lifetime begins with its quote token, which is why `'b` is reported as `'`.
  const ErrorCase cases[] = {
      {"u8 u16", "unexpected token", "u16"},
      {"Option<u8 u16>", "expected `,`", "u16"},
      {"Vec<u8", "unexpected end of input, expected `>`", "<call site>"},
      {"[u8; ]", "unexpected end of input, expected expression", "[u8; ]"},
      {"[u8; 2 3]", "unexpected token", "3"},
      {"*u8", "expected `const` or `mut`", "u8"},
      {"&", "unexpected end of input, expected type", "<call site>"},
      {"(u8 u16)", "expected `,`", "u16"},
      {"struct", "expected type", "struct"},
      {"*", "unexpected end of input, expected `const` or `mut`",
       "<call site>"},
      {"{ }", "expected type", "{ }"},
      {"[u8 u16]", "expected `;`", "u16"},
      {"fn(u8 u16)", "expected `,`", "u16"},
      {"Fn(u8 u16) -> u8", "expected `,`", "u16"},
      {"dyn", "unexpected end of input, expected trait bound", "<call site>"},
      {"dyn (Send x)", "unexpected token", "x"},
      {"for<'a 'b> fn()", "expected `,`", "'"},
      {"T<A = u8 B>", "expected `,`", "B"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.text);
    Source src(c.text);
    Result<Type> ty = parse_type(src.tokens());
    ASSERT_FALSE(ty.ok());
    EXPECT_EQ(ty.error().message, c.message);
    EXPECT_EQ(src.at(ty.error().first), c.at);
    EXPECT_FALSE(ty.error().abort);
  }
}

// ---------------------------------------------------------------- depth

std::string repeated(std::string_view piece, size_t n) {
  std::string out;
  out.reserve(piece.size() * n);
  for (size_t i = 0; i < n; ++i) out += piece;
  return out;
}

TEST(SyntaxDepth, DeepInputIsRefusedWithoutOverflow) {
  const std::string deep_message = "nesting is deeper than 256 levels";

  // Refused at the limit: the parser looks at a few trees per level, not
  // at the whole input.
  Source refs(repeated("&", 100000) + "u8");
  // The parser adds to this counter through the pointer set below, so it must be set before
  // parsing and the counter must outlive the stream. Fewer than ten units per allowed level proves
  // an early stop: reading all 100000 `&` would exceed that many times over.
  uint64_t work = 0;
  ParseStream ref_in(refs.tokens());
  ref_in.work = &work;
  Result<Type> ref_type = parse_type(ref_in);
  ASSERT_FALSE(ref_type.ok());
  EXPECT_EQ(ref_type.error().message, deep_message);
  EXPECT_LT(work, 10 * kMaxParseDepth);

  // The angle brackets make no token groups, so the lexer accepts this and it is the type parser
  // that has to refuse the depth.
  Source options(repeated("Option<", 10000) + "u8" + repeated(">", 10000));
  Result<Type> option_type = parse_type(options.tokens());
  ASSERT_FALSE(option_type.ok());
  EXPECT_EQ(option_type.error().message, deep_message);

  // Each prefix operator parses its operand one level deeper, so a run of 10000 has to hit the
  // limit instead of using up the call stack.
  for (std::string_view prefix : {"-", "!", "*", "&mut "}) {
    SCOPED_TRACE(prefix);
    Source chain(repeated(prefix, 10000) + "x");
    ParseStream in(chain.tokens());
    Result<Expr> e = parse_expr(in);
    ASSERT_FALSE(e.ok());
    EXPECT_EQ(e.error().message, deep_message);
  }

  // Assignment groups to the right, `a = (a = (... 1))`, so each right side costs a level, unlike
  // the sums in the next test.
  Source assigns(repeated("a = ", 10000) + "1");
  ParseStream in(assigns.tokens());
  Result<Expr> assign = parse_expr(in);
  ASSERT_FALSE(assign.ok());
  EXPECT_EQ(assign.error().message, deep_message);
}

TEST(SyntaxDepth, ModerateNestingAndLongChainsParse) {
  // 200 levels stay below the limit of 256, so the guard must not refuse them. `Option<` also
  // checks that one nested argument does not use up two levels.
  Source refs(repeated("&", 200) + "u8");
  EXPECT_TRUE(parse_type(refs.tokens()).ok());
  Source options(repeated("Option<", 200) + "u8" + repeated(">", 200));
  EXPECT_TRUE(parse_type(options.tokens()).ok());
  Source negs(repeated("-", 200) + "1");
  ParseStream neg_in(negs.tokens());
  EXPECT_TRUE(parse_expr(neg_in).ok());

  // Operator chains loop instead of recursing: no depth is spent on them.
  Source sum("1" + repeated(" + 1 * 2", 20000));
  ParseStream in(sum.tokens());
  Result<Expr> e = parse_expr(in);
  ASSERT_TRUE(e.ok()) << e.error().message;
  EXPECT_EQ(e->kind, Expr::Kind::Binary);
  EXPECT_TRUE(in.at_end());
  // Levels entered while parsing must be left again. A depth that stayed above 0 would make later
  // parses on the same stream fail too early.
  EXPECT_EQ(in.depth, 0u);
}

// ---------------------------------------------------------------- expressions

struct ExprCase {
  // `elems` is filled for Paren, Tuple and Array rows. The others keep 0, calls included, although
  // `f(1, 2)` has arguments.
  const char* text;
  Expr::Kind kind;
  size_t elems = 0;
};

TEST(SyntaxExpr, KindsAndPrecedence) {
  using K = Expr::Kind;
  // The outermost kind shows which operator binds loosest. `1 + 2..3 * 4` is a Range, so both sums
  // and products bind tighter; `-1 as u8` is a Cast of `-1`; `x as u8 + 1` is a Binary whose left
  // side is the cast; `-a.b` negates the field. `[x; n]` is Other, not an Array.
  const ExprCase cases[] = {
      {"5", K::Lit},
      {"\"s\"", K::Lit},
      {"true", K::Lit},
      {"Self::X", K::Path},
      {"<T>::X", K::Path},
      {"<T as Trait>::X", K::Path},
      {"u32::MAX", K::Path},
      {"-1", K::Unary},
      {"!x", K::Unary},
      {"*p", K::Unary},
      {"&mut x", K::Unary},
      {"&&x", K::Unary},
      {"1 + 2 * 3", K::Binary},
      {"1 << 2 | 3 & 4 ^ 5", K::Binary},
      {"a && b || c == d", K::Binary},
      {"a..b", K::Range},
      {"a..=b", K::Range},
      {"..b", K::Range},
      {"a..", K::Range},
      {"..", K::Range},
      {"1 + 2..3 * 4", K::Range},
      {"a = 1", K::Assign},
      {"a += 1", K::Assign},
      {"a <<= 1", K::Assign},
      {"a + b = c", K::Assign},
      {"x as u8", K::Cast},
      {"-1 as u8", K::Cast},
      {"x as u8 + 1", K::Binary},
      {"1 + x as u8", K::Binary},
      {"f(1, 2)", K::Call},
      {"a.b::<T>(c)", K::MethodCall},
      {"a.b.c()", K::MethodCall},
      {"a.b", K::Field},
      {"a.0", K::Field},
      {"a[i]", K::Index},
      {"-a.b", K::Unary},
      {"&a + b", K::Binary},
      {"(5)", K::Paren, 1},
      {"(a, b)", K::Tuple, 2},
      {"(a,)", K::Tuple, 1},
      {"()", K::Tuple, 0},
      {"[a, b,]", K::Array, 2},
      {"[]", K::Array, 0},
      {"[x; n]", K::Other},
      {"{ let a = 1; a }", K::Block},
      {"unsafe { x }", K::Other},
      {"const { 3 }", K::Other},
      {"if a { 1 } else if b { 2 } else { 3 }", K::Other},
      {"m!(x)", K::Macro},
      {"m![x]", K::Macro},
      {"Point { x: 1 }", K::Other},
      {"a?", K::Other},
  };
  for (const ExprCase& c : cases) {
    SCOPED_TRACE(c.text);
    Source src(c.text);
    ParseStream in(src.tokens());
    Result<Expr> e = parse_expr(in);
    ASSERT_TRUE(e.ok()) << e.error().message;
    EXPECT_EQ(e->kind, c.kind);
    // parse_expr stops quietly at the first tree it cannot use, so success alone does not show
    // that the whole text was read.
    EXPECT_TRUE(in.at_end());
    EXPECT_EQ(to_string(e->tokens), to_string(src.tokens()));
    EXPECT_EQ(e->elems.size(), c.elems);
    // `lit` belongs to the node itself: it is set for `5`, but null for `-1`, where the literal is
    // the operand of a Unary.
    EXPECT_EQ(e->lit != nullptr, c.kind == K::Lit);
  }
}

TEST(SyntaxExpr, EndsAtSeparators) {
  // The expression must end without an error and leave the separator unread. In `x => y` the `=`
  // is part of an arrow and must not start an assignment; in `a.. , b` the range has no right
  // side, so the comma ends it.
  const char* cases[][2] = {
      {"1 + 2, 3", ","},
      {"a..b; c", ";"},
      {"x => y", "="},
      {"a.. , b", ","},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    Source src(c[0]);
    ParseStream in(src.tokens());
    Result<Expr> e = parse_expr(in);
    ASSERT_TRUE(e.ok()) << e.error().message;
    ASSERT_FALSE(in.at_end());
    EXPECT_EQ(in.peek()->text, c[1]);
  }
}

TEST(SyntaxExpr, LiteralAndGroupContents) {
  // 0x1F is 1 * 16 + 15 = 31; the node points at the literal tree and the value is computed from
  // its text.
  Source lit("0x1F");
  ParseStream in(lit.tokens());
  Result<Expr> e = parse_expr(in);
  ASSERT_TRUE(e.ok());
  ASSERT_NE(e->lit, nullptr);
  EXPECT_EQ(int_literal_value(*e->lit), u128{31});

  // The invisible group keeps `-5` together as one operand, so the parser returns a Group around
  // the Unary rather than the Unary itself.
  Source inner("-5");
  TokenStream group = {make_group(Delimiter::None, inner.tokens())};
  ParseStream gin(group);
  Result<Expr> g = parse_expr(gin);
  ASSERT_TRUE(g.ok()) << g.error().message;
  EXPECT_EQ(g->kind, Expr::Kind::Group);
  ASSERT_EQ(g->elems.size(), 1u);
  EXPECT_EQ(g->elems[0].kind, Expr::Kind::Unary);

  Source tuple("(1, x, [2])");
  ParseStream tin(tuple.tokens());
  Result<Expr> t = parse_expr(tin);
  ASSERT_TRUE(t.ok());
  ASSERT_EQ(t->elems.size(), 3u);
  EXPECT_EQ(t->elems[0].kind, Expr::Kind::Lit);
  EXPECT_EQ(t->elems[1].kind, Expr::Kind::Path);
  EXPECT_EQ(t->elems[2].kind, Expr::Kind::Array);
}

TEST(SyntaxExpr, Errors) {
  // An operator or an opened construct promises more input, so `1 +` and `while x` fail at the end
  // of the stream. After `a.b::<T>` a call is the sole continuation, hence the `(`. Inside
  // brackets one expression is wanted, so `x[1 2]` leaves `2` as an unexpected token, while lists
  // ask for a comma.
  const ErrorCase cases[] = {
      {"", "unexpected end of input, expected expression", "<call site>"},
      {"1 +", "unexpected end of input, expected expression", "<call site>"},
      {"f(1 2)", "expected `,`", "2"},
      {"a.b::<T>", "unexpected end of input, expected `(`", "<call site>"},
      {"(1, ;)", "expected expression", ";"},
      {"a.b::<T> 1", "expected `(`", "1"},
      {"if a, b", "expected `{`", ","},
      {"while x", "unexpected end of input, expected `{`", "<call site>"},
      {"x[1 2]", "unexpected token", "2"},
      {"[1; 2 3]", "unexpected token", "3"},
      {"[1 2]", "expected `,`", "2"},
      {"(1 2)", "expected `,`", "2"},
      {"S::<u8 u16>", "expected `,`", "u16"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.text);
    Source src(c.text);
    ParseStream in(src.tokens());
    Result<Expr> e = parse_expr(in);
    ASSERT_FALSE(e.ok());
    EXPECT_EQ(e.error().message, c.message);
    EXPECT_EQ(src.at(e.error().first), c.at);
  }
}

TEST(SyntaxExpr, IntLiteralValues) {
  // 2^128 - 1, the largest value that fits. The rows just above it, in decimal and in hex, must
  // give none rather than wrap to 0.
  const u128 max = ~u128{0};
  struct Case {
    const char* text;
    platform::Optional<u128> value;
  };
  // A suffix is split off only where it cannot be a digit. In `0x1f32` the `f` is a hex digit, so
  // the value is 4096 + 3840 + 48 + 2 = 7986, while the decimal `1f32` is a float and gives none.
  // `5u7` has no known suffix and `0b102` has a digit outside its base.
  const Case cases[] = {
      {"5", 5},
      {"5u8", 5},
      {"0x10", 16},
      {"0b101", 5},
      {"0o17", 15},
      {"1_000", 1000},
      {"7i32", 7},
      {"0xffu8", 255},
      {"0x1f32", 0x1f32},
      {"1_usize", 1},
      {"340282366920938463463374607431768211455", max},
      {"0xffff_ffff_ffff_ffff_ffff_ffff_ffff_ffff", max},
      {"340282366920938463463374607431768211456", platform::none},
      {"0x1_0000_0000_0000_0000_0000_0000_0000_0000", platform::none},
      {"1.5", platform::none},
      {"1e3", platform::none},
      {"1f32", platform::none},
      {"5u7", platform::none},
      {"0b102", platform::none},
      {"'a'", platform::none},
      {"\"5\"", platform::none},
      {"b'a'", platform::none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(int_literal_value(make_literal(c.text)), c.value);
  }
  // `x5` is an identifier, not a literal; the answer is none, not an error.
  EXPECT_EQ(int_literal_value(make_ident("x5")), platform::none);
}

TEST(SyntaxLiteral, PlainDecimalNumbers) {
  constexpr size_t max = std::numeric_limits<size_t>::max();
  // Built from the platform's own size_t, so the largest-value row fits any width. Adding a `0`
  // multiplies it by ten and has to be noticed as overflow.
  const std::string max_text = std::to_string(max);
  struct Case {
    std::string text;
    platform::Optional<size_t> value;
  };
  // Digits and nothing else: leading zeros are fine, but a sign, a space, `_`, a suffix or a base
  // prefix gives none. So does the empty text, which is not read as 0.
  const Case cases[] = {
      {"0", 0},
      {"7", 7},
      {"007", 7},
      {"127", 127},
      {max_text, max},
      {max_text + "0", platform::none},
      {"", platform::none},
      {"+7", platform::none},
      {"-7", platform::none},
      {"1_0", platform::none},
      {"5usize", platform::none},
      {"0x10", platform::none},
      {"1.5", platform::none},
      {" 7", platform::none},
      {"7 ", platform::none},
      {"a", platform::none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(platform::parse_decimal(c.text), c.value);
  }
}

// ---------------------------------------------------------------- attributes

TEST(SyntaxAttribute, MetaForms) {
  // The defaults describe the usual outer attribute with round brackets, so a row names the
  // delimiter or `inner` just where it differs.
  struct Case {
    const char* text;
    Meta::Kind kind;
    const char* path;
    const char* args;  // list tokens or value tokens, printed
    Delimiter delimiter = Delimiter::Parenthesis;
    bool inner = false;
  };
  // A Path row has no arguments, so its printed value is empty. The keyword `type` is accepted as
  // a name here, although parse_ident refuses it elsewhere. A List keeps its arguments as unparsed
  // tokens, so `1..=2, rw` need not be a valid expression list.
  const Case cases[] = {
      {"#[inline]", Meta::Kind::Path, "inline", ""},
      {"#[a::b]", Meta::Kind::Path, "a::b", ""},
      {"#[::a::b]", Meta::Kind::Path, "::a::b", ""},
      {"#[cfg(test)]", Meta::Kind::List, "cfg", "test"},
      {"#[bits(1..=2, rw)]", Meta::Kind::List, "bits", "1..=2, rw"},
      {"#[bit[1, 2]]", Meta::Kind::List, "bit", "1, 2",
       Delimiter::Bracket},
      {"#[bit{3}]", Meta::Kind::List, "bit", "3", Delimiter::Brace},
      {"#[doc = \" text\"]", Meta::Kind::NameValue, "doc", "\" text\""},
      {"#[path = a + b]", Meta::Kind::NameValue, "path", "a + b"},
      {"#[type]", Meta::Kind::Path, "type", ""},
      {"#![allow(x)]", Meta::Kind::List, "allow", "x",
       Delimiter::Parenthesis, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Source src(c.text);
    ParseStream in(src.tokens());
    Result<Attribute> attr = parse_attribute(in);
    ASSERT_TRUE(attr.ok()) << attr.error().message;
    EXPECT_TRUE(in.at_end());
    EXPECT_EQ(attr->inner, c.inner);
    EXPECT_EQ(attr->meta.kind, c.kind);
    EXPECT_EQ(to_string(attr->path().tokens), c.path);
    EXPECT_EQ(to_string(attr->tokens), to_string(src.tokens()));
    // The meta is the inside of the brackets.
    EXPECT_EQ(to_string(attr->meta.tokens),
              to_string(src.tokens().back().stream));
    // The delimiter is compared for lists alone; in the other rows the field of Case merely holds
    // its default.
    if (c.kind == Meta::Kind::List) {
      EXPECT_EQ(attr->meta.delimiter, c.delimiter);
      EXPECT_EQ(to_string(attr->meta.list_tokens), c.args);
    } else {
      EXPECT_EQ(to_string(attr->meta.value_tokens), c.args);
    }
  }
}

TEST(SyntaxAttribute, DocCommentsAreNameValue) {
  // The lexer turns `/// Hello` into the tokens of `#[doc = " Hello"]`, so the comment reaches the
  // parser as an ordinary attribute and keeps the space after the slashes.
  Source src("/// Hello\nstruct S;");
  Result<Item> item = parse_item(src.tokens());
  ASSERT_TRUE(item.ok()) << item.error().message;
  ASSERT_EQ(item->attrs.size(), 1u);
  EXPECT_EQ(item->attrs[0].meta.kind, Meta::Kind::NameValue);
  EXPECT_TRUE(item->attrs[0].path().is_ident("doc"));
  EXPECT_EQ(to_string(item->attrs[0].meta.value_tokens), "\" Hello\"");
}

TEST(SyntaxAttribute, Errors) {
  // After the path and its one argument group or value nothing may follow, so `c` and `b` are
  // unexpected. Where the content ends too early, the error points at the bracket group that held
  // it.
  const ErrorCase cases[] = {
      {"#[a(b) c]", "unexpected token", "c"},
      {"#[a b]", "unexpected token", "b"},
      {"#[]", "unexpected end of input, expected identifier", "[]"},
      {"#[a =]", "unexpected end of input, expected expression", "[a =]"},
      {"#(a)", "expected square brackets", "(a)"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.text);
    Source src(c.text);
    ParseStream in(src.tokens());
    Result<Attribute> attr = parse_attribute(in);
    ASSERT_FALSE(attr.ok());
    EXPECT_EQ(attr.error().message, c.message);
    EXPECT_EQ(src.at(attr.error().first), c.at);
  }
}

TEST(SyntaxAttribute, RequireList) {
  // The returned Meta still points into the tokens of the Source passed in. Each Source below is
  // therefore a named variable that outlives the call to require_list.
  auto meta_of = [](const Source& src) {
    ParseStream in(src.tokens());
    Result<Attribute> attr = parse_attribute(in);
    EXPECT_TRUE(attr.ok());
    return attr.ok() ? attr->meta : Meta{};
  };
  Source list("#[bit(1)]");
  EXPECT_TRUE(require_list(meta_of(list)).ok());
  Source braces("#[bit{1}]");
  EXPECT_TRUE(require_list(meta_of(braces)).ok());

  // With no arguments at all the error covers the whole path, from `a` to `bit`, and the hint
  // repeats the path as written. The name-value form below has a token in the wrong place, so it
  // is blamed on the `=` instead.
  Source path("#[a::bit]");
  Status s = require_list(meta_of(path));
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message,
            "expected attribute arguments in parentheses: `a::bit(...)`");
  EXPECT_EQ(path.at(s.error().first), "a");
  EXPECT_EQ(path.at(s.error().last), "bit");

  Source name_value("#[bit = 1]");
  Status nv = require_list(meta_of(name_value));
  ASSERT_FALSE(nv.ok());
  EXPECT_EQ(nv.error().message, "expected `(`");
  EXPECT_EQ(name_value.at(nv.error().first), "=");
}

// ---------------------------------------------------------------- items

TEST(SyntaxItem, NamedStructWithGenericsAndWhereClause) {
  // Holds traps for a scan by punctuation: the `>` of `->` and of `Iterator<Item = u8>` in the
  // where clause, and a default `= u8` followed by another parameter.
  Source src(
      "#[derive(Clone)]\n"
      "pub(crate) struct S<'a: 'b, T: Trait<X> + ?Sized = u8, "
      "const N: usize = 3>\n"
      "where T: Fn(u8) -> u8, U: Iterator<Item = u8>\n"
      "{ #[bit(0, rw)] pub a: u8, r#type: [u8; N], c: Option<Mode> }");
  Result<Item> item = parse_item(src.tokens());
  ASSERT_TRUE(item.ok()) << item.error().message;
  EXPECT_EQ(item->kind, Item::Kind::Struct);
  ASSERT_EQ(item->attrs.size(), 1u);
  EXPECT_TRUE(item->attrs[0].path().is_ident("derive"));
  EXPECT_EQ(to_string(item->vis.tokens), "pub(crate)");
  EXPECT_EQ(item->ident->text, "S");
  // The slice includes the enclosing `<` and `>`, and bounds and defaults stay in it as plain
  // tokens.
  EXPECT_EQ(to_string(item->generics.params),
            printed("<'a: 'b, T: Trait<X> + ?Sized = u8, const N: usize = 3>"));
  EXPECT_EQ(to_string(item->generics.where_clause),
            printed("where T: Fn(u8) -> u8, U: Iterator<Item = u8>"));
  EXPECT_EQ(to_string(item->tokens), to_string(src.tokens()));

  EXPECT_EQ(item->fields.kind, Fields::Kind::Named);
  ASSERT_EQ(item->fields.fields.size(), 3u);
  const Field& a = item->fields.fields[0];
  EXPECT_EQ(a.ident->text, "a");
  EXPECT_EQ(a.attrs.size(), 1u);
  EXPECT_EQ(to_string(a.vis.tokens), "pub");
  // A field's tokens run from the `#` of its first attribute to the end of its type. The comma
  // after it belongs to the list, not to the field.
  EXPECT_EQ(to_string(a.tokens), printed("#[bit(0, rw)] pub a: u8"));
  EXPECT_EQ(src.at(first_span(a.tokens)), "#");
  EXPECT_EQ(src.at(last_span(a.tokens)), "u8");
  const Field& raw = item->fields.fields[1];
  // `r#type` is stored as the text `type` with the raw flag set. Code that prints or compares the
  // name must look at the flag, or it would produce the keyword.
  EXPECT_TRUE(raw.ident->raw);
  EXPECT_EQ(raw.ident->text, "type");
  EXPECT_EQ(raw.ty.kind, Type::Kind::Array);
  EXPECT_TRUE(raw.vis.tokens.empty());
  EXPECT_EQ(to_string(item->fields.fields[2].ty.tokens), "Option<Mode>");
}

// Nodes are views of the stream they were read from: their slices and
// identifiers point at its trees, nothing is copied.
TEST(SyntaxItem, NodesReferToTheirInput) {
  // Tree positions used below: `#` 0, `[...]` 1, `pub` 2, `struct` 3, `S` 4, `{...}` 5. Within the
  // braces, `a` is 0, its type 2 and the bracket group 6, as the comma and `b :` count too.
  Source src("#[doc = \"x\"] pub struct S { a: u8, b: [m::T<u8>; 2] }");
  const TokenStream& input = src.tokens();
  Result<Item> item = parse_item(input);
  ASSERT_TRUE(item.ok()) << item.error().message;
  EXPECT_EQ(item->tokens.data(), input.data());
  EXPECT_EQ(item->tokens.size(), input.size());
  EXPECT_EQ(item->attrs[0].tokens.data(), &input[0]);
  EXPECT_EQ(item->vis.tokens.data(), &input[2]);
  EXPECT_EQ(item->ident, &input[4]);
  ASSERT_EQ(item->fields.tokens.size(), 1u);
  const TokenTree& braces = input[5];
  EXPECT_EQ(item->fields.tokens.data(), &braces);
  const Field& a = item->fields.fields[0];
  EXPECT_EQ(a.ident, &braces.stream[0]);
  EXPECT_EQ(a.ty.tokens.data(), &braces.stream[2]);
  EXPECT_EQ(a.ty.path.segments[0].ident, &braces.stream[2]);
  const Type& array = item->fields.fields[1].ty;
  const TokenTree& brackets = braces.stream[6];
  // The array node starts at the bracket group itself, its element type at the first tree inside
  // it.
  EXPECT_EQ(array.tokens.data(), &brackets);
  EXPECT_EQ(array.elems[0].tokens.data(), &brackets.stream[0]);
  EXPECT_EQ(array.len[0].lit, &brackets.stream.back());
  const Path& path = array.elems[0].path;
  ASSERT_EQ(path.segments.size(), 2u);
  // Inside the brackets `::` takes two trees: `m` 0, `:` 1 and 2, `T` 3, `<` 4, so the argument
  // `u8` is tree 5.
  EXPECT_EQ(path.segments[1].arguments.args[0].tokens.data(),
            &brackets.stream[5]);
}

// A temporary stream would die before the nodes read from it, so the
// readers that take a whole stream refuse one at compile time.
template <typename S>
concept ReadsItem = requires(S&& s) { parse_item(std::forward<S>(s)); };
template <typename S>
concept ReadsType = requires(S&& s) { parse_type(std::forward<S>(s)); };
template <typename S>
concept CursorOver = requires(S&& s) { ParseStream(std::forward<S>(s)); };
// With a reference type, std::forward passes an lvalue and the call must compile; with the plain
// type it passes an rvalue, for which no usable overload may exist. Adding one that takes a stream
// by value would break these checks.
static_assert(ReadsItem<const TokenStream&> && !ReadsItem<TokenStream>);
static_assert(ReadsType<const TokenStream&> && !ReadsType<TokenStream>);
static_assert(CursorOver<TokenStream&> && !CursorOver<TokenStream>);

TEST(SyntaxItem, StructShapes) {
  struct Case {
    const char* text;
    Fields::Kind kind;
    size_t fields;
    const char* where_clause;
  };
  // The where clause stands before the braces of a named struct, but after the parentheses of a
  // tuple struct. Both places must fill the same member.
  const Case cases[] = {
      {"struct S<T> where T: X { a: T }", Fields::Kind::Named, 1,
       "where T: X"},
      {"struct S {}", Fields::Kind::Named, 0, ""},
      {"struct S { a: u8, }", Fields::Kind::Named, 1, ""},
      {"struct S<T>(T, u8) where T: Copy;", Fields::Kind::Unnamed, 2,
       "where T: Copy"},
      {"struct S();", Fields::Kind::Unnamed, 0, ""},
      {"struct S;", Fields::Kind::Unit, 0, ""},
      {"struct S<T> where T: X;", Fields::Kind::Unit, 0, "where T: X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Source src(c.text);
    Result<Item> item = parse_item(src.tokens());
    ASSERT_TRUE(item.ok()) << item.error().message;
    EXPECT_EQ(item->fields.kind, c.kind);
    EXPECT_EQ(item->fields.fields.size(), c.fields);
    EXPECT_EQ(to_string(item->generics.where_clause), c.where_clause);
    // Empty tokens mark the unit form. `struct S {}` and `struct S();` have no fields either, yet
    // keep their group, so the number of fields cannot tell the forms apart.
    EXPECT_EQ(item->fields.tokens.empty(), c.kind == Fields::Kind::Unit);
  }
}

TEST(SyntaxItem, TupleFieldVisibilityIsNotTakenForAType) {
  // After `pub`, parentheses are a restriction just when their content is one, as `crate` or `in
  // a::b` are. `(u8, u16)` is not, so the second field has the visibility `pub` and a tuple type
  // of two elements.
  Source src("struct T(pub u8, pub (u8, u16), pub(crate) u32, pub(in a::b) u8);");
  Result<Item> item = parse_item(src.tokens());
  ASSERT_TRUE(item.ok()) << item.error().message;
  ASSERT_EQ(item->fields.fields.size(), 4u);
  const auto& f = item->fields.fields;
  EXPECT_EQ(to_string(f[0].vis.tokens), "pub");
  EXPECT_EQ(to_string(f[1].vis.tokens), "pub");
  EXPECT_EQ(f[1].ty.kind, Type::Kind::Tuple);
  EXPECT_EQ(f[1].ty.elems.size(), 2u);
  EXPECT_EQ(to_string(f[2].vis.tokens), "pub(crate)");
  EXPECT_TRUE(f[2].ty.path.is_ident("u32"));
  EXPECT_EQ(to_string(f[3].vis.tokens), printed("pub(in a::b)"));
  // Tuple fields have no name and the pointer is null, so it must be tested before use.
  EXPECT_EQ(f[0].ident, nullptr);
}

TEST(SyntaxItem, Visibilities) {
  const char* cases[] = {"", "pub", "pub(crate)", "pub(self)", "pub(super)",
                         "pub(in crate::a)"};
  for (const char* vis : cases) {
    SCOPED_TRACE(vis);
    // The empty case leaves a leading space, which the lexer drops, and the visibility then has to
    // be an empty slice.
    Source src(std::string(vis) + " struct S;");
    Result<Item> item = parse_item(src.tokens());
    ASSERT_TRUE(item.ok()) << item.error().message;
    EXPECT_EQ(to_string(item->vis.tokens), printed(vis));
  }
}

TEST(SyntaxItem, EnumVariants) {
  Source src(
      "#[bitenum(u3)] pub enum E {\n"
      "  A = 0,\n"
      "  #[cfg(test)] B = 0x2,\n"
      "  C(u8),\n"
      "  D { x: u8 },\n"
      "  F = 1 << 3,\n"
      "  G,\n"
      "}");
  Result<Item> item = parse_item(src.tokens());
  ASSERT_TRUE(item.ok()) << item.error().message;
  EXPECT_EQ(item->kind, Item::Kind::Enum);
  // These are the tokens inside the braces, without the brace group, and they keep the commas
  // between variants.
  EXPECT_EQ(to_string(item->variant_tokens),
            to_string(src.tokens().back().stream));
  const auto& v = item->variants;
  ASSERT_EQ(v.size(), 6u);
  platform::Vec<std::string> names;
  for (const Variant& variant : v) names.push_back(variant.ident->text);
  EXPECT_EQ(names, (platform::Vec<std::string>{"A", "B", "C", "D", "F", "G"}));

  // The discriminant is optional: `C(u8)` and `G` have none, which differs from a value of 0. The
  // number itself is not stored; it is worked out from the literal, here 0x2 = 2.
  ASSERT_TRUE(v[1].discriminant.has_value());
  EXPECT_EQ(v[1].discriminant->kind, Expr::Kind::Lit);
  EXPECT_EQ(int_literal_value(*v[1].discriminant->lit), u128{2});
  ASSERT_EQ(v[1].attrs.size(), 1u);
  EXPECT_TRUE(v[1].attrs[0].path().is_ident("cfg"));
  // Like a field, a variant starts at its first attribute and stops before the comma, with the
  // discriminant included.
  EXPECT_EQ(to_string(v[1].tokens), printed("#[cfg(test)] B = 0x2"));

  EXPECT_EQ(v[2].fields.kind, Fields::Kind::Unnamed);
  EXPECT_FALSE(v[2].discriminant.has_value());
  EXPECT_EQ(v[3].fields.kind, Fields::Kind::Named);
  // `1 << 3` stays an unevaluated Binary, and its slice reaches from the `1` to the `3`.
  EXPECT_EQ(v[4].discriminant->kind, Expr::Kind::Binary);
  EXPECT_EQ(src.at(first_span(v[4].discriminant->tokens)), "1");
  EXPECT_EQ(src.at(last_span(v[4].discriminant->tokens)), "3");
  EXPECT_EQ(v[5].fields.kind, Fields::Kind::Unit);
}

TEST(SyntaxItem, UnionAndInvisibleGroup) {
  Source src("union U { a: u8, b: u16 }");
  Result<Item> item = parse_item(src.tokens());
  ASSERT_TRUE(item.ok()) << item.error().message;
  EXPECT_EQ(item->kind, Item::Kind::Union);
  EXPECT_EQ(item->fields.fields.size(), 2u);

  Source inner("struct S { a: u8 }");
  // A whole item may arrive inside one invisible group. Here the parser looks through the group,
  // while a type or expression keeps it as a node.
  TokenStream wrapped = {make_group(Delimiter::None, inner.tokens())};
  Result<Item> unwrapped = parse_item(wrapped);
  ASSERT_TRUE(unwrapped.ok()) << unwrapped.error().message;
  EXPECT_EQ(unwrapped->ident->text, "S");
  EXPECT_EQ(unwrapped->fields.fields.size(), 1u);
}

TEST(SyntaxItem, Errors) {
  // The list of expected words follows the position: after the name four continuations are
  // possible, but after a where clause just `{` or `;`. `union` counts as a keyword when a name
  // follows, so `union;` is blamed on `union` itself. In `struct S<T { }` the parameter list is
  // still open, so the brace group is the tree that should have been a comma.
  const ErrorCase cases[] = {
      {"fn f() {}", "expected `struct`, `enum` or `union`", "fn"},
      {"pub impl X {}", "expected `struct`, `enum` or `union`", "impl"},
      {"struct S { a: u8 } x", "unexpected token", "x"},
      {"struct S { a: u8 b: u8 }", "expected `,`", "b"},
      {"struct S { a u8 }", "expected `:`", "u8"},
      {"struct S { type: u8 }", "expected identifier, found keyword `type`",
       "type"},
      {"struct S { a: }", "unexpected end of input, expected type",
       "{ a: }"},
      {"struct S(u8)", "unexpected end of input, expected `;`",
       "<call site>"},
      {"struct S", "unexpected end of input, expected `where`, `{`, `(` or `;`",
       "<call site>"},
      {"enum E { A = }", "unexpected end of input, expected expression",
       "{ A = }"},
      {"enum E { A B }", "expected `,`", "B"},
      {"enum E;", "expected curly braces", ";"},
      {"struct S<T { }", "expected `,`", "{ }"},
      {"union;", "expected `struct`, `enum` or `union`", "union"},
      {"struct S<T> where T: X", "unexpected end of input, expected `{` or `;`",
       "<call site>"},
      {"struct S x", "expected `where`, `{`, `(` or `;`", "x"},
      {"struct S<T", "unexpected end of input, expected `>`", "<call site>"},
      {"struct S<T U> {}", "expected `,`", "U"},
      {"struct S<T: for<'a", "unexpected end of input, expected `,`",
       "<call site>"},
      {"struct S { pub(in a b) x: u8 }", "unexpected token", "b"},
      {"#[a b] struct S;", "unexpected token", "b"},
      {"enum E { A(u8 u16) }", "expected `,`", "u16"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.text);
    Source src(c.text);
    Result<Item> item = parse_item(src.tokens());
    ASSERT_FALSE(item.ok());
    EXPECT_EQ(item.error().message, c.message);
    EXPECT_EQ(src.at(item.error().first), c.at);
  }
}

// -------------------------------------------------------- invisible groups

// Tokens as macro_rules hands them on: `__g(…)` stands for the invisible
// group that a `$vis`, `$m:meta` or `$t:ty` fragment arrives in.
TokenStream invisible_groups(const TokenStream& tokens) {
  TokenStream out;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const TokenTree& t = tokens[i];
    // The bound is tested before the next tree is read, so a `__g` at the end, or one without a
    // group after it, stays an ordinary identifier.
    if (t.is_ident("__g") && i + 1 < tokens.size() &&
        tokens[i + 1].is_group()) {
      // The increment steps over the marker, so marker and group become a single tree. The
      // recursion handles markers within markers: `__g(__g(pub))` gives two nested invisible
      // groups.
      out.push_back(
          make_group(Delimiter::None, invisible_groups(tokens[++i].stream)));
    } else {
      out.push_back(t);
      // Works on the copy just pushed; the input stream stays as it was. Ordinary groups keep
      // their delimiter and have just their content rewritten.
      if (t.is_group()) out.back().stream = invisible_groups(t.stream);
    }
  }
  return out;
}

// Tokens are lexed at the call site, so tests built on this compare messages and not source
// places. A caller must store the result in a variable before parsing, as nodes point into it.
TokenStream with_invisible(std::string_view text) {
  Result<TokenStream> lexed = lex_call_site(text);
  EXPECT_TRUE(lexed.ok()) << text;
  return lexed.ok() ? invisible_groups(*lexed) : TokenStream{};
}

TEST(SyntaxInvisible, VisibilityGroupIsTakenWholeAndKept) {
  const char* cases[] = {"", "pub", "pub(crate)", "pub(in a::b)"};
  for (const char* vis : cases) {
    SCOPED_TRACE(vis);
    // An empty `vis` gives `__g()`, an invisible group with nothing in it, which is what a `$vis`
    // matching no tokens leaves behind.
    std::string held = "__g(" + std::string(vis) + ")";
    TokenStream tokens = with_invisible(
        held + " struct S { #[doc = \"a\"] " + held + " a: u8, " + held +
        " b: __g(u8) }");
    Result<Item> item = parse_item(tokens);
    ASSERT_TRUE(item.ok()) << item.error().message;
    // One tree even for `pub(crate)`: the slice holds the group, and the visibility is found in
    // its stream. For the empty case the slice is not empty either.
    ASSERT_EQ(item->vis.tokens.size(), 1u);
    EXPECT_EQ(item->vis.tokens[0].delimiter, Delimiter::None);
    EXPECT_EQ(to_string(item->vis.tokens[0].stream), printed(vis));
    EXPECT_EQ(item->ident->text, "S");
    ASSERT_EQ(item->fields.fields.size(), 2u);
    for (const Field& field : item->fields.fields) {
      ASSERT_EQ(field.vis.tokens.size(), 1u);
      EXPECT_EQ(to_string(field.vis.tokens[0].stream), printed(vis));
    }
    EXPECT_EQ(item->fields.fields[0].ident->text, "a");
    // The group after the colon is in type position, so it becomes a Group type rather than a
    // visibility.
    EXPECT_EQ(item->fields.fields[1].ty.kind, Type::Kind::Group);
  }
}

TEST(SyntaxInvisible, GroupThatIsNoVisibilityIsLeftInPlace) {
  // A tuple field's `$t:ty` is the type, with or without a `$vis` before.
  const TokenStream tuple_tokens =
      with_invisible("struct T(__g(u8), __g(pub) __g(u16));");
  Result<Item> tuple = parse_item(tuple_tokens);
  ASSERT_TRUE(tuple.ok()) << tuple.error().message;
  const auto& f = tuple->fields.fields;
  ASSERT_EQ(f.size(), 2u);
  // The first group holds `u8`, which is no visibility. It must be left unread, or the type parser
  // would find nothing there.
  EXPECT_TRUE(f[0].vis.tokens.empty());
  EXPECT_EQ(f[0].ty.kind, Type::Kind::Group);
  EXPECT_EQ(to_string(f[1].vis.tokens), "pub");
  EXPECT_EQ(f[1].ty.kind, Type::Kind::Group);
  EXPECT_EQ(to_string(f[1].ty.tokens), "u16");

  // A group counts as a visibility when that is all it holds: `pub struct` in one group is
  // refused, and so is a second group holding a type.
  const char* refused[] = {"__g(u8) struct S;", "__g(pub struct) S;",
                           "__g(pub) __g(u8) struct S;"};
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    const TokenStream tokens = with_invisible(text);
    Result<Item> item = parse_item(tokens);
    ASSERT_FALSE(item.ok());
    EXPECT_EQ(item.error().message, "expected `struct`, `enum` or `union`");
  }
}

TEST(SyntaxInvisible, NestedGroupsAreBounded) {
  const TokenStream two_tokens =
      with_invisible("__g(__g(pub)) enum E { __g() A }");
  Result<Item> two = parse_item(two_tokens);
  ASSERT_TRUE(two.ok()) << two.error().message;
  EXPECT_EQ(to_string(two->vis.tokens), "pub");
  // The empty group before `A` takes up a place but yields no name, so the variant is still read
  // as one.
  ASSERT_EQ(two->variants.size(), 1u);
  EXPECT_EQ(two->variants[0].ident->text, "A");

  // Deeper than the lexer nests, as only generated tokens can be.
  TokenStream vis = with_invisible("pub");
  // Each round wraps the previous stream in one more group, giving 300 levels around `pub`, above
  // the limit of 256. Looking through groups must therefore count depth like other nesting.
  for (int i = 0; i < 300; ++i) vis = {make_group(Delimiter::None, vis)};
  TokenStream tokens = vis;
  append(tokens, with_invisible("struct S;"));
  Result<Item> item = parse_item(tokens);
  ASSERT_FALSE(item.ok());
  EXPECT_EQ(item.error().message, "nesting is deeper than 256 levels");
}

TEST(SyntaxInvisible, MetaGroupInsideAnAttribute) {
  TokenStream tokens = with_invisible(
      "#[__g(derive(Clone, Copy))] #[__g(doc = \"text\")] "
      "#[__g(__g(bits(0..=3, rw)))] #[__g(cfg)] struct S;");
  Result<Item> item = parse_item(tokens);
  ASSERT_TRUE(item.ok()) << item.error().message;
  const auto& a = item->attrs;
  // The third attribute has two groups around its content and the fourth holds a bare path, so
  // both repeated unwrapping and the form without arguments are covered.
  ASSERT_EQ(a.size(), 4u);
  EXPECT_TRUE(a[0].path().is_ident("derive"));
  EXPECT_EQ(a[0].meta.kind, Meta::Kind::List);
  EXPECT_EQ(to_string(a[0].meta.list_tokens), "Clone, Copy");
  // Once the group is looked through, the meta's tokens are its content.
  EXPECT_EQ(to_string(a[0].meta.tokens), "derive(Clone, Copy)");
  EXPECT_TRUE(require_list(a[0].meta).ok());
  EXPECT_TRUE(a[1].path().is_ident("doc"));
  EXPECT_EQ(a[1].meta.kind, Meta::Kind::NameValue);
  EXPECT_EQ(to_string(a[1].meta.value_tokens), "\"text\"");
  EXPECT_TRUE(a[2].path().is_ident("bits"));
  EXPECT_EQ(to_string(a[2].meta.list_tokens), "0..=3, rw");
  EXPECT_TRUE(a[3].path().is_ident("cfg"));
  EXPECT_EQ(a[3].meta.kind, Meta::Kind::Path);
  // The attribute itself still holds the group it was written with.
  EXPECT_EQ(a[0].tokens[1].stream[0].delimiter, Delimiter::None);

  // The group is followed by `x`, so it is not the whole content of the brackets and is not looked
  // through. A path is then wanted where the group stands.
  const TokenStream bad_tokens =
      with_invisible("#[__g(derive(Clone)) x] struct S;");
  Result<Item> bad = parse_item(bad_tokens);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message, "expected identifier");
  const TokenStream trailing_tokens =
      with_invisible("#[__g(doc = \"a\" x)] struct S;");
  Result<Item> trailing = parse_item(trailing_tokens);
  ASSERT_TRUE(trailing.ok()) << trailing.error().message;
  // Inside the group the value runs to the end of the group, so both trees are taken as value
  // tokens and the attribute parses.
  EXPECT_EQ(to_string(trailing->attrs[0].meta.value_tokens), "\"a\" x");
}

// ---------------------------------------------------------------- argument lists

TEST(SyntaxArgumentList, EntriesReachTheCallback) {
  // `paths` are the names the callback should see, in order. An empty text means no call at all,
  // and a trailing comma adds none.
  struct Case {
    const char* text;
    platform::Vec<std::string> paths;
  };
  const Case cases[] = {
      {"", {}},
      {"u3", {"u3"}},
      {"u3, exhaustive = true", {"u3", "exhaustive"}},
      {"u3, exhaustive = true,", {"u3", "exhaustive"}},
      {"::a::b, c", {"::a::b", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Source src(c.text);
    platform::Vec<std::string> seen;
    Status s = parse_argument_list(
        src.tokens(), [&](const Path& path, ParseStream& in) -> Status {
          seen.push_back(to_string(path.tokens));
          // A value after `=` is the callback's to take.
          if (in.peek_punct('=')) {
            // Two steps, over the `=` and over the one tree of the value. Leaving either unread
            // would make the list fail with an expected comma.
            in.step();
            in.step();
          }
          return ok_status();
        });
    ASSERT_TRUE(s.ok()) << s.error().message;
    EXPECT_EQ(seen, c.paths);
  }
}

TEST(SyntaxArgumentList, Errors) {
  // The callback takes nothing, so whatever follows the path is judged by the list itself, and the
  // `=` of `u8 = 1` becomes an error. Paths here carry no generic arguments: `a::<T>` ends after
  // `a`, and the first `:` is the tree in the way.
  const ErrorCase cases[] = {
      {"u8 = 1", "expected `,`", "="},
      {"u8<T>", "expected `,`", "<"},
      {"a::<T>", "expected `,`", ":"},
      {"u8 u16", "expected `,`", "u16"},
      {"1", "expected identifier", "1"},
      {", a", "expected identifier", ","},
      {"a,, b", "expected identifier", ","},
      {"type", "expected identifier, found keyword `type`", "type"},
      {"a::", "unexpected end of input, expected identifier", "<call site>"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.text);
    Source src(c.text);
    Status s = parse_argument_list(
        src.tokens(), [](const Path&, ParseStream&) { return ok_status(); });
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().message, c.message);
    EXPECT_EQ(src.at(s.error().first), c.at);
  }
}

TEST(SyntaxArgumentList, CallbackErrorStopsTheList) {
  Source src("a, b, c");
  platform::Vec<std::string> seen;
  Status s = parse_argument_list(
      src.tokens(), [&](const Path& path, ParseStream& in) -> Status {
        seen.push_back(path.segments.at(0).ident->text);
        // `b` is recorded before the error is returned, and `c` is not reached: the list passes on
        // the callback's error unchanged and reads no further.
        if (path.is_ident("b")) return error_at(in.span(), "bad b");
        return ok_status();
      });
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message, "bad b");
  // The stream handed over stands right after the path: at the `,`.
  EXPECT_EQ(src.at(s.error().first), ",");
  EXPECT_EQ(seen, (platform::Vec<std::string>{"a", "b"}));
}

// ---------------------------------------------------------------- text and arrays

TEST(SyntaxText, WholeTextParses) {
  // Returns an owned token stream rather than a Type, since a Type would point into tokens that
  // end with the call. Its spans are the call site.
  Result<TokenStream> ty = parse_type_text("Result<Mode, u8>");
  ASSERT_TRUE(ty.ok());
  EXPECT_EQ(to_string(*ty), "Result<Mode, u8>");
  EXPECT_EQ(first_span(*ty), call_site);
  EXPECT_FALSE(parse_type_text("Result<Mode").ok());
  // The whole text must be one type; a valid start followed by more is refused.
  EXPECT_FALSE(parse_type_text("u8 u8").ok());

  Result<TokenTree> ident = parse_ident_text("with_x");
  ASSERT_TRUE(ident.ok());
  EXPECT_EQ(ident->text, "with_x");
  Result<TokenTree> raw = parse_ident_text("r#type");
  ASSERT_TRUE(raw.ok());
  EXPECT_TRUE(raw->raw);

  // A raw prefix works just at the start of the text, so `with_r#x` is refused rather than split
  // into a name and a rest. Keywords, numbers and several words are refused too, with either of
  // the two messages below.
  for (const char* bad : {"with_r#x", "Partialr#S", "type", "a b", "1", ""}) {
    SCOPED_TRACE(bad);
    Result<TokenTree> r = parse_ident_text(bad);
    ASSERT_FALSE(r.ok());
    const std::string& message = r.error().message;
    EXPECT_TRUE(message.find("expected identifier") != std::string::npos ||
                message == "unexpected token")
        << message;
  }

  Result<TokenTree> lit = parse_int_literal_text("0xffu32");
  ASSERT_TRUE(lit.ok());
  // The suffix remains part of the token's text; the function checks that the literal is an
  // integer and does not strip it.
  EXPECT_EQ(lit->text, "0xffu32");
  // `-1` is two trees, a sign and a literal, so it is no integer literal here.
  for (const char* bad : {"1.5", "x", "1 2", "-1", "\"1\""}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parse_int_literal_text(bad).ok());
  }

  // A group counts as one tree whatever it holds, so `(a b)` passes and `a b` does not.
  Result<TokenTree> tree = parse_token_tree_text("(a b)");
  ASSERT_TRUE(tree.ok());
  EXPECT_TRUE(tree->is_group());
  EXPECT_EQ(tree->stream.size(), 2u);
  EXPECT_FALSE(parse_token_tree_text("a b").ok());
  EXPECT_FALSE(parse_token_tree_text("").ok());
}

TEST(SyntaxArrayExpr, ElementsOfABracketGroup) {
  Source src("[0..=3, 8..=11,]");
  // Takes the bracket group itself, not a stream, and returns one expression per element. The
  // trailing comma adds no third element.
  Result<platform::Vec<Expr>> elems = parse_array_expr(src.tokens()[0]);
  ASSERT_TRUE(elems.ok()) << elems.error().message;
  ASSERT_EQ(elems->size(), 2u);
  EXPECT_EQ((*elems)[0].kind, Expr::Kind::Range);
  EXPECT_EQ(to_string((*elems)[1].tokens), "8..=11");
  EXPECT_EQ(src.at(first_span((*elems)[1].tokens)), "8");

  Source empty("[]");
  Result<platform::Vec<Expr>> none = parse_array_expr(empty.tokens()[0]);
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}

TEST(SyntaxArrayExpr, Errors) {
  // The repeat form `[x; 2]` is refused here, although parse_expr accepts `[1; 2]`-like input as
  // an expression: this reader wants elements parted by commas. A wrong delimiter is blamed on the
  // whole tree.
  const ErrorCase cases[] = {
      {"(1, 2)", "expected square brackets", "(1, 2)"},
      {"{1}", "expected square brackets", "{1}"},
      {"x", "expected square brackets", "x"},
      {"[x; 2]", "expected `,`", ";"},
      {"[1 2]", "expected `,`", "2"},
      {"[1, +]", "expected expression", "+"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.text);
    Source src(c.text);
    Result<platform::Vec<Expr>> elems = parse_array_expr(src.tokens()[0]);
    ASSERT_FALSE(elems.ok());
    EXPECT_EQ(elems.error().message, c.message);
    EXPECT_EQ(src.at(elems.error().first), c.at);
  }
}

// ---------------------------------------------------------------- cursor

TEST(SyntaxStream, OperatorsNeedJointSpacing) {
  Source joint("::a");
  EXPECT_TRUE(ParseStream(joint.tokens()).peek_op("::"));
  // With a space between them the two colons are separate tokens. A single `:` still matches, so
  // just the two-character operator depends on the spacing.
  Source apart(": :a");
  EXPECT_FALSE(ParseStream(apart.tokens()).peek_op("::"));
  EXPECT_TRUE(ParseStream(apart.tokens()).peek_punct(':'));
  Source range("..=");
  ParseStream in(range.tokens());
  // peek_op matches a prefix: `..` is also true in front of `..=`. A caller that tells the two
  // apart has to test the longer operator first.
  EXPECT_TRUE(in.peek_op(".."));
  EXPECT_TRUE(in.peek_op("..="));
  ASSERT_TRUE(in.expect_op("..=").ok());
  EXPECT_TRUE(in.at_end());
}

TEST(SyntaxStream, IdentifiersAndKeywords) {
  // Six trees, as the lifetime is a quote followed by `a`. The cursor moves along them one by one
  // below.
  Source src("r#type type _ 'a x");
  ParseStream in(src.tokens());
  EXPECT_TRUE(in.peek_plain_ident());
  Result<const TokenTree*> raw = in.parse_ident();
  ASSERT_TRUE(raw.ok());
  EXPECT_TRUE((*raw)->raw);
  EXPECT_FALSE(in.peek_plain_ident());
  // A refused identifier is left unread. The two steps after it pass `type` and then `_`, which
  // puts the cursor on the lifetime.
  Result<const TokenTree*> kw = in.parse_ident();
  ASSERT_FALSE(kw.ok());
  EXPECT_EQ(kw.error().message, "expected identifier, found keyword `type`");
  in.step();
  EXPECT_FALSE(in.peek_plain_ident());
  in.step();
  EXPECT_TRUE(in.peek_lifetime());

  // A fork has its own position. After two steps over the quote and `a`, since() gives the trees
  // between the two cursors, while `in` still has three trees to go.
  ParseStream fork = in.fork();
  fork.step();
  fork.step();
  EXPECT_EQ(to_string(fork.since(in)), "'a");
  EXPECT_EQ(to_string(fork.rest()), "x");
  EXPECT_EQ(in.remaining(), 3u);
}

// ---------------------------------------------------------------- lookahead

// Which peeks a case makes, in order, before giving up.
enum class Peek {
  Comma,
  Struct,
  Enum,
  Union,
  Paren,
  Brace,
  Bracket,
  Invisible
};

// Turns a table entry into the matching Lookahead call. The call matters even when it answers
// false, because the Lookahead notes what was asked for.
bool peek(Lookahead& la, Peek p) {
  switch (p) {
    case Peek::Comma: return la.peek_punct(',');
    case Peek::Struct: return la.peek_ident("struct");
    case Peek::Enum: return la.peek_ident("enum");
    case Peek::Union: return la.peek_ident("union");
    case Peek::Paren: return la.peek_group(Delimiter::Parenthesis);
    case Peek::Brace: return la.peek_group(Delimiter::Brace);
    case Peek::Bracket: return la.peek_group(Delimiter::Bracket);
    case Peek::Invisible: return la.peek_group(Delimiter::None);
  }
  // Reached for a value outside the enumerators; the switch has no default case.
  return false;
}

TEST(Lookahead, MessageListsEveryPeekInOrder) {
  struct Case {
    const char* text;
    platform::Vec<Peek> peeks;
    const char* message;
    const char* at;
  };
  const Case cases[] = {
      {"x", {Peek::Comma}, "expected `,`", "x"},
      {"x", {Peek::Struct, Peek::Enum}, "expected `struct` or `enum`", "x"},
      {"fn f", {Peek::Struct, Peek::Enum, Peek::Union},
       "expected `struct`, `enum` or `union`", "fn"},
      {"x", {Peek::Paren, Peek::Brace, Peek::Bracket, Peek::Comma},
       "expected `(`, `{`, `[` or `,`", "x"},
      {"x", {Peek::Invisible, Peek::Comma},
       "expected invisible group or `,`", "x"},
      // At the end the message says so and points at the scope.
      {"", {Peek::Brace, Peek::Comma},
       "unexpected end of input, expected `{` or `,`", "<call site>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Source src(c.text);
    ParseStream in(src.tokens());
    Lookahead la(in);
    // All peeks must miss, and error() then builds its message from the ones made so far. Two
    // entries are joined by `or`; longer lists use commas before that.
    for (Peek p : c.peeks) EXPECT_FALSE(peek(la, p));
    Error error = la.error();
    EXPECT_EQ(error.message, c.message);
    EXPECT_EQ(src.at(error.first), c.at);
    EXPECT_FALSE(error.abort);
  }
}

TEST(Lookahead, AMatchingPeekIsStillListed) {
  // `union` matches as a word, but the parser wants a name after it: the
  // message must still offer `union`.
  Source src("union;");
  ParseStream in(src.tokens());
  Lookahead la(in);
  EXPECT_FALSE(la.peek_ident("struct"));
  EXPECT_TRUE(la.peek_ident("union"));
  EXPECT_EQ(la.error().message, "expected `struct` or `union`");
}

TEST(Lookahead, PeeksTakeNothing) {
  Source src("{} ,");
  ParseStream in(src.tokens());
  Lookahead la(in);
  EXPECT_FALSE(la.peek_punct(','));
  EXPECT_TRUE(la.peek_group(Delimiter::Brace));
  // Both trees are still there after a miss and a hit, so the caller has to step over a match
  // itself.
  EXPECT_EQ(in.remaining(), 2u);
}

TEST(Lookahead, SingleTokensAndDescriptionsReadLikeTheLookahead) {
  Source src("x");
  ParseStream in(src.tokens());
  // expected_token() puts its argument in backquotes, while expected() takes a plain description
  // as it is. Both add the end-of-input wording once the stream is used up, as the last check
  // shows.
  EXPECT_EQ(in.expected_token("::").message, "expected `::`");
  EXPECT_EQ(in.expected("identifier").message, "expected identifier");
  in.step();
  EXPECT_EQ(in.expected_token(">").message,
            "unexpected end of input, expected `>`");
}

// ---------------------------------------------------------------- lists

// Reads identifiers as elements, collecting them.
struct Idents {
  platform::Vec<std::string> read;
  // Reads one element and leaves the separator to the list reader. A failed parse_ident returns
  // before the push, so `read` holds just the elements that succeeded.
  Status operator()(ParseStream& in) {
    ASSIGN_OR_RETURN(const TokenTree* ident, in.parse_ident());
    read.push_back(ident->text);
    return ok_status();
  }
};

// A null `error` selects the success checks. `left` is compared by the separated list and
// `trailing` by the terminated ones; error rows leave both at their defaults.
struct ListCase {
  const char* text;
  platform::Vec<std::string> read;  // the elements read before success or error
  size_t left = 0;                // trees left after success
  bool trailing = false;          // terminated: ends in a separator
  const char* error = nullptr;
  const char* at = nullptr;
};

TEST(ListReader, TerminatedRunsToTheEndAndAllowsATrailingSeparator) {
  const ListCase cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a,", {"a"}, 0, true},
      {"a, b, c", {"a", "b", "c"}},
      {"a, b,", {"a", "b"}, 0, true},
      {"a b", {"a"}, 0, false, "expected `,`", "b"},
      {"a; b", {"a"}, 0, false, "expected `,`", ";"},
      {", a", {}, 0, false, "expected identifier", ","},
      {"a,, b", {"a"}, 0, false, "expected identifier", ","},
      {"a, type", {"a"}, 0, false, "expected identifier, found keyword `type`",
       "type"},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.text);
    Source src(c.text);
    ParseStream in(src.tokens());
    Idents idents;
    Result<ListShape> shape = parse_terminated(in, ',', idents);
    // Compared before success is looked at, since elements read ahead of an error stay collected:
    // `a b` fails at `b` but has already delivered `a`.
    EXPECT_EQ(idents.read, c.read);
    if (c.error == nullptr) {
      ASSERT_TRUE(shape.ok()) << shape.error().message;
      EXPECT_EQ(shape->elements, c.read.size());
      EXPECT_EQ(shape->trailing_separator, c.trailing);
      EXPECT_TRUE(in.at_end());
    } else {
      ASSERT_FALSE(shape.ok());
      EXPECT_EQ(shape.error().message, c.error);
      EXPECT_EQ(src.at(shape.error().first), c.at);
    }
  }
}

TEST(ListReader, SeparatedNonemptyStopsWhereNoSeparatorFollows) {
  // Unlike the terminated list, a missing separator ends this one without an error: `a b` stops
  // with one tree left, and `a + b , c` with two, the comma and `c`. Empty input is an error, as
  // at least one element is required.
  const ListCase cases[] = {
      {"a", {"a"}},
      {"a + b + c", {"a", "b", "c"}},
      {"a b", {"a"}, 1},
      {"a + b , c", {"a", "b"}, 2},
      {"", {}, 0, false, "unexpected end of input, expected identifier",
       "<call site>"},
      {"+ a", {}, 0, false, "expected identifier", "+"},
      // A separator promises another element.
      {"a +", {"a"}, 0, false, "unexpected end of input, expected identifier",
       "<call site>"},
      {"a + + b", {"a"}, 0, false, "expected identifier", "+"},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.text);
    Source src(c.text);
    ParseStream in(src.tokens());
    Idents idents;
    Status status = parse_separated_nonempty(in, '+', idents);
    EXPECT_EQ(idents.read, c.read);
    if (c.error == nullptr) {
      ASSERT_TRUE(status.ok()) << status.error().message;
      EXPECT_EQ(in.remaining(), c.left);
    } else {
      ASSERT_FALSE(status.ok());
      EXPECT_EQ(status.error().message, c.error);
      EXPECT_EQ(src.at(status.error().first), c.at);
    }
  }
}

// ---------------------------------------------------------------- groups

TEST(ParseGroup, LeftoverTreesAreAnErrorAtTheFirst) {
  struct Case {
    const char* text;  // one group
    const char* error;  // nullptr: parses
    const char* at;
  };
  // The reader below takes a single identifier and does not look further. It is parse_group that
  // insists on an empty rest, so `(a b c)` fails at `b` although the reader succeeded.
  const Case cases[] = {
      {"(a)", nullptr, nullptr},
      {"(a b c)", "unexpected token", "b"},
      {"[a (b)]", "unexpected token", "(b)"},
      // An error at the group's end points at the group.
      {"()", "unexpected end of input, expected identifier", "()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Source src(c.text);
    ParseStream in(src.tokens());
    std::string read;
    Status status =
        parse_group(in.step(), in, [&read](ParseStream& inner) -> Status {
          ASSIGN_OR_RETURN(const TokenTree* ident, inner.parse_ident());
          read = ident->text;
          return ok_status();
        });
    if (c.error == nullptr) {
      EXPECT_TRUE(status.ok()) << status.error().message;
      EXPECT_EQ(read, "a");
    } else {
      ASSERT_FALSE(status.ok());
      EXPECT_EQ(status.error().message, c.error);
      EXPECT_EQ(src.at(status.error().first), c.at);
    }
  }
}

TEST(ParseGroup, ContentsAsATerminatedList) {
  // Round, curly and square groups are all accepted; a caller that needs a certain delimiter has
  // to check it itself.
  const ListCase cases[] = {
      {"()", {}},
      {"(a, b,)", {"a", "b"}, 0, true},
      {"{a}", {"a"}},
      {"[a b]", {"a"}, 0, false, "expected `,`", "b"},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.text);
    Source src(c.text);
    ParseStream in(src.tokens());
    Idents idents;
    Result<ListShape> shape =
        parse_group_terminated(in.step(), in, ',', idents);
    EXPECT_EQ(idents.read, c.read);
    if (c.error == nullptr) {
      ASSERT_TRUE(shape.ok()) << shape.error().message;
      EXPECT_EQ(shape->elements, c.read.size());
      EXPECT_EQ(shape->trailing_separator, c.trailing);
    } else {
      ASSERT_FALSE(shape.ok());
      EXPECT_EQ(shape.error().message, c.error);
      EXPECT_EQ(src.at(shape.error().first), c.at);
    }
  }
}

TEST(ParseGroup, InnerStreamKeepsTheDepthAndTheWorkCounter) {
  Source src("(a, b)");
  uint64_t work = 0;
  ParseStream in(src.tokens());
  // Without the depth passed on, each group would start again at 0 and nested groups could get
  // past the limit. The shared counter likewise has to keep adding up inside groups.
  in.depth = 7;
  in.work = &work;
  uint32_t inner_depth = 0;
  Status status = parse_group(in.step(), in, [&](ParseStream& inner) -> Status {
    inner_depth = inner.depth;
    Idents idents;
    RETURN_IF_ERROR(parse_terminated(inner, ',', idents));
    return ok_status();
  });
  ASSERT_TRUE(status.ok()) << status.error().message;
  EXPECT_EQ(inner_depth, 7u);
  // The group, its three trees and their peeks were counted.
  EXPECT_GT(work, 4u);
}

}  // namespace
}  // namespace platform
