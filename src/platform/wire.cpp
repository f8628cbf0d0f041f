// Decoding and encoding of the bridge's byte format (see wire.h).
#include "platform/wire.h"

#include <cstring>
#include <utility>

#include "platform/int128.h"
#include "platform/lexer.h"
#include "platform/lexical.h"
#include "platform/optional.h"
#include "platform/str.h"
#include "platform/vec.h"

namespace platform::wire {
namespace {

enum Tag : uint8_t { kIdent = 0, kPunct = 1, kLiteral = 2, kGroup = 3, kText = 4 };

// The smallest encoded tree (a punct: tag, span, char, spacing). A count
// larger than the remaining bytes allow is refused before anything is
// reserved, so a corrupt count cannot demand gigabytes.
constexpr size_t kMinTreeSize = 1 + 4 + 1 + 1;

Error malformed(String what, size_t at) {
  return abort_error("bitweave internal error: malformed token stream from the bridge: " +
                     std::move(what) + " at byte " + to_decimal(at));
}

// The compiler only ever sends well-formed tokens. Checking that here lets
// everything behind the decoder (the text runs of the answer above all)
// rely on it, whatever bytes arrive.
bool valid_ident_text(Str text) {
  if (text.empty() || !is_ident_start_char(text[0])) return false;
  for (char c : text.substr(1)) {
    if (!is_ident_continue_char(c)) return false;
  }
  return true;
}

// The commonest literals the compiler hands over, told apart without the
// lexer: a decimal integer without suffix (`31`, `1_000`) and a string of
// printable ASCII without escapes (a doc comment). Anything else goes to
// the lexer; a text accepted here is one the lexer accepts as one literal.
bool plain_literal_text(Str text) {
  if (text.empty()) return false;
  if (is_digit_char(text[0])) {
    for (char c : text) {
      if (!is_digit_char(c) && c != '_') return false;
    }
    return true;
  }
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  for (char c : text.substr(1, text.size() - 2)) {
    if (c < ' ' || c > '~' || c == '"' || c == '\\') return false;
  }
  return true;
}

// One literal token, optionally negated as the compiler's `Literal` can be.
bool valid_literal_text(Str text) {
  if (plain_literal_text(text)) return true;
  Result<Lexed> lexed = lex(text);
  if (!lexed.ok()) return false;
  const TokenStream& tokens = lexed->tokens;
  if (tokens.size() == 1) return tokens[0].is_literal() && tokens[0].text == text;
  return tokens.size() == 2 && tokens[0].is_punct('-') && tokens[1].is_literal() &&
         text == "-" + tokens[1].text;
}

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t position() const { return at_; }
  size_t left() const { return size_ - at_; }

  bool u8(uint8_t& out) {
    if (left() < 1) return false;
    out = data_[at_++];
    return true;
  }
  bool u32(uint32_t& out) {
    if (left() < 4) return false;
    out = static_cast<uint32_t>(data_[at_]) |
          static_cast<uint32_t>(data_[at_ + 1]) << 8 |
          static_cast<uint32_t>(data_[at_ + 2]) << 16 |
          static_cast<uint32_t>(data_[at_ + 3]) << 24;
    at_ += 4;
    return true;
  }
  bool text(String& out) {
    uint32_t len = 0;
    if (!u32(len) || left() < len) return false;
    out.assign(reinterpret_cast<const char*>(data_ + at_), len);
    at_ += len;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// A stream being filled: the top level, or a group waiting for the rest
// of its children.
struct Frame {
  TokenStream trees;
  uint32_t remaining = 0;
  Delimiter delimiter = Delimiter::None;
  Span span = call_site;
};

bool valid_count(const Reader& in, uint32_t count) {
  return count <= in.left() / kMinTreeSize;
}

// The bytes being written. The buffer is left uninitialised, grown by
// doubling, and its used length kept by hand, so that each write is one
// bounds check and a store or a copy (a vector's own insert is a call of
// some weight at -O1, and an answer is thousands of writes).
class Bytes {
 public:
  explicit Bytes(size_t capacity)
      : bytes_(static_cast<uint8_t*>(::operator new(capacity))), capacity_(capacity) {}
  Bytes(const Bytes&) = delete;
  Bytes& operator=(const Bytes&) = delete;
  ~Bytes() { ::operator delete(bytes_); }

  size_t size() const { return size_; }
  void u8(uint8_t value) { *room(1) = value; }
  void u32(uint32_t value) { store_u32(room(4), value); }
  void bytes(Str text) {
    if (!text.empty()) std::memcpy(room(text.size()), text.data(), text.size());
  }
  // Overwrites the u32 written at `at`.
  void patch_u32(size_t at, uint32_t value) { store_u32(bytes_ + at, value); }
  // Takes back everything written after the first `size` bytes.
  void truncate(size_t size) { size_ = size; }

  Vec<uint8_t> take() const { return Vec<uint8_t>(bytes_, bytes_ + size_); }

 private:
  static void store_u32(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
    at[3] = static_cast<uint8_t>(value >> 24);
  }
  uint8_t* room(size_t count) {
    if (capacity_ - size_ < count) grow(count);
    uint8_t* at = bytes_ + size_;
    size_ += count;
    return at;
  }
  void grow(size_t count) {
    size_t wanted = size_ + count;
    capacity_ = 2 * capacity_ > wanted ? 2 * capacity_ : wanted;
    auto* larger = static_cast<uint8_t*>(::operator new(capacity_));
    if (size_ != 0) std::memcpy(larger, bytes_, size_);
    ::operator delete(bytes_);
    bytes_ = larger;
  }

  uint8_t* bytes_;
  size_t capacity_ = 0;
  size_t size_ = 0;
};

void put_text(Bytes& out, Str text) {
  out.u32(static_cast<uint32_t>(text.size()));
  out.bytes(text);
}

void put_tree_header(Bytes& out, const TokenTree& tree) {
  switch (tree.kind) {
    case TokenKind::Ident:
      out.u8(kIdent);
      out.u32(tree.span.id);
      out.u8(tree.raw ? 1 : 0);
      put_text(out, tree.text);
      break;
    case TokenKind::Punct:
      out.u8(kPunct);
      out.u32(tree.span.id);
      out.u8(static_cast<uint8_t>(tree.punct_char()));
      out.u8(tree.spacing == Spacing::Joint ? 1 : 0);
      break;
    case TokenKind::Literal:
      out.u8(kLiteral);
      out.u32(tree.span.id);
      put_text(out, tree.text);
      break;
    case TokenKind::Group:
      out.u8(kGroup);
      out.u32(tree.span.id);
      out.u8(static_cast<uint8_t>(tree.delimiter));
      out.u32(static_cast<uint32_t>(tree.stream.size()));
      break;
    case TokenKind::Text:
      // A record of its own; the answer encoder merges these into runs,
      // and `encode_stream` writes the trees instead.
      out.u8(kText);
      out.u32(call_site.id);
      put_text(out, tree.text);
      break;
  }
}

void put_stream(Bytes& out, const TokenStream& stream) {
  // (stream, next index) pairs; a group's children follow its header.
  Vec<std::pair<const TokenStream*, size_t>> stack;
  out.u32(static_cast<uint32_t>(stream.size()));
  stack.emplace_back(&stream, 0);
  while (!stack.empty()) {
    auto& [current, index] = stack.back();
    if (index == current->size()) {
      stack.pop_back();
      continue;
    }
    const TokenTree& tree = (*current)[index++];
    put_tree_header(out, tree);
    if (tree.is_group()) stack.emplace_back(&tree.stream, 0);
  }
}

// ---------------------------------------------------------------- text runs
//
// Text is decided per unit: a tree, a lifetime (`'` and its name), or a
// run of punctuation whose characters are joint up to the last. A group
// goes as text only with all of its contents; that is found out by
// printing it: a group that turns out to hold something else is taken
// back and goes as a record, and only the stretch printed before the
// fault is printed twice.

bool is_lifetime_at(const TokenStream& stream, size_t i) {
  return stream[i].is_punct('\'') && stream[i].spacing == Spacing::Joint &&
         i + 1 < stream.size() && stream[i + 1].is_ident();
}

// Whether the joint punctuation `a` followed by `b` prints as `ab` and
// lexes back the same: `b` must be punctuation other than a quote (a
// lifetime or character would follow), and `/` before `/` or `*` starts
// a comment.
bool joint_pair_prints(const TokenTree& a, const TokenTree& b) {
  if (!b.is_punct() || b.is_punct('\'')) return false;
  return !(a.is_punct('/') && (b.is_punct('/') || b.is_punct('*')));
}

// The number of trees of the unit at `i`.
size_t unit_length(const TokenStream& stream, size_t i) {
  if (is_lifetime_at(stream, i)) return 2;
  if (!stream[i].is_punct()) return 1;
  size_t end = i;
  while (stream[end].spacing == Spacing::Joint && end + 1 < stream.size() &&
         stream[end + 1].is_punct() && !stream[end + 1].is_punct('\'')) {
    ++end;
  }
  return end - i + 1;
}

// A literal the compiler's `Literal` may hold, `-1`, lexes back as two
// trees.
bool is_negative_literal(const TokenTree& tree) {
  return tree.is_literal() && !tree.text.empty() && tree.text[0] == '-';
}

// Whether the punctuation unit of `len` trees at `i` can go as text: it
// must end in an alone character, each joint one before a character it
// prints next to; a quote only starts a lifetime.
bool punct_unit_text(const TokenStream& stream, size_t i, size_t len) {
  const TokenTree& tree = stream[i];
  if (tree.span != call_site) return false;
  if (is_lifetime_at(stream, i)) {
    return stream[i + 1].span == call_site && !stream[i + 1].raw;
  }
  const size_t last = i + len - 1;
  if (stream[last].spacing != Spacing::Alone || tree.is_punct('\'')) return false;
  for (size_t k = i; k < last; ++k) {
    if (stream[k + 1].span != call_site || !joint_pair_prints(stream[k], stream[k + 1])) {
      return false;
    }
  }
  return true;
}

// Spaces. What the end of a printed tree shows the tree after it, and
// what the start of a tree shows the tree before it; a space goes between
// two exactly where `kSpaceBetween` says. Words must not run together
// (`0. with_x` stays a float and an identifier, `"a" x` no suffixed
// string, `b "x"` no byte string), an alone character must not touch
// another, a number no `.` or sign (a float) and a word no `#` (`r#`,
// and every other prefix is reserved; `#"…"` is reserved too); a quote
// starts a lifetime or a character. Spaces cost the compiler a token of
// its lexer each.
//
// A text tree is seen through the character at that end of its text,
// which does not always tell which tree is there: such an end is taken
// for the tree that needs the most spaces (a word there may be a
// literal), and an end not understood (`#` or `.` at the end, which may
// close a raw string or a float) gets a space whatever is next to it.
enum End : uint8_t {
  kEndIdent,
  kEndLiteral,
  kEndLiteralDot,  // a literal ending in `.` (`1.`)
  kEndAlone,       // alone punctuation other than `#`
  kEndAloneHash,
  kEndGroup,
  kEndUnknown,
  kEndNothing,  // the start of a stream or of a record: no space
  kEndCount,
};
enum Start : uint8_t {
  kStartIdent,
  kStartLiteral,
  kStartGroup,
  kStartQuote,
  kStartHash,
  kStartDotOrSign,  // `.`, `+`, `-`
  kStartPunct,      // any other punctuation
  kStartUnknown,
  kStartCount,
};

// Rows: End; columns: Start, in the order above.
constexpr bool kSpaceBetween[kEndCount][kStartCount] = {
    /* Ident      */ {1, 1, 0, 1, 1, 0, 0, 1},
    /* Literal    */ {1, 1, 0, 1, 1, 1, 0, 1},
    /* LiteralDot */ {1, 1, 1, 1, 1, 1, 0, 1},
    /* Alone      */ {0, 0, 0, 1, 1, 1, 1, 1},
    /* AloneHash  */ {0, 1, 0, 1, 1, 1, 1, 1},
    /* Group      */ {0, 0, 0, 0, 0, 0, 0, 1},
    /* Unknown    */ {1, 1, 1, 1, 1, 1, 1, 1},
    /* Nothing    */ {0, 0, 0, 0, 0, 0, 0, 0},
};

// What a character shows at the start of a text, and at its end. A text
// starts with a word (an identifier or a literal, prefixed ones
// included), a quote (a lifetime or a character), a group or
// punctuation. At the end, a closing delimiter ends a group, a word
// character an identifier or a literal, a quote a literal; `#` may end a
// raw string or be punctuation, `.` a float or punctuation. Punctuation
// at the end of a text is alone: templates check that where they prepare
// the text. Looked up: most trees of an answer are texts.
Start start_of(char c) {
  if (c == '(' || c == '[' || c == '{') return kStartGroup;
  if (is_ident_continue_char(c) || c == '"') return kStartLiteral;
  if (!is_punct_char(c)) return kStartUnknown;
  if (c == '\'') return kStartQuote;
  if (c == '#') return kStartHash;
  if (c == '.' || c == '+' || c == '-') return kStartDotOrSign;
  return kStartPunct;
}

End end_of(char c) {
  if (c == ')' || c == ']' || c == '}') return kEndGroup;
  if (is_ident_continue_char(c) || c == '"' || c == '\'') return kEndLiteral;
  if (c == '#' || c == '.' || !is_punct_char(c)) return kEndUnknown;
  return kEndAlone;
}

struct CharEdges {
  Start start[256];
  End end[256];
};

// Built at first use (thread-safe), from the lexer's own character classes.
const CharEdges& char_edges() {
  static const CharEdges edges = [] {
    CharEdges table{};
    for (int c = 0; c < 256; ++c) {
      table.start[c] = start_of(static_cast<char>(c));
      table.end[c] = end_of(static_cast<char>(c));
    }
    return table;
  }();
  return edges;
}

Start text_start(Str text, const CharEdges& edges) {
  return text.empty() ? kStartUnknown : edges.start[static_cast<unsigned char>(text.front())];
}
End text_end(Str text, const CharEdges& edges) {
  return text.empty() ? kEndUnknown : edges.end[static_cast<unsigned char>(text.back())];
}

inline Start tree_start(const TokenTree& tree, const CharEdges& edges) {
  switch (tree.kind) {
    case TokenKind::Ident:
      return kStartIdent;
    case TokenKind::Literal:
      return kStartLiteral;
    case TokenKind::Punct:
      // A punctuation tree's start is its character's.
      return edges.start[static_cast<unsigned char>(tree.punct_char())];
    case TokenKind::Group:
      return kStartGroup;
    case TokenKind::Text:
      return text_start(tree.text, edges);
  }
  return kStartUnknown;
}

// Whether every tree directly inside `group` is at the call site: a group
// with one of the user's tokens in it fails as text, and is cheaper told
// so before its contents are printed (the commonest way a group fails).
bool children_at_call_site(const TokenTree& group) {
  for (const TokenTree& tree : group.stream) {
    if (tree.span != call_site) return false;
  }
  return true;
}

// Prints the units of `trees` from `i` on as source text that lexes back
// to them, spacing included, for as long as they can go as text; returns
// the index of the first tree not printed. A unit that cannot go as text
// (at any depth) leaves nothing of itself in `out`.
size_t print_units(const TokenStream& trees, size_t i, Bytes& out) {
  const CharEdges& edges = char_edges();
  End end = kEndNothing;  // of the unit printed last
  while (i < trees.size()) {
    const TokenTree& tree = trees[i];
    if (tree.span != call_site) return i;
    const size_t unit_at = out.size();
    if (kSpaceBetween[end][tree_start(tree, edges)]) out.u8(' ');
    switch (tree.kind) {
      case TokenKind::Ident:
        if (tree.raw) out.bytes("r#");
        out.bytes(tree.text);
        end = kEndIdent;
        ++i;
        break;
      case TokenKind::Literal:
        if (is_negative_literal(tree)) {
          out.truncate(unit_at);
          return i;
        }
        out.bytes(tree.text);
        end = !tree.text.empty() && tree.text.back() == '.' ? kEndLiteralDot : kEndLiteral;
        ++i;
        break;
      case TokenKind::Text:
        out.bytes(tree.text);
        end = text_end(tree.text, edges);
        ++i;
        break;
      case TokenKind::Group:
        if (tree.delimiter == Delimiter::None || !children_at_call_site(tree)) {
          out.truncate(unit_at);
          return i;
        }
        out.u8(static_cast<uint8_t>(open_char(tree.delimiter)));
        if (print_units(tree.stream, 0, out) != tree.stream.size()) {
          out.truncate(unit_at);
          return i;
        }
        out.u8(static_cast<uint8_t>(close_char(tree.delimiter)));
        end = kEndGroup;
        ++i;
        break;
      case TokenKind::Punct: {
        const size_t len = unit_length(trees, i);
        if (!punct_unit_text(trees, i, len)) {
          out.truncate(unit_at);
          return i;
        }
        if (len == 2 && trees[i + 1].is_ident()) {
          // A lifetime.
          out.u8(static_cast<uint8_t>('\''));
          out.bytes(trees[i + 1].text);
          end = kEndIdent;
        } else {
          for (size_t k = i; k < i + len; ++k) out.u8(static_cast<uint8_t>(trees[k].punct_char()));
          end = trees[i + len - 1].is_punct('#') ? kEndAloneHash : kEndAlone;
        }
        i += len;
        break;
      }
    }
  }
  return i;
}

// A stream being written: where its record count goes and how many
// records it has so far.
struct OutFrame {
  const TokenStream* stream = nullptr;
  size_t index = 0;
  size_t count_at = 0;
  uint32_t records = 0;
};

void put_answer_stream(Bytes& out, const TokenStream& stream) {
  Vec<OutFrame> stack;
  stack.reserve(16);
  stack.push_back(OutFrame{.stream = &stream, .index = 0, .count_at = out.size(), .records = 0});
  out.u32(0);
  while (!stack.empty()) {
    OutFrame& frame = stack.back();
    const TokenStream& trees = *frame.stream;
    if (frame.index < trees.size()) {
      // A text record of the longest run from here, printed in place and
      // its length patched after; taken back when the run is empty.
      const size_t record_at = out.size();
      out.u8(kText);
      out.u32(call_site.id);
      out.u32(0);
      const size_t end = print_units(trees, frame.index, out);
      if (end == frame.index) {
        out.truncate(record_at);
      } else {
        out.patch_u32(record_at + 5, static_cast<uint32_t>(out.size() - record_at - 9));
        ++frame.records;
        frame.index = end;
      }
    }
    if (frame.index == trees.size()) {
      out.patch_u32(frame.count_at, frame.records);
      stack.pop_back();
      continue;
    }
    // The unit here cannot go as text: single records, one per tree.
    const TokenTree& tree = trees[frame.index];
    const size_t len = tree.is_punct() ? unit_length(trees, frame.index) : 1;
    for (size_t k = 0; k < len; ++k) put_tree_header(out, trees[frame.index++]);
    frame.records += static_cast<uint32_t>(len);
    if (tree.is_group()) {
      // The header's child count is of trees; children here are records.
      const size_t count_at = out.size() - 4;
      stack.push_back(
          OutFrame{.stream = &tree.stream, .index = 0, .count_at = count_at, .records = 0});
    }
  }
}

// Gives every tree `span`; returns the deepest group nesting inside.
uint32_t reset_spans(TokenStream& stream, Span span) {
  uint32_t deepest = 0;
  for (TokenTree& tree : stream) {
    tree.span = span;
    if (tree.is_group()) {
      const uint32_t depth = 1 + reset_spans(tree.stream, span);
      if (depth > deepest) deepest = depth;
    }
  }
  return deepest;
}

// The payloads of the leaf records, after their tag and span (the record
// began at `start`); each appends its tree to `out`.
Status read_ident(Reader& in, Span span, size_t start, TokenStream& out) {
  uint8_t raw = 0;
  TokenTree tree;
  tree.kind = TokenKind::Ident;
  tree.span = span;
  if (!in.u8(raw) || raw > 1) return malformed("bad raw flag", start);
  if (!in.text(tree.text)) return malformed("truncated identifier", start);
  if (!valid_ident_text(tree.text)) return malformed("bad identifier", start);
  tree.raw = raw == 1;
  out.push_back(std::move(tree));
  return ok_status();
}

Status read_punct(Reader& in, Span span, size_t start, TokenStream& out) {
  uint8_t ch = 0;
  uint8_t spacing = 0;
  if (!in.u8(ch) || !in.u8(spacing)) return malformed("truncated punctuation", start);
  if (spacing > 1) return malformed("bad spacing", start);
  if (!is_punct_char(static_cast<char>(ch))) {
    return malformed("bad punctuation character", start);
  }
  out.push_back(make_punct(static_cast<char>(ch),
                           spacing == 1 ? Spacing::Joint : Spacing::Alone, span));
  return ok_status();
}

Status read_literal(Reader& in, Span span, size_t start, TokenStream& out) {
  TokenTree tree;
  tree.kind = TokenKind::Literal;
  tree.span = span;
  if (!in.text(tree.text)) return malformed("truncated literal", start);
  if (!valid_literal_text(tree.text)) return malformed("bad literal", start);
  out.push_back(std::move(tree));
  return ok_status();
}

// A group record's header: the group becomes a new open frame on `stack`.
Status open_group(Reader& in, Span span, size_t start, Vec<Frame>& stack) {
  uint8_t delimiter = 0;
  uint32_t children = 0;
  if (!in.u8(delimiter) || delimiter > 3) return malformed("bad delimiter", start);
  if (!in.u32(children)) return malformed("truncated group", start);
  if (!valid_count(in, children)) return malformed("group child count too large", start);
  // The top-level frame is depth 0, so the new group's depth is the
  // number of frames open before it is pushed.
  if (stack.size() > kMaxNesting) return error_at(span, String(kNestingMessage));
  Frame group{.trees = {},
              .remaining = children,
              .delimiter = static_cast<Delimiter>(delimiter),
              .span = span};
  group.trees.reserve(children);
  stack.push_back(std::move(group));
  return ok_status();
}

// A text record: its trees, lexed, go into the innermost open frame.
Status read_text(Reader& in, Span span, size_t start, Vec<Frame>& stack) {
  String text;
  if (!in.text(text)) return malformed("truncated text", start);
  if (text.empty()) return malformed("empty text", start);
  Result<Lexed> lexed = lex(text);
  if (!lexed.ok()) return malformed("text that does not lex", start);
  // Groups in the text sit below the frames already open.
  if (stack.size() - 1 + reset_spans(lexed->tokens, span) > kMaxNesting) {
    return error_at(span, String(kNestingMessage));
  }
  TokenStream& trees = stack.back().trees;
  for (TokenTree& tree : lexed->tokens) trees.push_back(std::move(tree));
  return ok_status();
}

// Closes the innermost frame into a group tree of the frame around it.
void close_group(Vec<Frame>& stack) {
  Frame done = std::move(stack.back());
  stack.pop_back();
  TokenTree group;
  group.kind = TokenKind::Group;
  group.span = done.span;
  group.delimiter = done.delimiter;
  group.stream = std::move(done.trees);
  stack.back().trees.push_back(std::move(group));
}

}  // namespace

Result<TokenStream> decode(const uint8_t* data, size_t size) {
  if (data == nullptr && size != 0) return malformed("null buffer", 0);
  Reader in(data, size);
  uint32_t count = 0;
  if (!in.u32(count)) return malformed("missing stream count", in.position());
  if (!valid_count(in, count)) return malformed("tree count too large", 0);

  Vec<Frame> stack;
  stack.push_back(Frame{.trees = {}, .remaining = count});
  stack.back().trees.reserve(count);
  while (true) {
    Frame& frame = stack.back();
    if (frame.remaining == 0) {
      if (stack.size() == 1) break;
      close_group(stack);
      continue;
    }
    --frame.remaining;

    size_t start = in.position();
    uint8_t tag = 0;
    uint32_t span_id = 0;
    if (!in.u8(tag) || !in.u32(span_id)) return malformed("truncated token", start);
    Span span{span_id};
    Status read = ok_status();
    switch (tag) {
      case kIdent:
        read = read_ident(in, span, start, frame.trees);
        break;
      case kPunct:
        read = read_punct(in, span, start, frame.trees);
        break;
      case kLiteral:
        read = read_literal(in, span, start, frame.trees);
        break;
      case kGroup:
        read = open_group(in, span, start, stack);
        break;
      case kText:
        read = read_text(in, span, start, stack);
        break;
      default:
        return malformed("unknown token tag " + to_decimal(tag), start);
    }
    if (!read.ok()) return std::move(read).error();
  }
  if (in.left() != 0) return malformed("trailing bytes", in.position());
  return std::move(stack.back().trees);
}

Vec<uint8_t> encode_stream(const TokenStream& stream) {
  if (has_text(stream)) return encode_stream(materialize(stream));
  Bytes out(1024);
  put_stream(out, stream);
  return out.take();
}

Vec<uint8_t> encode_answer(const TokenStream& tokens) {
  Bytes out(16 * 1024);
  out.u8(0);
  put_answer_stream(out, tokens);
  return out.take();
}

Optional<String> call_site_text(const TokenStream& trees) {
  Bytes out(256);
  if (print_units(trees, 0, out) != trees.size()) return none;
  const Vec<uint8_t> bytes = out.take();
  return String(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

Vec<uint8_t> encode_abort(Str message) {
  Bytes out(5 + message.size());
  out.u8(1);
  put_text(out, message);
  return out.take();
}

Result<Answer> decode_answer(const uint8_t* data, size_t size) {
  if (size == 0 || data == nullptr) return malformed("missing answer kind", 0);
  Answer answer;
  if (data[0] == 1) {
    Reader in(data + 1, size - 1);
    answer.aborted = true;
    if (!in.text(answer.message)) return malformed("truncated abort message", 0);
    if (in.left() != 0) return malformed("trailing bytes", in.position());
    return answer;
  }
  if (data[0] != 0) return malformed("unknown answer kind " + to_decimal(data[0]), 0);
  Result<TokenStream> tokens = decode(data + 1, size - 1);
  if (!tokens.ok()) return std::move(tokens).error();
  answer.tokens = std::move(tokens).value();
  return answer;
}

}  // namespace platform::wire
