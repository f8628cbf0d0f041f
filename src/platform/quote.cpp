#include "platform/quote.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "platform/lexer.h"

namespace platform {

namespace {

const Binding* find_binding(std::initializer_list<Binding> bindings,
                            std::string_view name) {
  for (const Binding& binding : bindings) {
    if (binding.name == name) return &binding;
  }
  return nullptr;
}

// Replaces each `$name` of `tmpl` (groups included) by its binding. The
// lexed template is consumed: its trees move into `out`, only the bound
// streams are copied.
Status substitute(TokenStream& tmpl, std::initializer_list<Binding> bindings,
                  TokenStream& out) {
  for (size_t i = 0; i < tmpl.size(); ++i) {
    TokenTree& tree = tmpl[i];
    if (tree.is_punct('$') && i + 1 < tmpl.size() && tmpl[i + 1].is_ident()) {
      const TokenTree& name = tmpl[i + 1];
      const Binding* binding = find_binding(bindings, name.text);
      if (binding == nullptr || name.raw) {
        return abort_error("quote: no binding for placeholder $" +
                           to_string(name));
      }
      append(out, binding->tokens);
      ++i;
      continue;
    }
    if (tree.is_group()) {
      TokenStream inner;
      inner.reserve(tree.stream.size());
      RETURN_IF_ERROR(substitute(tree.stream, bindings, inner));
      tree.stream = std::move(inner);
    }
    out.push_back(std::move(tree));
  }
  return ok_status();
}

// ---------------------------------------------------------------- direct path
//
// The library's templates are plain text: identifiers, punctuation, groups,
// whole decimal numbers and placeholders. Those are read in one pass into
// pieces and built straight into the output, each group's stream allocated
// once at its final size, with no intermediate trees. Anything else
// (strings, characters, lifetimes, comments, floats, other radixes, raw
// identifiers, non-ASCII text, a `$` before anything but a name, unbalanced
// delimiters) goes the general way: the full lexer, then substitution.

struct Piece {
  enum class Kind : uint8_t { Ident, Punct, Literal, Open, Close, Placeholder };
  Kind kind = Kind::Ident;
  Spacing spacing = Spacing::Alone;
  Delimiter delimiter = Delimiter::Parenthesis;
  std::string_view text;               // Ident, Punct, Literal, Placeholder
  const Binding* binding = nullptr;    // Placeholder
  size_t trees = 0;                    // Open: trees directly inside
};

// What each byte can start or continue, looked up rather than compared:
// scanning is most of the cost of a template.
enum CharClass : uint8_t {
  kOther = 0,
  kSpace = 1,
  kWordStart = 2,   // and continue
  kDigit = 4,       // continues a word
  kPunct = 8,       // the lexer's punctuation, without `'`
};

constexpr std::array<uint8_t, 256> make_classes() {
  std::array<uint8_t, 256> classes{};
  for (char c : std::string_view(" \t\n\r\f\v")) classes[static_cast<unsigned char>(c)] = kSpace;
  for (int c = 'a'; c <= 'z'; ++c) classes[c] = kWordStart;
  for (int c = 'A'; c <= 'Z'; ++c) classes[c] = kWordStart;
  classes['_'] = kWordStart;
  for (int c = '0'; c <= '9'; ++c) classes[c] = kDigit;
  for (char c : std::string_view("=<>!~+-*/%^&|@.,;:#$?")) classes[static_cast<unsigned char>(c)] = kPunct;
  return classes;
}

constexpr std::array<uint8_t, 256> kClasses = make_classes();

uint8_t class_of(char c) { return kClasses[static_cast<unsigned char>(c)]; }
bool is_ascii_ident_start(char c) { return class_of(c) == kWordStart; }
bool is_ascii_ident_continue(char c) { return (class_of(c) & (kWordStart | kDigit)) != 0; }
bool is_digit(char c) { return class_of(c) == kDigit; }
bool is_plain_punct(char c) { return class_of(c) == kPunct; }
bool is_space(char c) { return class_of(c) == kSpace; }

// The end of the word that starts at `begin`, or npos when what follows
// makes it something else: a prefixed or raw literal (`r"`, `b'`, `r#`),
// a raw identifier, or a word going on in non-ASCII.
size_t word_end(std::string_view text, size_t begin) {
  size_t i = begin;
  while (i < text.size() && is_ascii_ident_continue(text[i])) ++i;
  if (i == text.size()) return i;
  const char next = text[i];
  if (next == '"' || next == '\'' ||
      static_cast<unsigned char>(next) >= 0x80) {
    return std::string_view::npos;
  }
  if (next == '#') {
    std::string_view word = text.substr(begin, i - begin);
    if (word == "r" || word == "br" || word == "cr") return std::string_view::npos;
  }
  return i;
}

// Reads `text` into `pieces`; false when it needs the general path.
// `top` counts the top-level trees after substitution; `unknown` is the
// first placeholder without a binding.
bool scan(std::string_view text, std::initializer_list<Binding> bindings,
          std::vector<Piece>& pieces, size_t& top, std::string_view& unknown) {
  // The pieces of the groups open at this point, innermost last.
  size_t open[kMaxNesting];
  size_t depth = 0;
  auto count = [&](size_t trees) {
    if (depth == 0) {
      top += trees;
    } else {
      pieces[open[depth - 1]].trees += trees;
    }
  };
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    const char next = i + 1 < n ? text[i + 1] : '\0';
    if (is_space(c)) {
      ++i;
      continue;
    }
    Piece piece;
    if (is_ascii_ident_start(c)) {
      const size_t end = word_end(text, i);
      if (end == std::string_view::npos) return false;
      piece.kind = Piece::Kind::Ident;
      piece.text = text.substr(i, end - i);
      i = end;
      count(1);
    } else if (is_digit(c)) {
      if (c == '0' && (next == 'x' || next == 'o' || next == 'b')) return false;
      size_t end = i;
      while (end < n && (is_digit(text[end]) || text[end] == '_')) ++end;
      if (end < n && (text[end] == '.' || text[end] == 'e' || text[end] == 'E')) {
        return false;
      }
      end = word_end(text, end);  // the suffix, if any
      if (end == std::string_view::npos) return false;
      piece.kind = Piece::Kind::Literal;
      piece.text = text.substr(i, end - i);
      i = end;
      count(1);
    } else if (c == '(' || c == '[' || c == '{') {
      if (depth == kMaxNesting) return false;
      piece.kind = Piece::Kind::Open;
      piece.delimiter = c == '(' ? Delimiter::Parenthesis
                        : c == '[' ? Delimiter::Bracket
                                   : Delimiter::Brace;
      count(1);
      open[depth++] = pieces.size();
      ++i;
    } else if (c == ')' || c == ']' || c == '}') {
      const Delimiter delimiter = c == ')'   ? Delimiter::Parenthesis
                                  : c == ']' ? Delimiter::Bracket
                                             : Delimiter::Brace;
      if (depth == 0 || pieces[open[depth - 1]].delimiter != delimiter) return false;
      --depth;
      piece.kind = Piece::Kind::Close;
      ++i;
    } else if (c == '$') {
      if (!is_ascii_ident_start(next)) return false;
      const size_t end = word_end(text, i + 1);
      if (end == std::string_view::npos) return false;
      piece.kind = Piece::Kind::Placeholder;
      piece.text = text.substr(i + 1, end - (i + 1));
      piece.binding = find_binding(bindings, piece.text);
      if (piece.binding == nullptr) {
        if (unknown.empty()) unknown = piece.text;
      } else {
        count(piece.binding->tokens.size());
      }
      i = end;
    } else if (is_plain_punct(c)) {
      if (c == '/' && (next == '/' || next == '*')) return false;
      // As the lexer decides: joint when punctuation other than a quote or
      // the start of a comment follows at once.
      const char after = i + 2 < n ? text[i + 2] : '\0';
      const bool comment_follows = next == '/' && (after == '/' || after == '*');
      const bool joint = is_plain_punct(next) && !comment_follows;
      piece.kind = Piece::Kind::Punct;
      piece.spacing = joint ? Spacing::Joint : Spacing::Alone;
      piece.text = text.substr(i, 1);
      ++i;
      count(1);
    } else {
      return false;
    }
    pieces.push_back(piece);
  }
  return depth == 0;
}

// Builds the trees of `pieces` from `i` up to the close of the current
// group (or the end). Nesting is bounded by `scan`.
void build(const std::vector<Piece>& pieces, size_t& i, TokenStream& out) {
  while (i < pieces.size()) {
    const Piece& piece = pieces[i++];
    switch (piece.kind) {
      case Piece::Kind::Close:
        return;
      case Piece::Kind::Placeholder:
        out.insert(out.end(), piece.binding->tokens.begin(),
                   piece.binding->tokens.end());
        break;
      case Piece::Kind::Open: {
        TokenTree& group = out.emplace_back();
        group.kind = TokenKind::Group;
        group.delimiter = piece.delimiter;
        group.stream.reserve(piece.trees);
        build(pieces, i, group.stream);
        break;
      }
      case Piece::Kind::Ident:
      case Piece::Kind::Literal:
      case Piece::Kind::Punct: {
        TokenTree& tree = out.emplace_back();
        tree.kind = piece.kind == Piece::Kind::Ident     ? TokenKind::Ident
                    : piece.kind == Piece::Kind::Literal ? TokenKind::Literal
                                                         : TokenKind::Punct;
        tree.text.assign(piece.text);
        tree.spacing = piece.spacing;
        break;
      }
    }
  }
}

// Room for `more` trees at the end of `out`, growing geometrically so that
// a builder appending many templates does not reallocate every time.
void reserve_more(TokenStream& out, size_t more) {
  const size_t needed = out.size() + more;
  if (needed > out.capacity()) out.reserve(std::max(needed, 2 * out.capacity()));
}

// Appends the expansion of `tmpl` to `out`; on a fault `out` is unchanged.
Status quote_into(std::string_view tmpl, std::initializer_list<Binding> bindings,
                  TokenStream& out) {
  std::vector<Piece> pieces;
  pieces.reserve(tmpl.size() / 3 + 4);
  size_t top = 0;
  std::string_view unknown;
  if (scan(tmpl, bindings, pieces, top, unknown)) {
    if (!unknown.empty()) {
      return abort_error("quote: no binding for placeholder $" +
                         std::string(unknown));
    }
    reserve_more(out, top);
    size_t i = 0;
    build(pieces, i, out);
    return ok_status();
  }
  ASSIGN_OR_RETURN(TokenStream lexed, lex_call_site(tmpl));
  TokenStream expanded;
  expanded.reserve(lexed.size());
  RETURN_IF_ERROR(substitute(lexed, bindings, expanded));
  append(out, std::move(expanded));
  return ok_status();
}

}  // namespace

Result<TokenStream> quote(std::string_view tmpl,
                          std::initializer_list<Binding> bindings) {
  TokenStream out;
  RETURN_IF_ERROR(quote_into(tmpl, bindings, out));
  return out;
}

TokenStream usize_literal(uint64_t value) {
  return {make_literal(std::to_string(value) + "usize")};
}

TokenStream string_literal(std::string_view text) {
  return {make_literal("\"" + escape_debug(text) + "\"")};
}

TokenStream raw_string_literal(std::string_view text) {
  // One more `#` than the longest `"#…` run inside, so nothing in the
  // text can close the literal early.
  size_t hashes = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '"') continue;
    size_t run = 0;
    while (i + 1 + run < text.size() && text[i + 1 + run] == '#') ++run;
    if (run + 1 > hashes) hashes = run + 1;
  }
  const std::string fence(hashes, '#');
  return {make_literal("r" + fence + "\"" + std::string(text) + "\"" + fence)};
}

TokenStream ident_tokens(std::string_view name) { return {make_ident(name)}; }

Builder& Builder::ident(std::string_view name, Span span) {
  tokens_.push_back(make_ident(name, span));
  return *this;
}

Builder& Builder::punct(std::string_view op, Span span) {
  for (size_t i = 0; i < op.size(); ++i) {
    const Spacing spacing =
        i + 1 < op.size() ? Spacing::Joint : Spacing::Alone;
    tokens_.push_back(make_punct(op[i], spacing, span));
  }
  return *this;
}

Builder& Builder::literal(std::string_view text, Span span) {
  tokens_.push_back(make_literal(text, span));
  return *this;
}

Builder& Builder::usize(uint64_t value) {
  tokens_.push_back(make_literal(std::to_string(value) + "usize"));
  return *this;
}

Builder& Builder::string(std::string_view text) {
  tokens_.push_back(make_literal("\"" + escape_debug(text) + "\""));
  return *this;
}

Builder& Builder::group(Delimiter delimiter, TokenStream inner, Span span) {
  tokens_.push_back(make_group(delimiter, std::move(inner), span));
  return *this;
}

Builder& Builder::append(const TokenStream& tokens) {
  platform::append(tokens_, tokens);
  return *this;
}

Builder& Builder::append(TokenStream&& tokens) {
  platform::append(tokens_, std::move(tokens));
  return *this;
}

Builder& Builder::append(const TokenTree& tree) {
  tokens_.push_back(tree);
  return *this;
}

Builder& Builder::append(TokenTree&& tree) {
  tokens_.push_back(std::move(tree));
  return *this;
}

Builder& Builder::quote(std::string_view tmpl,
                        std::initializer_list<Binding> bindings) {
  Status status = quote_into(tmpl, bindings, tokens_);
  // The first fault is the one worth reporting; later pieces are skipped.
  if (!status.ok() && !error_) error_ = std::move(status).error();
  return *this;
}

Builder& Builder::join(const std::vector<TokenStream>& items,
                       std::string_view separator) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0 && !separator.empty()) punct(separator);
    platform::append(tokens_, items[i]);
  }
  return *this;
}

Builder& Builder::join(std::vector<TokenStream>&& items,
                       std::string_view separator) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0 && !separator.empty()) punct(separator);
    platform::append(tokens_, std::move(items[i]));
  }
  return *this;
}

Result<TokenStream> Builder::take() {
  if (error_) return *std::move(error_);
  return std::move(tokens_);
}

}  // namespace platform
