// Generated code as Rust text with `$name` holes.
//
//   platform::quote("pub const fn $name(&self) -> $ty { $body }"_tmpl,
//                   {{"name", name_tokens}, {"ty", ty_tokens},
//                    {"body", std::move(body)}})
//
// A `Template` reads its text once, into call-site pieces and the holes
// where bindings go: each pair of delimiters is one group, multi-character
// operators (`::`, `->`, `..=`) are joint sequences, and punctuation right
// before a hole is alone (the hole ends the operator). A fixed template is
// written `"…"_tmpl`, which reads it at its first use only; `quote` on a
// plain string (a text built at run time) reads it for that one call.
//
// A fixed template also prepares, once, the text of each longest stretch
// of pieces at one level that holds no hole (groups without holes
// included), printed as the answer encoder prints call-site trees: its
// expansion gives one text tree (token_tree.h) for such a stretch, which
// the encoder copies into the answer as it is. A stretch of one token
// other than a group stays that token, and so does a stretch whose text
// would not lex back to the same trees.
//
// Expanding fills each `$name` with the bound stream, whose tokens keep
// their own spans: a stream bound as an rvalue and used once is moved in,
// any other copied (bind a moved stream under one name only).
// A hole bound to an empty stream (an absent optional value) emits
// nothing. An unknown placeholder or a malformed template is a fault of the
// library and aborts.
//
// A template may also hold text holes, written `` `name` `` (a backtick is
// no Rust token outside strings and comments, and no `$`), which are filled
// with call-site text rather than trees: a number (`Usize{5}` gives
// `5usize`), a word (`Word{"u16"}`), a number's text (`Number{"1u16"}`) or
// code text made by another template (`Snippet`). A text value starts and
// ends with a word, a number or a group, as its kind says; it is never
// empty. The stretch a text hole is in is prepared as pieces of text with
// the holes between them, and an expansion writes the pieces and the values
// into one text tree. Where a value meets a piece, the space the encoder
// would put between them is decided at preparation for each kind of edge,
// so the expansion only looks at the kinds the binding gives. Text holes
// are read in plain templates only (no strings, comments or lifetimes),
// never two next to each other, and only where the stretch around them
// prints as text. `Template::text` expands a template that is all text to
// a `Snippet`, to be the value of another's text hole.
//
// `TokenWriter` appends single pieces where a template is awkward
// (numbers, strings, repetition).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "platform/error.h"
#include "platform/optional.h"
#include "platform/str.h"
#include "platform/token_tree.h"
#include "platform/vec.h"

namespace platform {

// What the edges of a text value are: the first or last token of it is a
// word (an identifier or keyword), a number, or a group's delimiter.
enum class Edge : uint8_t { Word, Number, Group };

// Text values, for text holes.
struct Usize {  // written `5usize`
  uint64_t value;
};
struct Word {  // one identifier or keyword: `u16`, `extract_u16`
  Str text;
};
struct Number {  // one number literal: `1u16`, `0x1F`
  Str text;
};
// Code text with the kinds of its edges, as `Template::text` makes it.
struct Snippet {
  String text;
  Edge first = Edge::Word;
  Edge last = Edge::Word;
};

// Refers to the bound stream or text, which only has to live as long as
// the call: temporaries in the braced list last to the end of the full
// expression.
struct Binding {
  enum class Kind : uint8_t { Trees, Text, Usize };

  // A stream or a slice of one (as a syntax node's tokens): copied in.
  Binding(Str name, TokenSlice tokens)
      : name(name), tokens(tokens) {}
  // A temporary or moved stream: the expansion may take its trees.
  Binding(Str name, TokenStream&& tokens)
      : name(name), tokens(tokens), movable(&tokens) {}
  // Text values.
  Binding(Str name, Usize number)
      : name(name), kind(Kind::Usize), number(number.value),
        first(Edge::Number), last(Edge::Number) {}
  Binding(Str name, Word word)
      : name(name), kind(Kind::Text), text(word.text) {}
  Binding(Str name, Number number)
      : name(name), kind(Kind::Text), text(number.text),
        first(Edge::Number), last(Edge::Number) {}
  Binding(Str name, const Snippet& snippet)
      : name(name), kind(Kind::Text), text(snippet.text),
        first(snippet.first), last(snippet.last) {}

  Str name;
  TokenSlice tokens;
  TokenStream* movable = nullptr;
  Kind kind = Kind::Trees;
  Str text;             // Text
  uint64_t number = 0;  // Usize
  Edge first = Edge::Word;
  Edge last = Edge::Word;
};

class Template {
 public:
  // Reads `text`; a malformed template is kept as the fault that every
  // expansion of it returns.
  explicit Template(Str text);
  // Pieces refer into the template's text: it stays where it was built.
  Template(const Template&) = delete;
  Template& operator=(const Template&) = delete;

  // Appends the expansion to `out`; on a fault `out` is unchanged.
  Status expand_into(std::initializer_list<Binding> bindings,
                     TokenStream& out) const;
  // The text of a template that is one stretch of text (no `$name`, and
  // starting and ending with a word, a number, a group or a text hole).
  Result<Snippet> text(std::initializer_list<Binding> bindings) const;
  // The same text appended to `out`, whose last edge becomes this text's:
  // for texts where nothing goes between the two (after a `|` or `(`,
  // or where `out` is empty).
  Status append_text(std::initializer_list<Binding> bindings, Snippet& out) const;

  // What the text is read into: one piece per token, delimiter or hole.
  struct Piece {
    enum class Kind : uint8_t { Ident, Punct, Literal, Open, Close, Hole, TextHole };
    Kind kind = Kind::Ident;
    Spacing spacing = Spacing::Alone;              // Punct
    Delimiter delimiter = Delimiter::Parenthesis;  // Open
    bool raw = false;                              // Ident
    bool sole = false;  // Hole: no other hole of the template has its name
    uint32_t text_begin = 0;  // the spelling in `spellings_` (Hole: the name)
    uint32_t text_size = 0;
    uint32_t trees = 0;  // Open: pieces directly inside that are trees
    uint32_t holes = 0;  // Open: holes directly inside
    uint32_t close = 0;  // Open: index of its Close
    uint32_t index = 0;  // Hole, TextHole: which hole of the template it is
    uint32_t named = 0;  // Hole, TextHole: the first hole with its name
    // TextHole: whether a space goes before and after the value, one bit
    // per kind of the value's edge there (`Edge`).
    uint8_t space_before = 0;
    uint8_t space_after = 0;
    // The first piece of a prepared stretch: the index after its last
    // piece (0 for any other piece) and its text in `prepared_`; with
    // text holes, its parts in `parts_` instead.
    uint32_t run_end = 0;
    uint32_t run_begin = 0;
    uint32_t run_size = 0;
    uint32_t parts_begin = 0;
    uint32_t parts_end = 0;
  };

  // A piece of a prepared stretch with text holes: its text in
  // `prepared_`, then the text hole at piece `hole` (none for the last).
  struct Part {
    static constexpr uint32_t kNoHole = ~uint32_t{0};
    uint32_t text_begin = 0;
    uint32_t text_size = 0;
    uint32_t hole = kNoHole;
  };

 private:
  // Reads `text` without a copy of it when `borrow`: the template must not
  // outlive the text then (a template read for one call).
  Template(Str text, bool borrow);
  friend Status quote_text_into(Str text,
                                std::initializer_list<Binding> bindings,
                                TokenStream& out);

  // The readers the constructor uses: plain text in one pass, anything
  // else (strings, comments, lifetimes, …) through the lexer.
  bool read_plain(Str text);
  Status read_lexed(const TokenStream& lexed);
  // Appends a piece whose spelling is a copy, kept in `owned_`.
  void add(Piece piece, Str spelling);
  // Appends a piece spelled by `text[begin, end)` of the plain text.
  void add_plain(Piece piece, size_t begin, size_t end);
  // Counts, close indices and the spacing before holes.
  void finish();
  // The text of each hole-free stretch among the pieces [begin, end) of
  // one level, and in the groups with holes there; `trees` is that level's
  // count of trees, a stretch counting as one.
  void prepare_runs(size_t begin, size_t end, uint32_t& trees);
  void prepare_run(size_t begin, size_t end, uint32_t elements, uint32_t& trees);
  // A stretch with text holes: its parts and the spaces at each hole.
  Status prepare_text_run(size_t begin, size_t end, const TokenStream& built);

  Str text_of(const Piece& piece) const {
    return Str(spellings_.data() + piece.text_begin, piece.text_size);
  }
  size_t trees_in(size_t begin, size_t end, uint32_t trees, uint32_t holes,
                  const Binding* const* bound) const;
  // Preparing (`bound` null), a text hole is built as a stand-in of the
  // kind `placeholder`.
  void build(size_t& i, size_t end, const Binding* const* bound,
             TokenStream& out, Edge placeholder = Edge::Word) const;
  // Writes the text of the prepared stretch that starts at `first`.
  void write_run(const Piece& first, const Binding* const* bound,
                 String& out) const;
  // The binding of each hole into `bound` (room for every hole).
  Status bind(std::initializer_list<Binding> bindings, const Binding** bound) const;

  // Where the pieces are spelled: the template's text when it is plain,
  // otherwise the spellings the lexer gave, one after another in `owned_`.
  String owned_;
  Str spellings_;
  String prepared_;  // the texts of the prepared stretches
  Vec<Piece> pieces_;
  uint32_t top_trees_ = 0;  // trees at the top level, holes not counted
  uint32_t top_holes_ = 0;
  Vec<uint32_t> holes_;  // the index of each hole's piece
  Vec<Part> parts_;
  Optional<Error> fault_;
};

// The text of a template as a compile-time value, so that each distinct
// text is a type of its own.
template <size_t N>
struct TemplateText {
  consteval TemplateText(const char (&text)[N]) {
    for (size_t i = 0; i < N; ++i) chars[i] = text[i];
  }
  Str view() const { return Str(chars, N - 1); }
  char chars[N] = {};
};

inline namespace literals {

// `"fn $name()"_tmpl` is that text read once, at its first use: a
// function-local static per distinct text, which is thread-safe.
template <TemplateText text>
const Template& operator""_tmpl() {
  static const Template prepared(text.view());
  return prepared;
}

}  // namespace literals

Result<TokenStream> quote(const Template& tmpl,
                          std::initializer_list<Binding> bindings = {});
Result<TokenStream> quote(Str tmpl,
                          std::initializer_list<Binding> bindings = {});

// One token tree from a value.
TokenStream usize_literal(uint64_t value);  // `5usize`
TokenStream string_literal(Str text);       // escaped `"…"`
TokenStream raw_string_literal(Str text);   // `r"…"` / `r#"…"#`
TokenStream ident_tokens(Str name);         // `r#x` gives raw `x`

class TokenWriter {
 public:
  TokenWriter& ident(Str name, Span span = call_site);
  // Each character of `op` is one punctuation token; all but the last are
  // joint: punct("::"), punct("->"), punct("..=").
  TokenWriter& punct(Str op, Span span = call_site);
  TokenWriter& literal(Str text, Span span = call_site);
  TokenWriter& usize(uint64_t value);
  TokenWriter& string(Str text);
  TokenWriter& group(Delimiter delimiter, TokenStream inner,
                     Span span = call_site);
  TokenWriter& append(const TokenStream& tokens);
  TokenWriter& append(TokenStream&& tokens);
  TokenWriter& append(const TokenTree& tree);
  TokenWriter& append(TokenTree&& tree);
  // Appends the template's expansion; on a fault, appends nothing,
  // remembers the first fault and `take` returns it.
  TokenWriter& quote(const Template& tmpl,
                     std::initializer_list<Binding> bindings = {});
  TokenWriter& quote(Str tmpl,
                     std::initializer_list<Binding> bindings = {});
  // Appends each stream, with `separator` (a punctuation text such as ","
  // or "|", or empty) between them.
  TokenWriter& join(const Vec<TokenStream>& items, Str separator);
  TokenWriter& join(Vec<TokenStream>&& items, Str separator);

  Result<TokenStream> take();
  bool empty() const { return tokens_.empty(); }

 private:
  void keep_first_fault(Status status);

  TokenStream tokens_;
  Optional<Error> error_;
};

}  // namespace platform
