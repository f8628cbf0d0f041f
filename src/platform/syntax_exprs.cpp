// Expressions, kept mostly as tokens (the macros look only into literals,
// arrays and groups), and the values of integer literals.
#include "platform/syntax.h"

#include <array>
#include <limits>
#include <utility>

#include "platform/syntax_internal.h"

namespace platform {

using namespace syntax_internal;

namespace {

// ---------------------------------------------------------------- expressions

enum class OpKind : uint8_t { Binary, Assign, Range, Cast, Stop };

struct BinaryOp {
  Str text;
  int prec;
  OpKind kind;
};

// These sit on the same scale as the numbers in `kBinaryOps`. Assignment is the loosest level that
// still joins, and `as` at 12 binds tighter than `*` at 11, so `a * b as u8` casts `b` before
// multiplying.
constexpr int kAssignPrec = 1;
constexpr int kRangePrec = 2;
constexpr int kCastPrec = 12;

// `as`, the one operator spelled as a word.
constexpr BinaryOp kCastOp = {"as", kCastPrec, OpKind::Cast};

// Longest spellings first, so `<<=` is not read as `<`.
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
  // `as` is an identifier, so it has to be tested before the punctuation check below returns null
  // for it.
  if (in.peek_ident("as")) return &kCastOp;
  const TokenTree* t = in.peek();
  if (t == nullptr || !t->is_punct()) return nullptr;
  for (const BinaryOp& op : kBinaryOps) {
    if (op.text[0] != t->punct_char()) continue;
    // The result points into a constant table and needs no release. Arrows are returned too, so a
    // caller must check for `OpKind::Stop` as well as for null.
    if (in.peek_op(op.text)) return &op;
  }
  return nullptr;
}

// Whether a range `a..` has an end expression.
bool peek_range_end(const ParseStream& in) {
  const TokenTree* t = in.peek();
  if (t == nullptr) return false;
  if (!t->is_punct()) return !t->is_ident("as");
  if (in.peek_op("=>")) return false;
  switch (t->punct_char()) {
    case '-': case '!': case '*': case '&': case '|': case '<': case '#':
    case '\'':
      return true;
    case ':':
      return peek_path_sep(in);
    default:
      return false;
  }
}

// One element of an expression list, appended to `elems`.
Status parse_expr_into(ParseStream& in, Vec<Expr>& elems) {
  ASSIGN_OR_RETURN(Expr e, parse_expr(in));
  elems.push_back(std::move(e));
  return ok_status();
}

// Comma-separated expressions with an optional trailing comma, to the end,
// appended to `elems`.
Result<ListShape> parse_exprs(ParseStream& in, Vec<Expr>& elems) {
  return parse_terminated(in, ',', [&elems](ParseStream& elem) {
    return parse_expr_into(elem, elems);
  });
}

// The same over the contents of `group`, a tree of `in`.
Result<ListShape> parse_group_exprs(const TokenTree& group,
                                    const ParseStream& in,
                                    Vec<Expr>& elems) {
  return parse_group_terminated(group, in, ',', [&elems](ParseStream& elem) {
    return parse_expr_into(elem, elems);
  });
}

// `if`/`match`/`while`/`for` heads are kept as tokens up to their block.
Status skip_to_block(ParseStream& in) {
  while (true) {
    Lookahead la(in);
    if (la.peek_group(Delimiter::Brace)) break;
    if (in.at_end() || in.peek_punct(',') || in.peek_punct(';'))
      return la.error();
    in.step();
  }
  in.step();
  return ok_status();
}

// ---------------------------------------------------------------- primaries

// `(e)` is a parenthesised expression; `()`, `(e,)` and `(a, b)` are tuples.
Status parse_paren_expr(const TokenTree& group, const ParseStream& in,
                        Expr& e) {
  ASSIGN_OR_RETURN(ListShape shape, parse_group_exprs(group, in, e.elems));
  e.kind = shape.is_single() ? Expr::Kind::Paren : Expr::Kind::Tuple;
  return ok_status();
}

// `[a, b]` lists its elements; `[x; n]` has no element list to offer.
Status parse_bracket_expr(ParseStream& inner, Expr& e) {
  e.kind = Expr::Kind::Array;
  if (inner.at_end()) return ok_status();
  ASSIGN_OR_RETURN(Expr first, parse_expr(inner));
  if (inner.peek_punct(';')) {
    inner.step();
    RETURN_IF_ERROR(parse_expr(inner));
    e.kind = Expr::Kind::Other;
    return ok_status();
  }
  e.elems.push_back(std::move(first));
  if (!inner.at_end()) RETURN_IF_ERROR(inner.expect_punct(','));
  RETURN_IF_ERROR(parse_exprs(inner, e.elems));
  return ok_status();
}

// A group in expression position, with `in` at it; a block is kept as its
// tokens.
Status parse_group_expr(ParseStream& in, Expr& e) {
  const TokenTree& group = in.step();
  switch (group.delimiter) {
    case Delimiter::None:
      e.kind = Expr::Kind::Group;
      return parse_group(group, in, [&e](ParseStream& inner) -> Status {
        ASSIGN_OR_RETURN(Expr elem, parse_expr(inner));
        e.elems.push_back(std::move(elem));
        return ok_status();
      });
    case Delimiter::Parenthesis:
      return parse_paren_expr(group, in, e);
    case Delimiter::Bracket:
      return parse_group(group, in, [&e](ParseStream& inner) {
        return parse_bracket_expr(inner, e);
      });
    case Delimiter::Brace:
      e.kind = Expr::Kind::Block;
      return ok_status();
  }
  return ok_status();
}

// `unsafe {…}`, `const {…}`, `loop {…}`, `async move {…}`,
// `if a {…} else if b {…} else {…}`, `match x {…}`, `while c {…}`,
// `for x in y {…}`: kept as tokens. False when `in` is at none of them.
Result<bool> parse_block_expr(ParseStream& in) {
  const TokenTree* t = in.peek();
  if ((t->is_ident("unsafe") || t->is_ident("const") ||
       t->is_ident("loop")) &&
      in.peek(1) != nullptr && in.peek(1)->is_group() &&
      in.peek(1)->delimiter == Delimiter::Brace) {
    in.step();
    in.step();
    return true;
  }
  if (t->is_ident("async")) {
    in.step();
    if (in.peek_ident("move")) in.step();
    RETURN_IF_ERROR(in.expect_group(Delimiter::Brace));
    return true;
  }
  if (t->is_ident("if")) {
    while (true) {
      in.step();
      RETURN_IF_ERROR(skip_to_block(in));
      if (!in.peek_ident("else")) break;
      in.step();
      if (in.peek_ident("if")) continue;
      RETURN_IF_ERROR(in.expect_group(Delimiter::Brace));
      break;
    }
    return true;
  }
  if (t->is_ident("match") || t->is_ident("while") || t->is_ident("for")) {
    in.step();
    RETURN_IF_ERROR(skip_to_block(in));
    return true;
  }
  return false;
}

// `a::b`, `<T as Tr>::X`, a macro call `m!(…)` or a struct literal
// `Point { x: 1 }`, with `in` at the path.
Status parse_path_expr(ParseStream& in, Expr& e) {
  if (in.peek_punct('<')) {
    RETURN_IF_ERROR(parse_qualified_path(in, PathStyle::Expr));
  } else {
    RETURN_IF_ERROR(parse_path_styled(in, PathStyle::Expr));
  }
  e.kind = Expr::Kind::Path;
  const TokenTree* after = in.peek(1);
  if (in.peek_punct('!') && !in.peek_op("!=") && after != nullptr &&
      after->is_group() && after->delimiter != Delimiter::None) {
    in.step();
    in.step();
    e.kind = Expr::Kind::Macro;
  } else if (in.peek_group(Delimiter::Brace)) {
    in.step();
    e.kind = Expr::Kind::Other;
  }
  return ok_status();
}

// Picks the form of a primary expression from its first tokens; `e.tokens`
// is left to the caller.
Status parse_primary_kind(ParseStream& in, Expr& e) {
  const TokenTree* t = in.peek();
  if (t == nullptr) return in.expected("expression");
  if (t->is_literal() || t->is_ident("true") || t->is_ident("false")) {
    e.kind = Expr::Kind::Lit;
    e.lit = &in.step();
    return ok_status();
  }
  if (t->is_group()) return parse_group_expr(in, e);
  ASSIGN_OR_RETURN(bool block, parse_block_expr(in));
  if (block) {
    e.kind = Expr::Kind::Other;
    return ok_status();
  }
  if (t->is_punct('<') || in.peek_plain_ident() || peek_path_keyword(in) ||
      peek_path_sep(in))
    return parse_path_expr(in, e);
  return in.expected("expression");
}

Result<Expr> parse_primary(ParseStream& in) {
  ParseStream start = in.fork();
  Expr e;
  RETURN_IF_ERROR(parse_primary_kind(in, e));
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
      Vec<Expr> args;
      RETURN_IF_ERROR(parse_group_exprs(in.step(), in, args));
      e.kind = Expr::Kind::Call;
    } else if (in.peek_group(Delimiter::Bracket)) {
      RETURN_IF_ERROR(
          parse_group(in.step(), in, [](ParseStream& inner) -> Status {
            RETURN_IF_ERROR(parse_expr(inner));
            return ok_status();
          }));
      e.kind = Expr::Kind::Index;
    } else if (in.peek_punct('?')) {
      in.step();
      e.kind = Expr::Kind::Other;
    } else if (in.peek_punct('.') && !in.peek_op("..")) {
      in.step();
      const TokenTree* member = in.peek();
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
          Lookahead la(in);
          if (!la.peek_group(Delimiter::Parenthesis)) return la.error();
        }
        if (in.peek_group(Delimiter::Parenthesis)) {
          Vec<Expr> args;
          RETURN_IF_ERROR(parse_group_exprs(in.step(), in, args));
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
    e.lit = nullptr;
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
      // One `&` is taken per pass, so `&&x` counts as two prefixes.
      in.step();
      if (in.peek_ident("mut")) in.step();
      prefix = true;
    }
    if (!prefix) break;
    ++prefixes;
    ++in.depth;
    if (in.depth > kMaxParseDepth) {
      // The error is built before the depth is put back. Every way out of this function must undo
      // the `prefixes` levels it added, or later siblings on the same stream would start too deep.
      Error error = too_deep(in);
      in.depth -= prefixes;
      return error;
    }
  }
  Result<Expr> operand = parse_postfix(in);
  in.depth -= prefixes;
  // With no prefix the operand passes through unchanged, so `1` stays a `Lit`; `-1` becomes a
  // `Unary` that carries no literal. Suffixes bind tighter, so `-a.b()` negates the result of the
  // call.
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
  // A leading range is accepted only where a range operator could stand. In `a + ..b` the right
  // operand is read at level 11, so the dots reach `parse_primary` and fail with "expected
  // expression".
  if (min_prec <= kRangePrec && (in.peek_op("..=") || in.peek_op(".."))) {
    // `..b` and `..`
    size_t n = in.peek_op("..=") || in.peek_op("...") ? 3 : 2;
    for (size_t i = 0; i < n; ++i) in.step();
    if (peek_range_end(in)) RETURN_IF_ERROR(parse_binary(in, kRangePrec + 1));
    joined = true;
    kind = Expr::Kind::Range;
  } else {
    ASSIGN_OR_RETURN(lhs, parse_unary(in));
  }
  while (true) {
    const BinaryOp* op = peek_binary_op(in);
    // An operator looser than `min_prec` stays in the stream for an outer call to join.
    if (op == nullptr || op->kind == OpKind::Stop || op->prec < min_prec)
      break;
    if (op->kind == OpKind::Cast) {
      in.step();
      // Passing false keeps `+` out of the type, so `a as u8 + b` is a cast followed by an
      // addition.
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
        RETURN_IF_ERROR(parse_binary(in, kAssignPrec));
        kind = Expr::Kind::Assign;
      } else {
        // One level higher makes operators left-associative. In `a - b - c` the right operand is
        // read at 11, stops before the second `-` at 10, and this loop then joins `c`. In `a + b *
        // c` the `*` at 11 does join inside the right operand.
        RETURN_IF_ERROR(parse_binary(in, op->prec + 1));
        kind = Expr::Kind::Binary;
      }
    }
    joined = true;
    // A range takes no further range operator.
    if (kind == Expr::Kind::Range && min_prec <= kRangePrec) {
      const BinaryOp* next = peek_binary_op(in);
      if (next != nullptr && next->kind == OpKind::Range) break;
    }
  }
  // A lone operand keeps its own kind, literal and elements. A joined expression records just its
  // kind and tokens.
  if (!joined) return lhs;
  Expr e;
  e.kind = kind;
  e.tokens = in.since(start);
  return e;
}

}  // namespace

// ---------------------------------------------------------------- parsers

Result<Expr> parse_expr(ParseStream& in) {
  // Entry point for every nested expression, so each group level passes this guard. Depth 256 is
  // still accepted and 257 is refused; the guard restores the count on return.
  DepthGuard guard(in);
  if (guard.exceeded()) return too_deep(in);
  return parse_binary(in, kAssignPrec);
}

Result<Vec<Expr>> parse_array_expr(const TokenTree& tree) {
  const TokenTree* group = &tree;
  // An array passed on as `$e:expr` is wrapped in an invisible group.
  if (group->is_group() && group->delimiter == Delimiter::None &&
      group->stream.size() == 1)
    group = &group->stream[0];
  if (!group->is_group() || group->delimiter != Delimiter::Bracket)
    return error_at(tree.span, "expected square brackets");
  ParseStream inner(group->stream, group->span);
  Vec<Expr> elems;
  RETURN_IF_ERROR(parse_exprs(inner, elems));
  return elems;
}

// ---------------------------------------------------------------- literals

namespace {

// The run of digits of `radix` at the start of `text`, read up to the
// first character that is no such digit (nor, with `underscores`, an `_`).
struct DigitRun {
  u128 value = 0;
  size_t end = 0;     // where the run stops
  size_t digits = 0;  // digits read, underscores not counted
  bool overflow = false;  // the value does not fit in 128 bits
};

DigitRun read_digits(Str text, unsigned radix, bool underscores) {
  DigitRun run;
  for (; run.end < text.size(); ++run.end) {
    char c = text[run.end];
    if (c == '_' && underscores) continue;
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
    if (digit >= radix) break;
    if (run.value > (~u128{0} - digit) / radix) {
      run.overflow = true;
      break;
    }
    run.value = run.value * radix + digit;
    ++run.digits;
  }
  return run;
}

}  // namespace

Optional<u128> int_literal_value(const TokenTree& lit) {
  if (!lit.is_literal()) return none;
  Str text = lit.text;
  if (text.empty() || text[0] < '0' || text[0] > '9') return none;
  unsigned radix = 10;
  if (text.size() > 2 && text[0] == '0') {
    switch (text[1]) {
      case 'x': radix = 16; break;
      case 'o': radix = 8; break;
      case 'b': radix = 2; break;
      default: break;
    }
    if (radix != 10) text.remove_prefix(2);
  }
  DigitRun run = read_digits(text, radix, /*underscores=*/true);
  if (run.overflow || run.digits == 0) return none;
  Str suffix = text.substr(run.end);
  if (suffix.empty()) return run.value;
  static constexpr std::array<Str, 12> kSuffixes = {
      "u8", "u16", "u32", "u64", "u128", "usize",
      "i8", "i16", "i32", "i64", "i128", "isize"};
  for (Str s : kSuffixes) {
    if (s == suffix) return run.value;
  }
  return none;
}

Optional<size_t> parse_decimal(Str text) {
  DigitRun run = read_digits(text, 10, /*underscores=*/false);
  if (run.overflow || run.digits == 0 || run.end != text.size() ||
      run.value > std::numeric_limits<size_t>::max()) {
    return none;
  }
  return static_cast<size_t>(run.value);
}

}  // namespace platform
