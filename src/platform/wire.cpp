// Decoding and encoding of the bridge's byte format (see wire.h).
#include "platform/wire.h"

#include <string>
#include <string_view>
#include <utility>

namespace platform::wire {
namespace {

static_assert(kMaxNesting == 256, "kNestingMessage names the limit");

enum Tag : uint8_t { kIdent = 0, kPunct = 1, kLiteral = 2, kGroup = 3 };

// The smallest encoded tree (a punct: tag, span, char, spacing). A count
// larger than the remaining bytes allow is refused before anything is
// reserved, so a corrupt count cannot demand gigabytes.
constexpr size_t kMinTreeSize = 1 + 4 + 1 + 1;

Error malformed(std::string what, size_t at) {
  return abort_error("bitweave internal error: malformed token stream from the bridge: " +
                     std::move(what) + " at byte " + std::to_string(at));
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

void put_tree_header(std::vector<uint8_t>& out, const TokenTree& tree) {
  switch (tree.kind) {
    case TokenKind::Ident:
      put_u8(out, kIdent);
      put_u32(out, tree.span.id);
      put_u8(out, tree.raw ? 1 : 0);
      put_text(out, tree.text);
      break;
    case TokenKind::Punct:
      put_u8(out, kPunct);
      put_u32(out, tree.span.id);
      put_u8(out, static_cast<uint8_t>(tree.punct_char()));
      put_u8(out, tree.spacing == Spacing::Joint ? 1 : 0);
      break;
    case TokenKind::Literal:
      put_u8(out, kLiteral);
      put_u32(out, tree.span.id);
      put_text(out, tree.text);
      break;
    case TokenKind::Group:
      put_u8(out, kGroup);
      put_u32(out, tree.span.id);
      put_u8(out, static_cast<uint8_t>(tree.delimiter));
      put_u32(out, static_cast<uint32_t>(tree.stream.size()));
      break;
  }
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
      case kIdent: {
        uint8_t raw = 0;
        TokenTree tree;
        tree.kind = TokenKind::Ident;
        tree.span = span;
        if (!in.u8(raw) || raw > 1) return malformed("bad raw flag", start);
        if (!in.text(tree.text)) return malformed("truncated identifier", start);
        if (tree.text.empty()) return malformed("empty identifier", start);
        tree.raw = raw == 1;
        frame.trees.push_back(std::move(tree));
        break;
      }
      case kPunct: {
        uint8_t ch = 0;
        uint8_t spacing = 0;
        if (!in.u8(ch) || !in.u8(spacing)) return malformed("truncated punctuation", start);
        if (spacing > 1) return malformed("bad spacing", start);
        TokenTree tree;
        tree.kind = TokenKind::Punct;
        tree.span = span;
        tree.text.assign(1, static_cast<char>(ch));
        tree.spacing = spacing == 1 ? Spacing::Joint : Spacing::Alone;
        frame.trees.push_back(std::move(tree));
        break;
      }
      case kLiteral: {
        TokenTree tree;
        tree.kind = TokenKind::Literal;
        tree.span = span;
        if (!in.text(tree.text)) return malformed("truncated literal", start);
        if (tree.text.empty()) return malformed("empty literal", start);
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

std::vector<uint8_t> encode(const Expansion& expansion) {
  std::vector<uint8_t> out;
  if (expansion.aborted) {
    put_u8(out, 1);
    put_text(out, expansion.message);
  } else {
    put_u8(out, 0);
    put_stream(out, expansion.tokens);
  }
  return out;
}

}  // namespace platform::wire
