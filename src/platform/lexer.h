// Rust source text into token trees.
//
// Serves the template reader (templates beyond plain text), the text trees
// that templates make when they are turned back into trees, the wire
// decoder (text records), the parser's type texts and the tests (items
// written as source). Identifiers and raw identifiers, lifetimes (`'a` is
// a joint `'` and an identifier, as the compiler gives it), every
// punctuation character with its spacing, numbers with suffixes, all
// string, char and byte literal forms, line and block comments (nested).
// Doc comments become `#[doc = "…"]` (`//!` and `/*!` the inner form
// `#![doc = "…"]`), the way the compiler delivers them to a macro.
#pragma once

#include <cstdint>

#include "platform/error.h"
#include "platform/str.h"
#include "platform/token_tree.h"
#include "platform/vec.h"

namespace platform {

// Byte range [begin, end) of the source text that a span covers.
struct SourceRange {
  uint32_t begin = 0;
  uint32_t end = 0;
};

struct Lexed {
  TokenStream tokens;
  // Indexed by span id: `spans[token.span.id]` is the token's source
  // range (for a group, from its opening to its closing delimiter).
  // Entry 0 stands for the call site.
  Vec<SourceRange> spans;
};

// Every token gets a distinct span id, counting up from `first_span_id`
// (must be at least 1). Fails on unbalanced delimiters, unterminated
// literals or comments, characters that start no token, and nesting deeper
// than `kMaxNesting`.
Result<Lexed> lex(Str text, uint32_t first_span_id = 1);

// The delimiter that `(`, `)`, `[`, `]`, `{` or `}` opens or closes.
Delimiter delimiter_of(char c);

// Lexes text the library itself writes (templates, type names): every
// token carries the call-site span. Aborts on malformed text, which would
// be a fault of the library.
Result<TokenStream> lex_call_site(Str text);

}  // namespace platform
