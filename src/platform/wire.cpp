// Decoding and encoding of the bridge's byte format (see wire.h).
#include "platform/wire.h"

#include <string>
#include <vector>
#include <string_view>
#include <utility>

#include "platform/lexer.h"
#include "platform/lexical.h"

namespace platform::wire {
namespace {

static_assert(kMaxNesting == 256, "kNestingMessage names the limit");

enum Tag : uint8_t { kIdent = 0, kPunct = 1, kLiteral = 2, kGroup = 3 };
enum Op : uint8_t { kSpan = 0, kRebuild = 1, kReplace = 2 };

// The smallest encoded tree (a punct: tag, span, char, spacing). A count
// larger than the remaining bytes allow is refused before anything is
// reserved, so a corrupt count cannot demand gigabytes.
constexpr size_t kMinTreeSize = 1 + 4 + 1 + 1;

Error malformed(std::string what, size_t at) {
  return abort_error("bitweave internal error: malformed token stream from the bridge: " +
                     std::move(what) + " at byte " + std::to_string(at));
}

// The compiler only ever sends well-formed tokens. Checking that here lets
// everything behind the decoder (the text of the answer above all) rely on
// it, whatever bytes arrive.
bool valid_ident_text(std::string_view text) {
  for (size_t k = 0; k < text.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(text[k]);
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !(digit && k > 0)) return false;
  }
  return !text.empty();
}

bool valid_punct_char(uint8_t c) {
  return is_punct_char(static_cast<char>(c));
}

// One literal token, optionally negated as the compiler's `Literal` can be.
bool valid_literal_text(std::string_view text) {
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
  bool text(std::string& out) {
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

// Reads the payload of an identifier, punctuation or literal record into
// `tree` (its span aside); returns the fault, or null.
const char* read_leaf(Reader& in, uint8_t tag, TokenTree& tree) {
  switch (tag) {
    case kIdent: {
      uint8_t raw = 0;
      tree.kind = TokenKind::Ident;
      if (!in.u8(raw) || raw > 1) return "bad raw flag";
      if (!in.text(tree.text)) return "truncated identifier";
      if (!valid_ident_text(tree.text)) return "bad identifier";
      tree.raw = raw == 1;
      return nullptr;
    }
    case kPunct: {
      uint8_t ch = 0;
      uint8_t spacing = 0;
      if (!in.u8(ch) || !in.u8(spacing)) return "truncated punctuation";
      if (spacing > 1) return "bad spacing";
      if (!valid_punct_char(ch)) return "bad punctuation character";
      tree.kind = TokenKind::Punct;
      tree.text.assign(1, static_cast<char>(ch));
      tree.spacing = spacing == 1 ? Spacing::Joint : Spacing::Alone;
      return nullptr;
    }
    case kLiteral:
      tree.kind = TokenKind::Literal;
      if (!in.text(tree.text)) return "truncated literal";
      if (!valid_literal_text(tree.text)) return "bad literal";
      return nullptr;
    default:
      return "unknown token tag";
  }
}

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

void put_u8(std::vector<uint8_t>& out, uint8_t value) { out.push_back(value); }

void put_u32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<uint8_t>(value >> shift));
  }
}

void put_text(std::vector<uint8_t>& out, std::string_view text) {
  put_u32(out, static_cast<uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

uint8_t tag_of(const TokenTree& tree) {
  switch (tree.kind) {
    case TokenKind::Ident: return kIdent;
    case TokenKind::Punct: return kPunct;
    case TokenKind::Literal: return kLiteral;
    case TokenKind::Group: return kGroup;
  }
  return kIdent;
}

// What follows a record's tag and span.
void put_payload(std::vector<uint8_t>& out, const TokenTree& tree) {
  switch (tree.kind) {
    case TokenKind::Ident:
      put_u8(out, tree.raw ? 1 : 0);
      put_text(out, tree.text);
      break;
    case TokenKind::Punct:
      put_u8(out, static_cast<uint8_t>(tree.punct_char()));
      put_u8(out, tree.spacing == Spacing::Joint ? 1 : 0);
      break;
    case TokenKind::Literal:
      put_text(out, tree.text);
      break;
    case TokenKind::Group:
      put_u8(out, static_cast<uint8_t>(tree.delimiter));
      put_u32(out, static_cast<uint32_t>(tree.stream.size()));
      break;
  }
}

void put_tree_header(std::vector<uint8_t>& out, const TokenTree& tree) {
  put_u8(out, tag_of(tree));
  put_u32(out, tree.span.id);
  put_payload(out, tree);
}

void put_stream(std::vector<uint8_t>& out, const TokenStream& stream) {
  // (stream, next index) pairs; a group's children follow its header.
  std::vector<std::pair<const TokenStream*, size_t>> stack;
  put_u32(out, static_cast<uint32_t>(stream.size()));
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

// ---------------------------------------------------------------- answer
//
// The text is decided per unit: an identifier, a literal, a lifetime (`'`
// and its name) or a run of punctuation whose characters are joint up to
// the last; a group is written around its contents. A unit goes into the
// text as itself or, when the text could not say it, as one placeholder
// per tree.

// What a placeholder prints as: one token that lexes alone.
constexpr std::string_view kPlaceholder = "_ ";

bool is_lifetime_at(const TokenStream& stream, size_t i) {
  return stream[i].is_punct('\'') && stream[i].spacing == Spacing::Joint &&
         i + 1 < stream.size() && stream[i + 1].is_ident() && !stream[i + 1].raw;
}

// The number of trees of the unit at `i`, not a group.
size_t unit_length(const TokenStream& stream, size_t i) {
  if (is_lifetime_at(stream, i)) return 2;
  // Nothing may follow a quote directly but the name of a lifetime.
  if (!stream[i].is_punct() || stream[i].is_punct('\'')) return 1;
  size_t end = i;
  while (stream[end].spacing == Spacing::Joint && end + 1 < stream.size() &&
         stream[end + 1].is_punct() && !stream[end + 1].is_punct('\'')) {
    ++end;
  }
  return end - i + 1;
}

// Whether the unit of `len` trees at `i` lexes back from its text. A
// punctuation run must end in an alone character, and no `/` in it may be
// joint before `/` or `*` (a comment would start); a quote only starts a
// lifetime; a negative literal lexes as two tokens.
bool unit_text(const TokenStream& stream, size_t i, size_t len) {
  const TokenTree& tree = stream[i];
  if (tree.is_ident()) return true;
  if (tree.is_literal()) return !tree.text.empty() && tree.text[0] != '-';
  if (is_lifetime_at(stream, i)) return true;
  if (tree.is_punct('\'')) return false;
  const size_t last = i + len - 1;
  if (stream[last].spacing != Spacing::Alone) return false;
  for (size_t k = i; k < last; ++k) {
    if (stream[k].is_punct('/') && (stream[k + 1].is_punct('/') || stream[k + 1].is_punct('*'))) {
      return false;
    }
  }
  return true;
}

void put_bytes(std::vector<uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Every token but a joint punctuation character is followed by a space.
void print_token(const TokenTree& tree, std::vector<uint8_t>& text) {
  if (tree.is_punct()) {
    text.push_back(static_cast<uint8_t>(tree.punct_char()));
    if (tree.spacing == Spacing::Alone) text.push_back(' ');
    return;
  }
  if (tree.raw) put_bytes(text, "r#");
  put_bytes(text, tree.text);
  text.push_back(' ');
}

void put_edit(std::vector<uint8_t>& script, size_t index, Op op, Span span) {
  put_u32(script, static_cast<uint32_t>(index));
  put_u8(script, op);
  put_u32(script, span.id);
}

void patch_u32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (int k = 0; k < 4; ++k) out[at + k] = static_cast<uint8_t>(value >> (8 * k));
}

// Writes the text of `stream` and its level of the script; returns the
// number of edits of the level. Recursion follows the nesting of the
// answer, which the input's limit bounds up to the few groups the
// templates add.
uint32_t put_level(const TokenStream& stream, std::vector<uint8_t>& text,
                   std::vector<uint8_t>& script) {
  const size_t count_at = script.size();
  put_u32(script, 0);
  uint32_t edits = 0;
  size_t i = 0;
  while (i < stream.size()) {
    const TokenTree& tree = stream[i];
    if (tree.is_group()) {
      const char open = tree.delimiter == Delimiter::Brace     ? '{'
                        : tree.delimiter == Delimiter::Bracket ? '['
                                                               : '(';
      const char close = open == '{' ? '}' : open == '[' ? ']' : ')';
      text.push_back(static_cast<uint8_t>(open));
      // Written in the hope that the contents need edits; taken back if
      // not.
      const size_t edit_at = script.size();
      put_edit(script, i, kRebuild, tree.span);
      put_u8(script, static_cast<uint8_t>(tree.delimiter));
      const uint32_t inner = put_level(tree.stream, text, script);
      text.push_back(static_cast<uint8_t>(close));
      text.push_back(' ');
      if (inner == 0 && tree.delimiter != Delimiter::None) {
        script.resize(edit_at);
        if (tree.span != call_site) {
          put_edit(script, i, kSpan, tree.span);
          ++edits;
        }
      } else {
        ++edits;
      }
      ++i;
      continue;
    }
    const size_t len = unit_length(stream, i);
    const bool as_text = unit_text(stream, i, len);
    for (size_t k = i; k < i + len; ++k) {
      const TokenTree& token = stream[k];
      if (!as_text) {
        put_bytes(text, kPlaceholder);
        put_edit(script, k, kReplace, token.span);
        put_u8(script, tag_of(token));
        put_payload(script, token);
        ++edits;
        continue;
      }
      print_token(token, text);
      if (token.span != call_site) {
        put_edit(script, k, kSpan, token.span);
        ++edits;
      }
    }
    i += len;
  }
  patch_u32(script, count_at, edits);
  return edits;
}

Error malformed_answer(std::string what, size_t at) {
  return abort_error("bitweave internal error: malformed answer from the core: " +
                     std::move(what) + " at byte " + std::to_string(at));
}

// Applies one level of the script to `stream`, the trees the text lexed
// to. The script can only descend into groups the text has, so the
// lexer's nesting limit bounds the recursion.
Status apply_level(Reader& in, TokenStream& stream) {
  uint32_t count = 0;
  if (!in.u32(count)) return malformed_answer("truncated edit count", in.position());
  if (count > stream.size()) return malformed_answer("more edits than trees", in.position());
  size_t next = 0;  // the lowest index the next edit may name
  for (uint32_t k = 0; k < count; ++k) {
    const size_t start = in.position();
    uint32_t index = 0;
    uint8_t op = 0;
    uint32_t span_id = 0;
    if (!in.u32(index) || !in.u8(op) || !in.u32(span_id)) {
      return malformed_answer("truncated edit", start);
    }
    if (index < next) {
      return malformed_answer("edit of child " + std::to_string(index) + " out of order", start);
    }
    if (index >= stream.size()) {
      return malformed_answer("edit of child " + std::to_string(index) + " past the end", start);
    }
    next = static_cast<size_t>(index) + 1;
    TokenTree& tree = stream[index];
    switch (op) {
      case kSpan:
        tree.span = Span{span_id};
        break;
      case kRebuild: {
        uint8_t delimiter = 0;
        if (!in.u8(delimiter)) return malformed_answer("truncated group edit", start);
        if (delimiter > 3) return malformed_answer("bad delimiter", start);
        if (!tree.is_group()) return malformed_answer("group edit of a token", start);
        tree.span = Span{span_id};
        tree.delimiter = static_cast<Delimiter>(delimiter);
        RETURN_IF_ERROR(apply_level(in, tree.stream));
        break;
      }
      case kReplace: {
        uint8_t tag = 0;
        if (!tree.is_ident("_")) return malformed_answer("replacement of no placeholder", start);
        if (!in.u8(tag)) return malformed_answer("truncated replacement", start);
        TokenTree leaf;
        const char* fault = tag == kGroup ? "group as a replacement" : read_leaf(in, tag, leaf);
        if (fault != nullptr) return malformed_answer(fault, start);
        leaf.span = Span{span_id};
        tree = std::move(leaf);
        break;
      }
      default:
        return malformed_answer("unknown edit " + std::to_string(op), start);
    }
  }
  return ok_status();
}

}  // namespace

Result<TokenStream> decode(const uint8_t* data, size_t size) {
  if (data == nullptr && size != 0) return malformed("null buffer", 0);
  Reader in(data, size);
  uint32_t count = 0;
  if (!in.u32(count)) return malformed("missing stream count", in.position());
  if (!valid_count(in, count)) return malformed("tree count too large", 0);

  std::vector<Frame> stack;
  stack.push_back(Frame{.trees = {}, .remaining = count});
  stack.back().trees.reserve(count);
  while (true) {
    Frame& frame = stack.back();
    if (frame.remaining == 0) {
      if (stack.size() == 1) break;
      Frame done = std::move(stack.back());
      stack.pop_back();
      TokenTree group;
      group.kind = TokenKind::Group;
      group.span = done.span;
      group.delimiter = done.delimiter;
      group.stream = std::move(done.trees);
      stack.back().trees.push_back(std::move(group));
      continue;
    }
    --frame.remaining;

    size_t start = in.position();
    uint8_t tag = 0;
    uint32_t span_id = 0;
    if (!in.u8(tag) || !in.u32(span_id)) return malformed("truncated token", start);
    Span span{span_id};
    switch (tag) {
      case kIdent:
      case kPunct:
      case kLiteral: {
        TokenTree tree;
        if (const char* fault = read_leaf(in, tag, tree)) return malformed(fault, start);
        tree.span = span;
        frame.trees.push_back(std::move(tree));
        break;
      }
      case kGroup: {
        uint8_t delimiter = 0;
        uint32_t children = 0;
        if (!in.u8(delimiter) || delimiter > 3) return malformed("bad delimiter", start);
        if (!in.u32(children)) return malformed("truncated group", start);
        if (!valid_count(in, children)) return malformed("group child count too large", start);
        // The top-level frame is depth 0, so the new group's depth is the
        // number of frames open before it is pushed.
        if (stack.size() > kMaxNesting) return error_at(span, kNestingMessage);
        Frame group{.trees = {},
                    .remaining = children,
                    .delimiter = static_cast<Delimiter>(delimiter),
                    .span = span};
        group.trees.reserve(children);
        stack.push_back(std::move(group));
        break;
      }
      default:
        return malformed("unknown token tag " + std::to_string(tag), start);
    }
  }
  if (in.left() != 0) return malformed("trailing bytes", in.position());
  return std::move(stack.back().trees);
}

std::vector<uint8_t> encode_stream(const TokenStream& stream) {
  std::vector<uint8_t> out;
  put_stream(out, stream);
  return out;
}

std::vector<uint8_t> encode_answer(const TokenStream& tokens) {
  std::vector<uint8_t> out;
  // The text comes first, in place; the script is appended after it.
  out.reserve(16 * 1024);
  put_u8(out, 0);
  put_u32(out, 0);
  std::vector<uint8_t> script;
  script.reserve(1024);
  put_level(tokens, out, script);
  patch_u32(out, 1, static_cast<uint32_t>(out.size() - 5));
  out.insert(out.end(), script.begin(), script.end());
  return out;
}

std::vector<uint8_t> encode_abort(std::string_view message) {
  std::vector<uint8_t> out;
  out.reserve(5 + message.size());
  put_u8(out, 1);
  put_text(out, message);
  return out;
}

Result<Answer> decode_answer(const uint8_t* data, size_t size) {
  if (data == nullptr && size != 0) return malformed_answer("null buffer", 0);
  Reader in(data, size);
  uint8_t kind = 0;
  if (!in.u8(kind)) return malformed_answer("missing kind", 0);
  Answer answer;
  if (kind == 1) {
    answer.aborted = true;
    if (!in.text(answer.message)) return malformed_answer("truncated abort message", 1);
  } else if (kind == 0) {
    std::string text;
    if (!in.text(text)) return malformed_answer("truncated text", 1);
    Result<TokenStream> lexed = lex_call_site(text);
    if (!lexed.ok()) return malformed_answer("text that does not lex", 1);
    answer.tokens = std::move(lexed).value();
    RETURN_IF_ERROR(apply_level(in, answer.tokens));
  } else {
    return malformed_answer("unknown answer kind " + std::to_string(kind), 0);
  }
  if (in.left() != 0) return malformed_answer("trailing bytes", in.position());
  return answer;
}

}  // namespace platform::wire
