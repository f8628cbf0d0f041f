#include "platform/quote.h"

#include <algorithm>
#include <cassert>
#include <string>
#include <utility>

#include "platform/lexer.h"
#include "platform/lexical.h"
#include "platform/wire.h"

namespace platform {

namespace {

using Piece = Template::Piece;

// The binding named `name`, looked for from `guess` on and then from the
// start: callers mostly list bindings in the order their holes come, so
// the one after the binding found last is usually the one.
const Binding* find_binding(std::initializer_list<Binding> bindings, size_t guess,
                            std::string_view name) {
  const Binding* const all = bindings.begin();
  for (size_t k = guess; k < bindings.size(); ++k) {
    if (all[k].name == name) return &all[k];
  }
  for (size_t k = 0; k < guess && k < bindings.size(); ++k) {
    if (all[k].name == name) return &all[k];
  }
  return nullptr;
}

Error no_binding(std::string_view name) {
  return abort_error("quote: no binding for placeholder $" + std::string(name));
}

// Words of a plain template are ASCII; anything else is read by the lexer.
bool is_word_start(char c) { return char_class(c) == kCharWordStart; }
bool is_word_continue(char c) {
  return (char_class(c) & (kCharWordStart | kCharDigit)) != 0;
}
// Punctuation without `'`, which starts a lifetime or a character.
bool is_plain_punct(char c) { return is_punct_char(c) && c != '\''; }

// The end of the word that starts at `begin`, or npos when what follows
// makes it something else: a prefixed or raw literal (`r"`, `b'`, `r#`),
// a raw identifier, or a word going on in non-ASCII.
size_t word_end(std::string_view text, size_t begin) {
  size_t i = begin;
  while (i < text.size() && is_word_continue(text[i])) ++i;
  if (i == text.size()) return i;
  const char next = text[i];
  if (next == '"' || next == '\'' || char_class(next) == kCharNonAscii) {
    return std::string_view::npos;
  }
  if (next == '#') {
    std::string_view word = text.substr(begin, i - begin);
    if (word == "r" || word == "br" || word == "cr") return std::string_view::npos;
  }
  return i;
}

// Room for `more` trees at the end of `out`, growing geometrically so that
// a writer appending many templates does not reallocate every time.
void reserve_more(TokenStream& out, size_t more) {
  const size_t needed = out.size() + more;
  if (needed > out.capacity()) out.reserve(std::max(needed, 2 * out.capacity()));
}

}  // namespace

// ---------------------------------------------------------------- reading

Template::Template(std::string_view text) : Template(text, /*borrow=*/false) {
  if (!fault_) prepare_runs(0, pieces_.size(), top_trees_);
}

Template::Template(std::string_view text, bool borrow) {
  pieces_.reserve(text.size() / 3 + 4);
  if (read_plain(text)) {
    if (borrow) {
      spellings_ = text;
    } else {
      owned_.assign(text);
      spellings_ = owned_;
    }
  } else {
    pieces_.clear();
    Result<TokenStream> lexed = lex_call_site(text);
    Status read = lexed.ok() ? read_lexed(*lexed) : Status(lexed.error());
    if (!read.ok()) {
      fault_ = std::move(read).error();
      pieces_.clear();
      return;
    }
    spellings_ = owned_;
  }
  finish();
}

void Template::add(Piece piece, std::string_view spelling) {
  piece.text_begin = static_cast<uint32_t>(owned_.size());
  piece.text_size = static_cast<uint32_t>(spelling.size());
  owned_.append(spelling);
  pieces_.push_back(piece);
}

void Template::add_plain(Piece piece, size_t begin, size_t end) {
  piece.text_begin = static_cast<uint32_t>(begin);
  piece.text_size = static_cast<uint32_t>(end - begin);
  pieces_.push_back(piece);
}

// The library's templates are plain text: identifiers, punctuation, groups,
// whole decimal numbers and holes, read here in one pass. Anything else
// (strings, characters, lifetimes, comments, floats, other radixes, raw
// identifiers, non-ASCII text, a `$` before anything but a name, unbalanced
// delimiters) returns false for the lexer to read.
bool Template::read_plain(std::string_view text) {
  // The delimiters open at this point, innermost last.
  char open[kMaxNesting];
  size_t depth = 0;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    const char next = i + 1 < n ? text[i + 1] : '\0';
    if (is_space_char(c)) {
      ++i;
      continue;
    }
    Piece piece;
    if (is_word_start(c)) {
      const size_t end = word_end(text, i);
      if (end == std::string_view::npos) return false;
      piece.kind = Piece::Kind::Ident;
      add_plain(piece, i, end);
      i = end;
    } else if (is_digit_char(c)) {
      if (c == '0' && (next == 'x' || next == 'o' || next == 'b')) return false;
      size_t end = i;
      while (end < n && (is_digit_char(text[end]) || text[end] == '_')) ++end;
      if (end < n && (text[end] == '.' || text[end] == 'e' || text[end] == 'E')) {
        return false;
      }
      end = word_end(text, end);  // the suffix, if any
      if (end == std::string_view::npos) return false;
      piece.kind = Piece::Kind::Literal;
      add_plain(piece, i, end);
      i = end;
    } else if (c == '(' || c == '[' || c == '{') {
      if (depth == kMaxNesting) return false;
      piece.kind = Piece::Kind::Open;
      piece.delimiter = delimiter_of(c);
      add_plain(piece, i, i);
      open[depth++] = c;
      ++i;
    } else if (c == ')' || c == ']' || c == '}') {
      if (depth == 0 || delimiter_of(open[depth - 1]) != delimiter_of(c)) return false;
      --depth;
      piece.kind = Piece::Kind::Close;
      add_plain(piece, i, i);
      ++i;
    } else if (c == '$') {
      if (!is_word_start(next)) return false;
      const size_t end = word_end(text, i + 1);
      if (end == std::string_view::npos) return false;
      piece.kind = Piece::Kind::Hole;
      add_plain(piece, i + 1, end);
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
      add_plain(piece, i, i + 1);
      ++i;
    } else {
      return false;
    }
  }
  return depth == 0;
}

// The lexer's trees as pieces; a `$` before an identifier is a hole.
// Nesting is bounded by the lexer.
Status Template::read_lexed(const TokenStream& lexed) {
  for (size_t i = 0; i < lexed.size(); ++i) {
    const TokenTree& tree = lexed[i];
    Piece piece;
    if (tree.is_punct('$') && i + 1 < lexed.size() && lexed[i + 1].is_ident()) {
      const TokenTree& name = lexed[++i];
      if (name.raw) return no_binding(to_string(name));
      piece.kind = Piece::Kind::Hole;
      add(piece, name.text);
      continue;
    }
    switch (tree.kind) {
      case TokenKind::Ident:
        piece.kind = Piece::Kind::Ident;
        piece.raw = tree.raw;
        add(piece, tree.text);
        break;
      case TokenKind::Punct:
        piece.kind = Piece::Kind::Punct;
        piece.spacing = tree.spacing;
        add(piece, tree.text);
        break;
      case TokenKind::Literal:
        piece.kind = Piece::Kind::Literal;
        add(piece, tree.text);
        break;
      case TokenKind::Text:
        return abort_error("quote: the lexer gave a text tree");
      case TokenKind::Group:
        piece.kind = Piece::Kind::Open;
        piece.delimiter = tree.delimiter;
        add(piece, {});
        RETURN_IF_ERROR(read_lexed(tree.stream));
        piece.kind = Piece::Kind::Close;
        add(piece, {});
        break;
    }
  }
  return ok_status();
}

void Template::finish() {
  // The groups open at this point, innermost last, as piece indices.
  uint32_t open[kMaxNesting];
  size_t depth = 0;
  for (size_t i = 0; i < pieces_.size(); ++i) {
    Piece& piece = pieces_[i];
    uint32_t& trees = depth == 0 ? top_trees_ : pieces_[open[depth - 1]].trees;
    uint32_t& holes = depth == 0 ? top_holes_ : pieces_[open[depth - 1]].holes;
    switch (piece.kind) {
      case Piece::Kind::Close:
        pieces_[open[--depth]].close = static_cast<uint32_t>(i);
        break;
      case Piece::Kind::Open:
        ++trees;
        open[depth++] = static_cast<uint32_t>(i);
        break;
      case Piece::Kind::Hole:
        ++holes;
        piece.index = static_cast<uint32_t>(holes_.size());
        holes_.push_back(static_cast<uint32_t>(i));
        // The hole ends the operator before it: `::$ty` is a joint `:`
        // then an alone one, whatever the bound stream starts with.
        if (i > 0 && pieces_[i - 1].kind == Piece::Kind::Punct) {
          pieces_[i - 1].spacing = Spacing::Alone;
        }
        break;
      default:
        ++trees;
        break;
    }
  }
  for (uint32_t at : holes_) {
    const std::string_view name = text_of(pieces_[at]);
    pieces_[at].sole = std::count_if(holes_.begin(), holes_.end(), [&](uint32_t other) {
                         return text_of(pieces_[other]) == name;
                       }) == 1;
  }
}

// ---------------------------------------------------------------- prepared text

void Template::prepare_runs(size_t begin, size_t end, uint32_t& trees) {
  size_t run = begin;        // where the current stretch starts
  uint32_t elements = 0;     // its trees at this level
  size_t i = begin;
  while (i < end) {
    Piece& piece = pieces_[i];  // a group's counts change below
    const bool group = piece.kind == Piece::Kind::Open;
    const size_t next = group ? piece.close + 1 : i + 1;
    const bool hole_free =
        piece.kind != Piece::Kind::Hole &&
        (!group || std::none_of(pieces_.begin() + static_cast<std::ptrdiff_t>(i),
                                pieces_.begin() + static_cast<std::ptrdiff_t>(next),
                                [](const Piece& p) { return p.kind == Piece::Kind::Hole; }));
    if (hole_free) {
      ++elements;
    } else {
      prepare_run(run, i, elements, trees);
      if (group) prepare_runs(i + 1, piece.close, piece.trees);
      run = next;
      elements = 0;
    }
    i = next;
  }
  prepare_run(run, end, elements, trees);
}

void Template::prepare_run(size_t begin, size_t end, uint32_t elements, uint32_t& trees) {
  if (elements == 0) return;
  if (elements == 1 && pieces_[begin].kind != Piece::Kind::Open) return;
  TokenStream built;
  size_t i = begin;
  build(i, end, nullptr, built);
  // A stretch ends at a hole, a group that holds one, a closing delimiter
  // or the end of the template, each of which ends an operator: nothing
  // joint is left for the tree after the text to join with.
  assert(!(built.back().is_punct() && built.back().spacing == Spacing::Joint));
  std::optional<std::string> text = wire::call_site_text(built);
  if (!text) return;
  // Kept only if it lexes back to exactly these trees.
  Result<TokenStream> lexed = lex_call_site(*text);
  if (!lexed.ok() || wire::encode_stream(*lexed) != wire::encode_stream(built)) return;
  Piece& first = pieces_[begin];
  first.run_end = static_cast<uint32_t>(end);
  first.run_begin = static_cast<uint32_t>(prepared_.size());
  first.run_size = static_cast<uint32_t>(text->size());
  prepared_ += *text;
  trees -= elements - 1;
}

// ---------------------------------------------------------------- expansion

// The trees the pieces directly inside [begin, end) expand to.
size_t Template::trees_in(size_t begin, size_t end, uint32_t trees, uint32_t holes,
                          const Binding* const* bound) const {
  size_t total = trees;
  for (size_t i = begin; holes > 0 && i < end; ++i) {
    const Piece& piece = pieces_[i];
    if (piece.kind == Piece::Kind::Open) {
      i = piece.close;
    } else if (piece.kind == Piece::Kind::Hole) {
      total += bound[piece.index]->tokens.size();
      --holes;
    }
  }
  return total;
}

// Builds the trees of the pieces from `i` up to `end`, each group's stream
// allocated once at its final size.
void Template::build(size_t& i, size_t end, const Binding* const* bound,
                     TokenStream& out) const {
  while (i < end) {
    const Piece& piece = pieces_[i];
    if (piece.run_end != 0) {
      TokenTree& text = out.emplace_back();
      text.kind = TokenKind::Text;
      // Appended to the new tree's empty string: cheaper than an assign,
      // which first checks whether the text overlaps its own.
      text.text.append(prepared_.data() + piece.run_begin, piece.run_size);
      i = piece.run_end;
      continue;
    }
    ++i;
    switch (piece.kind) {
      case Piece::Kind::Close:
        break;
      case Piece::Kind::Hole: {
        const Binding& binding = *bound[piece.index];
        // One tree at a time into the room reserved for them: most bound
        // streams are a tree or two, for which a range insert's own work
        // costs more than the trees.
        if (piece.sole && binding.movable != nullptr) {
          for (TokenTree& tree : *binding.movable) out.push_back(std::move(tree));
        } else {
          for (const TokenTree& tree : binding.tokens) out.push_back(tree);
        }
        break;
      }
      case Piece::Kind::Open: {
        TokenTree& group = out.emplace_back();
        group.kind = TokenKind::Group;
        group.delimiter = piece.delimiter;
        group.stream.reserve(trees_in(i, piece.close, piece.trees, piece.holes, bound));
        build(i, piece.close, bound, group.stream);
        break;
      }
      case Piece::Kind::Ident:
      case Piece::Kind::Literal:
      case Piece::Kind::Punct: {
        TokenTree& tree = out.emplace_back();
        tree.kind = piece.kind == Piece::Kind::Ident     ? TokenKind::Ident
                    : piece.kind == Piece::Kind::Literal ? TokenKind::Literal
                                                         : TokenKind::Punct;
        tree.text.append(text_of(piece));
        tree.raw = piece.raw;
        tree.spacing = piece.spacing;
        break;
      }
    }
  }
}

Status Template::expand_into(std::initializer_list<Binding> bindings,
                             TokenStream& out) const {
  if (fault_) return *fault_;
  // The binding of each hole, found before anything is appended.
  constexpr size_t kInline = 16;
  const Binding* inline_bound[kInline];
  std::vector<const Binding*> heap_bound;
  const Binding** bound = inline_bound;
  if (holes_.size() > kInline) {
    heap_bound.resize(holes_.size());
    bound = heap_bound.data();
  }
  size_t guess = 0;
  for (size_t h = 0; h < holes_.size(); ++h) {
    const std::string_view name = text_of(pieces_[holes_[h]]);
    const Binding* binding = find_binding(bindings, guess, name);
    if (binding == nullptr) return no_binding(name);
    bound[h] = binding;
    guess = static_cast<size_t>(binding - bindings.begin()) + 1;
  }
  reserve_more(out, trees_in(0, pieces_.size(), top_trees_, top_holes_, bound));
  size_t i = 0;
  build(i, pieces_.size(), bound, out);
  return ok_status();
}

Result<TokenStream> quote(const Template& tmpl,
                          std::initializer_list<Binding> bindings) {
  TokenStream out;
  RETURN_IF_ERROR(tmpl.expand_into(bindings, out));
  return out;
}

Status quote_text_into(std::string_view text, std::initializer_list<Binding> bindings,
                       TokenStream& out) {
  return Template(text, /*borrow=*/true).expand_into(bindings, out);
}

Result<TokenStream> quote(std::string_view tmpl,
                          std::initializer_list<Binding> bindings) {
  TokenStream out;
  RETURN_IF_ERROR(quote_text_into(tmpl, bindings, out));
  return out;
}

TokenStream usize_literal(uint64_t value) {
  return stream_of(make_literal(std::to_string(value) + "usize"));
}

TokenStream string_literal(std::string_view text) {
  return stream_of(make_literal("\"" + escape_debug(text) + "\""));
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
  return stream_of(make_literal("r" + fence + "\"" + std::string(text) + "\"" + fence));
}

TokenStream ident_tokens(std::string_view name) { return stream_of(make_ident(name)); }

TokenWriter& TokenWriter::ident(std::string_view name, Span span) {
  tokens_.push_back(make_ident(name, span));
  return *this;
}

TokenWriter& TokenWriter::punct(std::string_view op, Span span) {
  for (size_t i = 0; i < op.size(); ++i) {
    const Spacing spacing =
        i + 1 < op.size() ? Spacing::Joint : Spacing::Alone;
    tokens_.push_back(make_punct(op[i], spacing, span));
  }
  return *this;
}

TokenWriter& TokenWriter::literal(std::string_view text, Span span) {
  tokens_.push_back(make_literal(text, span));
  return *this;
}

TokenWriter& TokenWriter::usize(uint64_t value) {
  return append(usize_literal(value));
}

TokenWriter& TokenWriter::string(std::string_view text) {
  return append(string_literal(text));
}

TokenWriter& TokenWriter::group(Delimiter delimiter, TokenStream inner, Span span) {
  tokens_.push_back(make_group(delimiter, std::move(inner), span));
  return *this;
}

TokenWriter& TokenWriter::append(const TokenStream& tokens) {
  platform::append(tokens_, tokens);
  return *this;
}

TokenWriter& TokenWriter::append(TokenStream&& tokens) {
  platform::append(tokens_, std::move(tokens));
  return *this;
}

TokenWriter& TokenWriter::append(const TokenTree& tree) {
  tokens_.push_back(tree);
  return *this;
}

TokenWriter& TokenWriter::append(TokenTree&& tree) {
  tokens_.push_back(std::move(tree));
  return *this;
}

TokenWriter& TokenWriter::quote(const Template& tmpl,
                                std::initializer_list<Binding> bindings) {
  keep_first_fault(tmpl.expand_into(bindings, tokens_));
  return *this;
}

TokenWriter& TokenWriter::quote(std::string_view tmpl,
                                std::initializer_list<Binding> bindings) {
  keep_first_fault(quote_text_into(tmpl, bindings, tokens_));
  return *this;
}

// The first fault is the one worth reporting: `take` returns it, and what
// is appended after it no longer matters.
void TokenWriter::keep_first_fault(Status status) {
  if (!status.ok() && !error_) error_ = std::move(status).error();
}

TokenWriter& TokenWriter::join(const std::vector<TokenStream>& items,
                       std::string_view separator) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0 && !separator.empty()) punct(separator);
    platform::append(tokens_, items[i]);
  }
  return *this;
}

TokenWriter& TokenWriter::join(std::vector<TokenStream>&& items,
                       std::string_view separator) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0 && !separator.empty()) punct(separator);
    platform::append(tokens_, std::move(items[i]));
  }
  return *this;
}

Result<TokenStream> TokenWriter::take() {
  if (error_) return *std::move(error_);
  return std::move(tokens_);
}

}  // namespace platform
