#include "platform/quote.h"

#include <cassert>
#include <cstring>
#include <utility>

#include "platform/int128.h"
#include "platform/lexer.h"
#include "platform/lexical.h"
#include "platform/str.h"
#include "platform/wire.h"

namespace platform {

namespace {

using Piece = Template::Piece;

// Names are a few characters: compared in place, without a call.
bool same_name(Str a, Str b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The binding named `name`, looked for from `guess` on and then from the
// start: callers mostly list bindings in the order their holes come, so
// the one after the binding found last is usually the one.
const Binding* find_binding(std::initializer_list<Binding> bindings, size_t guess,
                            Str name) {
  const Binding* const all = bindings.begin();
  for (size_t k = guess; k < bindings.size(); ++k) {
    if (same_name(all[k].name, name)) return &all[k];
  }
  for (size_t k = 0; k < guess && k < bindings.size(); ++k) {
    if (same_name(all[k].name, name)) return &all[k];
  }
  return nullptr;
}

Error no_binding(Str name, bool text_hole = false) {
  return abort_error("quote: no binding for placeholder " +
                     (text_hole ? "`" + String(name) + "`" : "$" + String(name)));
}

Error misbound(Str name, bool text_hole, bool text_value) {
  if (!text_hole) return abort_error("quote: placeholder $" + String(name) + " bound to text");
  return abort_error("quote: text hole `" + String(name) +
                     (text_value ? "` bound to no text" : "` bound to tokens"));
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
size_t word_end(Str text, size_t begin) {
  size_t i = begin;
  while (i < text.size() && is_word_continue(text[i])) ++i;
  if (i == text.size()) return i;
  const char next = text[i];
  if (next == '"' || next == '\'' || char_class(next) == kCharNonAscii) {
    return Str::npos;
  }
  if (next == '#') {
    Str word = text.substr(begin, i - begin);
    if (word == "r" || word == "br" || word == "cr") return Str::npos;
  }
  return i;
}

// Whether `text` lexes to exactly `trees`: only then may it stand for them.
bool lexes_back(const String& text, const TokenStream& trees) {
  Result<TokenStream> lexed = lex_call_site(text);
  return lexed.ok() && wire::encode_stream(*lexed) == wire::encode_stream(trees);
}

// Whether any of the pieces from `first` up to `last` is of `kind`.
bool any_piece(const Piece* first, const Piece* last, Piece::Kind kind) {
  for (; first != last; ++first) {
    if (first->kind == kind) return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------- reading

Template::Template(Str text) : Template(text, /*borrow=*/false) {
  if (!fault_) prepare_runs(0, pieces_.size(), top_trees_);
}

Template::Template(Str text, bool borrow) {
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
  // A template read for one call prepares only what it must: the text
  // its text holes go into.
  if (borrow && !fault_ &&
      any_piece(pieces_.begin(), pieces_.end(), Piece::Kind::TextHole)) {
    prepare_runs(0, pieces_.size(), top_trees_);
  }
}

void Template::add(Piece piece, Str spelling) {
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
// whole decimal numbers (or one with nothing after its point), holes and
// text holes, read here in one pass. Anything else
// (strings, characters, lifetimes, comments, floats, other radixes, raw
// identifiers, non-ASCII text, a `$` before anything but a name, unbalanced
// delimiters) returns false for the lexer to read.
bool Template::read_plain(Str text) {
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
      if (end == Str::npos) return false;
      piece.kind = Piece::Kind::Ident;
      add_plain(piece, i, end);
      i = end;
    } else if (is_digit_char(c)) {
      if (c == '0' && (next == 'x' || next == 'o' || next == 'b')) return false;
      size_t end = i;
      while (end < n && (is_digit_char(text[end]) || text[end] == '_')) ++end;
      if (end < n && text[end] == '.' && (end + 1 == n || is_space_char(text[end + 1]))) {
        // A float with nothing after its point: `self.0. with_x`.
        ++end;
      } else if (end < n && (text[end] == '.' || text[end] == 'e' || text[end] == 'E')) {
        return false;
      } else {
        end = word_end(text, end);  // the suffix, if any
        if (end == Str::npos) return false;
      }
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
      if (end == Str::npos) return false;
      piece.kind = Piece::Kind::Hole;
      add_plain(piece, i + 1, end);
      i = end;
    } else if (c == '`') {
      if (!is_word_start(next)) return false;
      const size_t end = word_end(text, i + 1);
      if (end == Str::npos || end == n || text[end] != '`') return false;
      piece.kind = Piece::Kind::TextHole;
      add_plain(piece, i + 1, end);
      i = end + 1;
    } else if (is_plain_punct(c)) {
      if (c == '/' && (next == '/' || next == '*')) return false;
      // As the lexer decides.
      const char after = i + 2 < n ? text[i + 2] : '\0';
      const bool joint = punct_joins(next, after);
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
      case Piece::Kind::TextHole:
        // A text hole is a tree of the stretch it is prepared in.
        ++(piece.kind == Piece::Kind::Hole ? holes : trees);
        piece.index = static_cast<uint32_t>(holes_.size());
        holes_.push_back(static_cast<uint32_t>(i));
        // The hole ends the operator before it: `::$ty` is a joint `:`
        // then an alone one, whatever the bound stream starts with.
        if (i > 0 && pieces_[i - 1].kind == Piece::Kind::Punct) {
          pieces_[i - 1].spacing = Spacing::Alone;
        }
        // Between two values the space would depend on both.
        if (piece.kind == Piece::Kind::TextHole && i > 0 &&
            pieces_[i - 1].kind == Piece::Kind::TextHole && !fault_) {
          fault_ = abort_error("quote: text holes `" + String(text_of(pieces_[i - 1])) +
                               "` and `" + String(text_of(piece)) +
                               "` next to each other");
        }
        break;
      default:
        ++trees;
        break;
    }
  }
  for (uint32_t at : holes_) {
    const Str name = text_of(pieces_[at]);
    // The hole's name is used once, and where it is first used.
    uint32_t uses = 0;
    uint32_t first = 0;
    for (uint32_t i = 0; i < holes_.size(); ++i) {
      if (text_of(pieces_[holes_[i]]) != name) continue;
      if (uses++ == 0) first = i;
    }
    pieces_[at].sole = uses == 1;
    pieces_[at].named = first;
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
        (!group ||
         !any_piece(pieces_.begin() + i, pieces_.begin() + next, Piece::Kind::Hole));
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
  if (elements == 0 || fault_) return;
  const bool text_holes =
      any_piece(pieces_.begin() + begin, pieces_.begin() + end, Piece::Kind::TextHole);
  if (!text_holes && elements == 1 && pieces_[begin].kind != Piece::Kind::Open) return;
  TokenStream built;
  size_t i = begin;
  build(i, end, nullptr, built);
  // A stretch ends at a hole, a group that holds one, a closing delimiter
  // or the end of the template, each of which ends an operator: nothing
  // joint is left for the tree after the text to join with.
  assert(!(built.back().is_punct() && built.back().spacing == Spacing::Joint));
  if (text_holes) {
    Status prepared = prepare_text_run(begin, end, built);
    if (!prepared.ok()) {
      fault_ = std::move(prepared).error();
      return;
    }
    trees -= elements - 1;
    return;
  }
  Optional<String> text = wire::call_site_text(built);
  if (!text || !lexes_back(*text, built)) return;
  Piece& first = pieces_[begin];
  first.run_end = static_cast<uint32_t>(end);
  first.run_begin = static_cast<uint32_t>(prepared_.size());
  first.run_size = static_cast<uint32_t>(text->size());
  prepared_ += *text;
  trees -= elements - 1;
}

namespace {

// What a text hole is built as while its stretch is prepared, for each
// kind of edge a value may have, and how that stand-in is printed.
constexpr Str kStandInWord = "__text_hole";
constexpr Str kStandIns[] = {kStandInWord, "0__text_hole", "(__text_hole)"};
constexpr int kEdges = 3;

TokenTree stand_in(Edge edge) {
  switch (edge) {
    case Edge::Word:
      return make_ident(kStandInWord);
    case Edge::Number:
      return make_literal(kStandIns[1]);
    case Edge::Group:
      break;
  }
  return make_group(Delimiter::Parenthesis, stream_of(make_ident(kStandInWord)));
}

uint8_t edge_bit(Edge edge) { return static_cast<uint8_t>(1u << static_cast<unsigned>(edge)); }

Error unprintable_text_hole() {
  return abort_error("quote: a text hole in a stretch that does not print as text");
}

}  // namespace

// The stretch is printed with every text hole built as a stand-in of each
// kind of edge in turn; the text between the stand-ins is the same each
// time, and the spaces the encoder put at a stand-in are the ones a value
// with that kind of edge needs there.
Status Template::prepare_text_run(size_t begin, size_t end, const TokenStream& built) {
  Vec<uint32_t> holes;
  for (size_t i = begin; i < end; ++i) {
    if (pieces_[i].kind == Piece::Kind::TextHole) holes.push_back(static_cast<uint32_t>(i));
  }
  Vec<String> texts[kEdges];
  for (int k = 0; k < kEdges; ++k) {
    const Edge edge = static_cast<Edge>(k);
    TokenStream own;
    if (k > 0) {
      size_t i = begin;
      build(i, end, nullptr, own, edge);
    }
    const TokenStream& trees = k == 0 ? built : own;
    Optional<String> text = wire::call_site_text(trees);
    if (!text) return unprintable_text_hole();
    // The text between the stand-ins is checked once: it is the same for
    // every kind.
    if (k == 0 && !lexes_back(*text, trees)) return unprintable_text_hole();
    const Str printed = *text;
    const Str marker = kStandIns[k];
    size_t at = 0;
    for (uint32_t hole : holes) {
      const size_t found = printed.find(marker, at);
      if (found == Str::npos) return unprintable_text_hole();
      Str part = printed.substr(at, found - at);
      if (!part.empty() && part.back() == ' ') {
        pieces_[hole].space_before |= edge_bit(edge);
        part.remove_suffix(1);
      }
      texts[k].emplace_back(part);
      at = found + marker.size();
      if (at < printed.size() && printed[at] == ' ') {
        pieces_[hole].space_after |= edge_bit(edge);
        ++at;
      }
    }
    const Str rest = printed.substr(at);
    if (rest.find(marker) != Str::npos) return unprintable_text_hole();
    texts[k].emplace_back(rest);
    if (k > 0 && texts[k] != texts[0]) return unprintable_text_hole();
  }
  Piece& first = pieces_[begin];
  first.run_end = static_cast<uint32_t>(end);
  first.parts_begin = static_cast<uint32_t>(parts_.size());
  uint32_t size = 0;
  for (size_t j = 0; j < texts[0].size(); ++j) {
    Part part;
    part.text_begin = static_cast<uint32_t>(prepared_.size());
    part.text_size = static_cast<uint32_t>(texts[0][j].size());
    if (j < holes.size()) part.hole = holes[j];
    prepared_ += texts[0][j];
    size += part.text_size;
    parts_.push_back(part);
  }
  first.parts_end = static_cast<uint32_t>(parts_.size());
  first.run_size = size;
  return ok_status();
}

// ---------------------------------------------------------------- expansion

namespace {

// What a text value writes: `5usize` or its text.
size_t value_size(const Binding& value) {
  return value.kind == Binding::Kind::Usize ? decimal_digits(value.number) + 5
                                            : value.text.size();
}

bool spaced(uint8_t spaces, Edge edge) { return (spaces & edge_bit(edge)) != 0; }

}  // namespace

// The size of the whole text first, then each piece and value copied into
// its place: one allocation, and no check of room per piece.
void Template::write_run(const Piece& first, const Binding* const* bound,
                         String& out) const {
  if (first.parts_end == 0) {
    out.append(prepared_.data() + first.run_begin, first.run_size);
    return;
  }
  const Part* const parts = parts_.data() + first.parts_begin;
  const size_t count = first.parts_end - first.parts_begin;
  size_t size = first.run_size;
  for (size_t j = 0; j + 1 < count; ++j) {
    const Piece& hole = pieces_[parts[j].hole];
    const Binding& value = *bound[hole.index];
    size += value_size(value) + (spaced(hole.space_before, value.first) ? 1 : 0) +
            (spaced(hole.space_after, value.last) ? 1 : 0);
  }
  const size_t at = out.size();
  out.resize(at + size);
  char* to = out.data() + at;
  for (size_t j = 0;; ++j) {
    const Part& part = parts[j];
    std::memcpy(to, prepared_.data() + part.text_begin, part.text_size);
    to += part.text_size;
    if (j + 1 == count) break;
    const Piece& hole = pieces_[part.hole];
    const Binding& value = *bound[hole.index];
    if (spaced(hole.space_before, value.first)) *to++ = ' ';
    if (value.kind == Binding::Kind::Usize) {
      // Exactly the digits counted above.
      to = write_decimal(value.number, to);
      std::memcpy(to, "usize", 5);
      to += 5;
    } else {
      std::memcpy(to, value.text.data(), value.text.size());
      to += value.text.size();
    }
    if (spaced(hole.space_after, value.last)) *to++ = ' ';
  }
}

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
                     TokenStream& out, Edge placeholder) const {
  while (i < end) {
    const Piece& piece = pieces_[i];
    if (piece.run_end != 0) {
      TokenTree& text = out.emplace_back();
      text.kind = TokenKind::Text;
      // Appended to the new tree's empty string: cheaper than an assign,
      // which first checks whether the text overlaps its own.
      write_run(piece, bound, text.text);
      i = piece.run_end;
      continue;
    }
    ++i;
    switch (piece.kind) {
      case Piece::Kind::Close:
        break;
      case Piece::Kind::TextHole:
        // Only while preparing: expanded, a text hole is inside a text.
        out.push_back(stand_in(placeholder));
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
        build(i, piece.close, bound, group.stream, placeholder);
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

Status Template::bind(std::initializer_list<Binding> bindings,
                      const Binding** bound) const {
  size_t guess = 0;
  for (size_t h = 0; h < holes_.size(); ++h) {
    const Piece& hole = pieces_[holes_[h]];
    if (hole.named != h) {
      // Bound as the first hole of its name was, and checked there.
      bound[h] = bound[hole.named];
      continue;
    }
    const Str name = text_of(hole);
    const bool text_hole = hole.kind == Piece::Kind::TextHole;
    const Binding* binding = find_binding(bindings, guess, name);
    if (binding == nullptr) return no_binding(name, text_hole);
    const bool text_value = binding->kind != Binding::Kind::Trees;
    if (text_hole != text_value ||
        (binding->kind == Binding::Kind::Text && binding->text.empty())) {
      return misbound(name, text_hole, text_value);
    }
    bound[h] = binding;
    guess = static_cast<size_t>(binding - bindings.begin()) + 1;
  }
  return ok_status();
}

namespace {

// Room for the binding of each hole: on the stack for the usual few.
class BoundHoles {
 public:
  explicit BoundHoles(size_t holes) {
    if (holes > kInline) {
      heap_.resize(holes);
      bound_ = heap_.data();
    }
  }
  const Binding** get() { return bound_; }

 private:
  static constexpr size_t kInline = 16;
  const Binding* inline_[kInline];
  Vec<const Binding*> heap_;
  const Binding** bound_ = inline_;
};

}  // namespace

Status Template::expand_into(std::initializer_list<Binding> bindings,
                             TokenStream& out) const {
  if (fault_) return *fault_;
  // The binding of each hole, found before anything is appended.
  BoundHoles holes(holes_.size());
  const Binding** bound = holes.get();
  RETURN_IF_ERROR(bind(bindings, bound));
  out.reserve_more(trees_in(0, pieces_.size(), top_trees_, top_holes_, bound));
  size_t i = 0;
  build(i, pieces_.size(), bound, out);
  return ok_status();
}

namespace {

// The kind of the edge a piece gives a text: none for punctuation.
Optional<Edge> edge_of(const Piece& piece, const Binding* const* bound, bool first) {
  switch (piece.kind) {
    case Piece::Kind::Ident:
      return Edge::Word;
    case Piece::Kind::Literal:
      return Edge::Number;
    case Piece::Kind::Open:
    case Piece::Kind::Close:
      return Edge::Group;
    case Piece::Kind::TextHole:
      return first ? bound[piece.index]->first : bound[piece.index]->last;
    case Piece::Kind::Punct:
    case Piece::Kind::Hole:
      break;
  }
  return none;
}

}  // namespace

Result<Snippet> Template::text(std::initializer_list<Binding> bindings) const {
  Snippet snippet;
  RETURN_IF_ERROR(append_text(bindings, snippet));
  return snippet;
}

Status Template::append_text(std::initializer_list<Binding> bindings, Snippet& out) const {
  if (fault_) return *fault_;
  // One word or number on its own stays a piece, never prepared.
  const bool one_token = pieces_.size() == 1 && (pieces_[0].kind == Piece::Kind::Ident ||
                                                 pieces_[0].kind == Piece::Kind::Literal);
  if (!one_token && (pieces_.empty() || pieces_.front().run_end != pieces_.size())) {
    return abort_error("quote: a snippet's template is not one text");
  }
  BoundHoles holes(holes_.size());
  const Binding** bound = holes.get();
  RETURN_IF_ERROR(bind(bindings, bound));
  const Optional<Edge> first = edge_of(pieces_.front(), bound, true);
  const Optional<Edge> last = edge_of(pieces_.back(), bound, false);
  if (!first || !last) return abort_error("quote: a snippet's template ends in punctuation");
  if (out.text.empty()) out.first = *first;
  out.last = *last;
  if (one_token) {
    out.text += text_of(pieces_[0]);
  } else {
    write_run(pieces_.front(), bound, out.text);
  }
  return ok_status();
}

Result<TokenStream> quote(const Template& tmpl,
                          std::initializer_list<Binding> bindings) {
  TokenStream out;
  RETURN_IF_ERROR(tmpl.expand_into(bindings, out));
  return out;
}

Status quote_text_into(Str text, std::initializer_list<Binding> bindings,
                       TokenStream& out) {
  return Template(text, /*borrow=*/true).expand_into(bindings, out);
}

Result<TokenStream> quote(Str tmpl,
                          std::initializer_list<Binding> bindings) {
  TokenStream out;
  RETURN_IF_ERROR(quote_text_into(tmpl, bindings, out));
  return out;
}

TokenStream usize_literal(uint64_t value) {
  return stream_of(make_literal(to_decimal(value) + "usize"));
}

TokenStream string_literal(Str text) {
  return stream_of(make_literal("\"" + escape_debug(text) + "\""));
}

TokenStream raw_string_literal(Str text) {
  // One more `#` than the longest `"#…` run inside, so nothing in the
  // text can close the literal early.
  size_t hashes = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '"') continue;
    size_t run = 0;
    while (i + 1 + run < text.size() && text[i + 1 + run] == '#') ++run;
    if (run + 1 > hashes) hashes = run + 1;
  }
  const String fence(hashes, '#');
  return stream_of(make_literal("r" + fence + "\"" + String(text) + "\"" + fence));
}

TokenStream ident_tokens(Str name) { return stream_of(make_ident(name)); }

TokenWriter& TokenWriter::ident(Str name, Span span) {
  tokens_.push_back(make_ident(name, span));
  return *this;
}

TokenWriter& TokenWriter::punct(Str op, Span span) {
  for (size_t i = 0; i < op.size(); ++i) {
    const Spacing spacing =
        i + 1 < op.size() ? Spacing::Joint : Spacing::Alone;
    tokens_.push_back(make_punct(op[i], spacing, span));
  }
  return *this;
}

TokenWriter& TokenWriter::literal(Str text, Span span) {
  tokens_.push_back(make_literal(text, span));
  return *this;
}

TokenWriter& TokenWriter::usize(uint64_t value) {
  return append(usize_literal(value));
}

TokenWriter& TokenWriter::string(Str text) {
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

TokenWriter& TokenWriter::quote(Str tmpl,
                                std::initializer_list<Binding> bindings) {
  keep_first_fault(quote_text_into(tmpl, bindings, tokens_));
  return *this;
}

// The first fault is the one worth reporting: `take` returns it, and what
// is appended after it no longer matters.
void TokenWriter::keep_first_fault(Status status) {
  if (!status.ok() && !error_) error_ = std::move(status).error();
}

TokenWriter& TokenWriter::join(const Vec<TokenStream>& items,
                       Str separator) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0 && !separator.empty()) punct(separator);
    platform::append(tokens_, items[i]);
  }
  return *this;
}

TokenWriter& TokenWriter::join(Vec<TokenStream>&& items,
                       Str separator) {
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
