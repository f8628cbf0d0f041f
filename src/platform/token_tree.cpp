#include "platform/token_tree.h"

#include <cstddef>
#include <utility>

#include "platform/lexer.h"
#include "platform/lexical.h"
#include "platform/str.h"

namespace platform {

TokenTree::TokenTree() = default;
TokenTree::TokenTree(const TokenTree&) = default;
TokenTree& TokenTree::operator=(const TokenTree&) = default;
TokenTree::~TokenTree() = default;

namespace {

TokenTree leaf(TokenKind kind, Str text, Span span) {
  TokenTree tree;
  tree.kind = kind;
  tree.span = span;
  tree.text = String(text);
  return tree;
}

}  // namespace

TokenTree make_ident(Str name, Span span) {
  const bool raw = name.size() > 2 && name.substr(0, 2) == "r#";
  if (raw) name.remove_prefix(2);
  TokenTree tree = leaf(TokenKind::Ident, name, span);
  tree.raw = raw;
  return tree;
}

TokenTree make_punct(char c, Spacing spacing, Span span) {
  TokenTree tree = leaf(TokenKind::Punct, Str(&c, 1), span);
  tree.spacing = spacing;
  return tree;
}

TokenTree make_literal(Str text, Span span) {
  return leaf(TokenKind::Literal, text, span);
}

TokenTree make_group(Delimiter delimiter, TokenStream stream, Span span) {
  TokenTree tree;
  tree.kind = TokenKind::Group;
  tree.span = span;
  tree.delimiter = delimiter;
  tree.stream = std::move(stream);
  return tree;
}

TokenStream stream_of(TokenTree tree) {
  TokenStream stream;
  stream.push_back(std::move(tree));
  return stream;
}

void append(TokenStream& out, TokenSlice more) {
  out.append(more.begin(), more.end());
}

void append(TokenStream& out, TokenStream&& more) {
  if (out.empty()) {
    out = std::move(more);
    return;
  }
  out.reserve_more(more.size());
  for (TokenTree& tree : more) out.push_back(std::move(tree));
  more.clear();
}

char open_char(Delimiter delimiter) {
  if (delimiter == Delimiter::Brace) return '{';
  return delimiter == Delimiter::Bracket ? '[' : '(';
}

char close_char(Delimiter delimiter) {
  if (delimiter == Delimiter::Brace) return '}';
  return delimiter == Delimiter::Bracket ? ']' : ')';
}

bool has_text(TokenSlice stream) {
  for (const TokenTree& tree : stream) {
    if (tree.is_text() || (tree.is_group() && has_text(tree.stream))) return true;
  }
  return false;
}

TokenStream materialize(TokenStream&& stream) {
  if (!has_text(stream)) return std::move(stream);
  TokenStream out;
  out.reserve(stream.size());
  for (TokenTree& tree : stream) {
    if (tree.is_group()) {
      tree.stream = materialize(std::move(tree.stream));
    } else if (tree.is_text()) {
      // Templates only make text trees of text that lexes back to the
      // trees it stands for, so this does not fail; if it ever did, the
      // tree would stay as it is rather than vanish.
      Result<TokenStream> lexed = lex_call_site(tree.text);
      if (lexed.ok()) {
        append(out, std::move(lexed).value());
        continue;
      }
    }
    out.push_back(std::move(tree));
  }
  return out;
}

TokenStream materialize(const TokenStream& stream) {
  if (!has_text(stream)) return stream;
  return materialize(TokenStream(stream));
}

Span first_span(TokenSlice stream) {
  return stream.empty() ? call_site : stream.front().span;
}

Span last_span(TokenSlice stream) {
  return stream.empty() ? call_site : stream.back().span;
}

String escape_debug(Str text, bool escape_single_quote) {
  static constexpr char kHex[] = "0123456789abcdef";
  String out;
  out.reserve(text.size());
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      case '\'':
        out += escape_single_quote ? "\\'" : "'";
        break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          out += "\\u{";
          if (byte >= 0x10) out.push_back(kHex[byte >> 4]);
          out.push_back(kHex[byte & 0xf]);
          out += "}";
        } else {
          // Non-ASCII bytes pass through: rustc leaves printable Unicode
          // unescaped, and that is all that doc text carries in practice.
          out.push_back(c);
        }
    }
  }
  return out;
}

// ---------------------------------------------------------------- printer
//
// The printer works on "units": a word (identifier or literal), a lifetime
// (`'` and its identifier), a group, or an operator run (punctuation whose
// characters are joint up to the last). Spacing is decided between units,
// never inside one, so a joint run prints as one operator and an alone
// punctuation followed by another is always separated: re-lexing the text
// gives back the same spacing, which keeps print -> lex -> print fixed.

namespace {

enum class UnitKind : uint8_t { Word, Lifetime, Group, Op };

// How an operator piece wants to be surrounded.
enum class OpClass : uint8_t {
  Tight,   // `::`, `.`, `..=`, `<`, `>`, `!`, `#`, prefix `&` `*` `-`
  Sep,     // `,`, `;`, `:`: a space after only
  Binary,  // `=`, `->`, `+`, infix `&` `-` ...: a space on both sides
};

struct Unit {
  UnitKind kind = UnitKind::Word;
  const TokenTree* tree = nullptr;  // Word, Lifetime (the ident), Group
  String op;                        // Op: the characters of the run
  String first_piece;               // Op
  String last_piece;                // Op
  OpClass first_class = OpClass::Tight;
  OpClass last_class = OpClass::Tight;
};

// Invisible groups print their contents only, so they are spliced in
// before units are formed; spacing then ignores where they were.
void flatten(TokenSlice stream, Vec<const TokenTree*>& out) {
  for (const TokenTree& tree : stream) {
    if (tree.is_group() && tree.delimiter == Delimiter::None) {
      flatten(tree.stream, out);
    } else {
      out.push_back(&tree);
    }
  }
}

// After a word that never stands as an operand (`return`, `for`, `mut`),
// `-`, `&` and `*` are prefix operators.
bool is_operand_word(Str word) {
  const Keyword* keyword = find_keyword(word);
  return keyword == nullptr || keyword->operand;
}

bool is_operand(const Unit& unit) {
  switch (unit.kind) {
    case UnitKind::Group:
      return true;
    case UnitKind::Lifetime:
      return false;
    case UnitKind::Word:
      return unit.tree->is_literal() || unit.tree->raw ||
             is_operand_word(unit.tree->text);
    case UnitKind::Op:
      return false;
  }
  return false;
}

// Longest operators first, so a run splits the way the parser reads it.
constexpr Str kMultiCharOps[] = {
    "<<=", ">>=", "...", "..=", "::", "->", "=>", "==", "!=", "<=", ">=",
    "+=",  "-=",  "*=",  "/=",  "%=", "^=", "&=", "|=", "..", "&&", "||",
};

Vec<String> split_pieces(Str op) {
  Vec<String> pieces;
  size_t i = 0;
  while (i < op.size()) {
    size_t len = 1;
    for (Str m : kMultiCharOps) {
      if (op.substr(i, m.size()) == m) {
        len = m.size();
        break;
      }
    }
    pieces.emplace_back(op.substr(i, len));
    i += len;
  }
  return pieces;
}

OpClass classify(Str piece, bool operand_before) {
  if (piece == "," || piece == ";" || piece == ":") return OpClass::Sep;
  if (piece == "-" || piece == "&" || piece == "*" || piece == "&&") {
    return operand_before ? OpClass::Binary : OpClass::Tight;
  }
  static constexpr Str kTight[] = {
      "::", ".", "..", "..=", "...", "<", ">", "!", "?", "#", "$", "@", "~",
      "'",
  };
  for (Str t : kTight) {
    if (t == piece) return OpClass::Tight;
  }
  return OpClass::Binary;
}

bool is_lifetime_tick(const Vec<const TokenTree*>& flat, size_t i) {
  return flat[i]->is_punct('\'') && i + 1 < flat.size() &&
         flat[i + 1]->is_ident();
}

Vec<Unit> make_units(const Vec<const TokenTree*>& flat) {
  Vec<Unit> units;
  size_t i = 0;
  while (i < flat.size()) {
    const TokenTree* tree = flat[i];
    Unit unit;
    if (tree->is_ident() || tree->is_literal()) {
      unit.kind = UnitKind::Word;
      unit.tree = tree;
      ++i;
    } else if (tree->is_group()) {
      unit.kind = UnitKind::Group;
      unit.tree = tree;
      ++i;
    } else if (is_lifetime_tick(flat, i)) {
      unit.kind = UnitKind::Lifetime;
      unit.tree = flat[i + 1];
      i += 2;
    } else {
      unit.kind = UnitKind::Op;
      while (true) {
        const TokenTree* p = flat[i];
        unit.op += p->text;
        ++i;
        bool continues = p->spacing == Spacing::Joint && i < flat.size() &&
                         flat[i]->is_punct() && !is_lifetime_tick(flat, i);
        if (!continues) break;
      }
      Vec<String> pieces = split_pieces(unit.op);
      bool operand_before = !units.empty() && is_operand(units.back());
      unit.first_piece = pieces.front();
      unit.first_class = classify(pieces.front(), operand_before);
      unit.last_piece = pieces.back();
      unit.last_class = pieces.size() == 1
                            ? unit.first_class
                            : classify(pieces.back(), false);
    }
    units.push_back(std::move(unit));
  }
  return units;
}

bool is_word_like(const Unit& unit) {
  return unit.kind == UnitKind::Word || unit.kind == UnitKind::Lifetime;
}

// A decimal integer written without suffix, which a following `.` would
// turn into a float.
bool is_plain_decimal(const Unit& unit) {
  if (unit.kind != UnitKind::Word || !unit.tree->is_literal()) return false;
  const String& text = unit.tree->text;
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  for (char c : text) {
    if ((c < '0' || c > '9') && c != '_') return false;
  }
  return true;
}

// `after` is the unit that follows `b`, if any.
bool space_between(const Unit& a, const Unit& b, const Unit* after) {
  // `1.x` and `1..2` lex back as written, `1.` before anything else as a
  // float.
  if (is_plain_decimal(a) && b.kind == UnitKind::Op && b.op[0] == '.' &&
      !b.op.starts_with("..")) {
    const bool ident_follows = b.op == "." && after != nullptr &&
                               after->kind == UnitKind::Word &&
                               after->tree->is_ident();
    if (!ident_follows) return true;
  }
  // An alone punctuation directly before another would re-lex as joint,
  // except `#!`, which prints the same either way: rustc gives the inner
  // attribute of a doc comment as two alone characters.
  if (a.kind == UnitKind::Op && b.kind == UnitKind::Op) {
    return !(a.op == "#" && b.first_piece == "!");
  }
  // `0.` followed by anything would re-lex differently (`0..`, `0.x`).
  if (a.kind == UnitKind::Word && a.tree->is_literal() &&
      !a.tree->text.empty() && a.tree->text.back() == '.') {
    return true;
  }
  if (a.kind == UnitKind::Op) {
    if (a.last_class != OpClass::Tight) return true;
    // `impl<T> Foo`, `Option<u8> as u8`.
    return a.last_piece == ">" && is_word_like(b);
  }
  if (b.kind == UnitKind::Op) {
    if (b.first_class == OpClass::Sep) return false;
    if (b.first_class == OpClass::Binary) return true;
    const String& p = b.first_piece;
    if (p == "#") return is_word_like(a) || a.kind == UnitKind::Group;
    bool prefix = p == "&" || p == "*" || p == "&&" || p == "-" || p == "!";
    // Here a prefix operator follows no operand: `for &T`, `return -1`.
    return prefix && is_word_like(a) && !(p == "!" && is_operand(a));
  }
  if (is_word_like(b)) return is_word_like(a) || a.kind == UnitKind::Group;
  return false;
}

void print_stream(TokenSlice stream, String& out);

void print_unit(const Unit& unit, String& out) {
  switch (unit.kind) {
    case UnitKind::Word:
      if (unit.tree->raw) out += "r#";
      out += unit.tree->text;
      return;
    case UnitKind::Lifetime:
      out += '\'';
      if (unit.tree->raw) out += "r#";
      out += unit.tree->text;
      return;
    case UnitKind::Op:
      out += unit.op;
      return;
    case UnitKind::Group: {
      out += open_char(unit.tree->delimiter);
      print_stream(unit.tree->stream, out);
      out += close_char(unit.tree->delimiter);
      return;
    }
  }
}

void print_flat(const Vec<const TokenTree*>& flat, String& out) {
  Vec<Unit> units = make_units(flat);
  for (size_t i = 0; i < units.size(); ++i) {
    const Unit* after = i + 1 < units.size() ? &units[i + 1] : nullptr;
    if (i > 0 && space_between(units[i - 1], units[i], after)) out += ' ';
    print_unit(units[i], out);
  }
}

void print_stream(TokenSlice stream, String& out) {
  Vec<const TokenTree*> flat;
  flatten(stream, flat);
  print_flat(flat, out);
}

// A lone identifier, literal or punctuation prints as its text, as the
// unit printer would; names and types are printed for comparisons often
// enough to skip building units for them.
bool print_single(const TokenTree& tree, String& out) {
  if (tree.is_group()) return false;
  if (tree.is_ident() && tree.raw) out += "r#";
  out += tree.text;
  return true;
}

}  // namespace

String to_string(const TokenTree& tree) {
  if (has_text(TokenSlice(&tree, 1))) return to_string(materialize(stream_of(tree)));
  String out;
  if (print_single(tree, out)) return out;
  if (tree.is_group() && tree.delimiter == Delimiter::None) {
    print_stream(tree.stream, out);
  } else {
    print_flat({&tree}, out);
  }
  return out;
}

String to_string(TokenSlice stream) {
  if (has_text(stream)) {
    return to_string(materialize(TokenStream(stream.begin(), stream.end())));
  }
  String out;
  if (stream.size() == 1 && print_single(stream.front(), out)) return out;
  print_stream(stream, out);
  return out;
}

}  // namespace platform
