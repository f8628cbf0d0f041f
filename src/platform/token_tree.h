// Token trees: the values every entry takes and returns.
//
// A token is an identifier, a punctuation character, a literal or a
// delimited group; each carries a span, which is a small id into the
// caller's span table (the Rust bridge keeps the table; the lexer numbers
// its tokens from 1). Span id 0 is the call site. A stream is a plain
// vector of trees; a group owns the stream between its delimiters.
//
// Nesting is bounded: every producer of trees from outside input (the wire
// decoder, the lexer) refuses input nested deeper than `kMaxNesting`, so
// recursion over a tree (printing, copying, destruction) stays shallow.
//
// One more kind exists only in what templates expand to: a text tree holds
// call-site source text and stands for the trees that text lexes to (see
// quote.h). The answer encoder copies that text as it is; everything else
// that looks at trees first turns such trees back into the ordinary ones
// with `materialize`.
#pragma once

#include <cstdint>

#include "platform/str.h"
#include "platform/vec.h"

namespace platform {

struct Span {
  uint32_t id = 0;
  friend bool operator==(Span, Span) = default;
};

inline constexpr Span call_site{0};

// Deepest group nesting accepted from outside input.
inline constexpr uint32_t kMaxNesting = 256;

enum class TokenKind : uint8_t { Ident, Punct, Literal, Group, Text };
enum class Spacing : uint8_t { Alone, Joint };
// `None` is the invisible delimiter that macro_rules uses for `$x:ty` etc.
enum class Delimiter : uint8_t { Parenthesis, Brace, Bracket, None };
// The characters a delimiter is written with; an invisible group has none
// and is written as a parenthesis where text needs one.
char open_char(Delimiter delimiter);
char close_char(Delimiter delimiter);

// Declares the special members of a value type out of line. Syntax nodes
// nest deeply (a type holds paths holding types); compiled inline, their
// copies and destructors cost every file that touches them seconds of
// build time, so each is compiled once, beside its type. Token trees do
// the same for all but their moves (below).
#define PLATFORM_OUT_OF_LINE_VALUE(T) \
  T();                                \
  T(const T&);                        \
  T(T&&) noexcept;                    \
  T& operator=(const T&);             \
  T& operator=(T&&) noexcept;         \
  ~T()
#define PLATFORM_DEFINE_VALUE(T)                      \
  T::T() = default;                                   \
  T::T(const T&) = default;                           \
  T::T(T&&) noexcept = default;                       \
  T& T::operator=(const T&) = default;                \
  T& T::operator=(T&&) noexcept = default;            \
  T::~T() = default

struct TokenTree;
using TokenStream = Vec<TokenTree>;
// Consecutive trees of a stream, not owned: valid only while that stream
// lives and is not changed. Syntax nodes refer to their input this way.
using TokenSlice = Slice<TokenTree>;

struct TokenTree {
  // Copies and the destructor are compiled once, in token_tree.cpp; moves
  // stay inline: they are the commonest thing done to a tree (a vector
  // growing, a stream spliced into another) and are a few stores each.
  TokenTree();
  TokenTree(const TokenTree&);
  TokenTree(TokenTree&&) noexcept = default;
  TokenTree& operator=(const TokenTree&);
  TokenTree& operator=(TokenTree&&) noexcept = default;
  ~TokenTree();

  // The small members first, so that a tree fills 64 bytes without padding.
  TokenKind kind = TokenKind::Ident;
  // Ident: written as `r#name`.
  bool raw = false;
  // Punct only.
  Spacing spacing = Spacing::Alone;
  // Group only.
  Delimiter delimiter = Delimiter::Parenthesis;
  Span span = call_site;
  // Ident: the name without any `r#`; Literal: the text exactly as written
  // (suffix included); Punct: the one character; Text: the source text,
  // every tree of it at the call site.
  String text;
  // Group only.
  TokenStream stream;

  bool is_ident() const { return kind == TokenKind::Ident; }
  bool is_punct() const { return kind == TokenKind::Punct; }
  bool is_literal() const { return kind == TokenKind::Literal; }
  bool is_group() const { return kind == TokenKind::Group; }
  bool is_text() const { return kind == TokenKind::Text; }
  // A non-raw identifier spelled `word`.
  bool is_ident(Str word) const {
    return kind == TokenKind::Ident && !raw && text == word;
  }
  bool is_punct(char c) const {
    return kind == TokenKind::Punct && text.size() == 1 && text[0] == c;
  }
  char punct_char() const { return text.empty() ? '\0' : text[0]; }
};
// A stream is an array of these, copied and moved all through an expansion.
static_assert(sizeof(TokenTree) == 64, "a token tree fills one cache line");

// Constructors. `make_ident("r#type")` gives a raw identifier `type`.
TokenTree make_ident(Str name, Span span = call_site);
TokenTree make_punct(char c, Spacing spacing = Spacing::Alone,
                     Span span = call_site);
TokenTree make_literal(Str text, Span span = call_site);
TokenTree make_group(Delimiter delimiter, TokenStream stream,
                     Span span = call_site);

// A stream of the one tree, moved in: a braced `TokenStream{tree}` would
// copy it out of its initializer list.
TokenStream stream_of(TokenTree tree);

// Appends copies of `more` to `out`; the rvalue form moves the trees.
void append(TokenStream& out, TokenSlice more);
void append(TokenStream& out, TokenStream&& more);

// Whether a text tree occurs in `stream`, at any depth.
bool has_text(TokenSlice stream);
// `stream` with every text tree, at any depth, replaced by the trees its
// text lexes to (all at the call site): the ordinary trees it stands for.
TokenStream materialize(const TokenStream& stream);
TokenStream materialize(TokenStream&& stream);

// Printing in compact source form, as messages and docs show tokens:
// `(1)`, `[[u8; 2]; 3]`, `Option<Mode, u8>`, `u32::MAX`, `&'a mut T`,
// `0x1F`, `r#type`. An invisible group prints its contents only.
String to_string(const TokenTree& tree);
String to_string(TokenSlice stream);

// The body of a string literal holding `text`, quotes not included: `\`,
// `"`, `\n`, `\r`, `\t`, `\0` and other control characters escaped the way
// Rust's `escape_debug` does (`\u{1b}`); with `escape_single_quote`, also
// `'`, as `char::escape_debug` does for the doc comments rustc hands over.
String escape_debug(Str text, bool escape_single_quote = false);

// First and last span of a stream (call site when empty); for a group as
// the last tree, its own span; a text tree's are the call site.
Span first_span(TokenSlice stream);
Span last_span(TokenSlice stream);

}  // namespace platform
