// Helpers for the core's unit tests: items written as source text, the
// expansion run on them, and checks on the output tokens.
//
// `SourceText` lexes the attribute's arguments and the item into one span
// table, the way the compiler numbers both streams of a call, so a test can
// ask which source text an error covers and compare it with a fragment of
// its fixture.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "expand.h"
#include "platform/lexer.h"
#include "platform/optional.h"
#include "platform/str.h"
#include "platform/token_tree.h"
#include "platform/vec.h"

namespace platform {

// How gtest shows the core's texts in a failed check.
inline std::ostream& operator<<(std::ostream& out, Str text) {
  return out << std::string_view(text.data(), text.size());
}
inline std::ostream& operator<<(std::ostream& out, const String& text) {
  return out << text.view();
}

}  // namespace platform

namespace testing_support {

struct SourceText {
  std::string args_text;
  std::string item_text;
  platform::TokenStream args;
  platform::TokenStream item;

  // Per span id (entry 0 is the call site): which text and which bytes.
  enum class Origin : uint8_t { CallSite, Args, Item };
  struct Place {
    Origin origin = Origin::CallSite;
    platform::SourceRange range;
  };
  platform::Vec<Place> places;

  // The source text from the start of `first` to the end of `last`;
  // "<call_site>" for the call site. Spans of different texts, unknown
  // ids or a reversed range give a text in angle brackets that names the
  // fault, so a comparison with a fixture fragment fails visibly.
  std::string covered(platform::Span first, platform::Span last) const;
  std::string covered(platform::Span span) const { return covered(span, span); }
};

// Lexes both texts (arguments from span id 1, the item after them); a
// malformed fixture is a fault of the test and ends the run.
SourceText make_source(std::string_view args, std::string_view item);

// Lexes test text with fresh span ids from 1; a malformed fixture ends the
// run.
platform::TokenStream lex_or_die(std::string_view text);

struct Expanded {
  bool aborted = false;
  std::string message;
  platform::TokenStream tokens;
};

// Runs one macro on source text, as the compiler would call it.
Expanded expand_text(MacroKind kind, std::string_view args,
                     std::string_view item, SourceText* source_out = nullptr);

struct FoundError {
  std::string message;  // unescaped
  std::string covered;  // the source text the error underlines
};

// The first `::core::compile_error! { "…" }` at the top level of `tokens`.
platform::Optional<FoundError> find_compile_error(const platform::TokenStream& tokens,
                                             const SourceText& source);

// Token-by-token comparison with the lexed `expected_source` (kind, text,
// raw flag, delimiter, recursively; spacing and spans ignored).
::testing::AssertionResult tokens_equal(platform::TokenSlice actual,
                                        std::string_view expected_source);

// The value of a plain or raw string literal's text (`"a\n"`, `r#"a"#`),
// escapes resolved; none when `literal` is no string literal.
platform::Optional<std::string> unescape_string_literal(std::string_view literal);

// ------------------------------------------------------------ golden files
//
// An expansion golden file shows the core's output as readable source, so
// a template change shows up as a diff of the generated code. The printer
// is deterministic and faithful to the tokens: a joint punctuation
// character touches the next one, an alone one never does (`::` against
// `: :`), and the printed text lexes back to the same trees and spacing.
// Beyond that, spaces and line breaks only serve the reader: one item,
// statement, field, arm or attribute per line, four spaces of indentation
// per brace, no space inside parentheses or brackets, none before `,`, `;`
// or `.`, after a unary operator, around the angle brackets of generics.
std::string pretty_print(const platform::TokenStream& tokens);

// Lexes `printed` and compares it with `tokens`: kinds, texts, raw flags,
// delimiters and the spacing of every punctuation character that source
// text can show (a joint character before a tree that is no punctuation,
// as the template builder makes before an interpolation, prints touching
// and lexes back alone).
::testing::AssertionResult lexes_back(const platform::TokenStream& tokens,
                                      std::string_view printed);

// The one attribute use of a golden input file: `#[bitfield(...)]` or
// `#[bitenum(...)]` as its first tokens (comments may precede it), then the
// item with any further attributes. The texts are the parts the compiler
// hands to the macro; the offsets say where they start in the file.
struct AttributeUse {
  MacroKind kind = MacroKind::Bitfield;
  std::string args;
  size_t args_offset = 0;
  std::string item;
  size_t item_offset = 0;
};

// The use, or an error message that says what the file lacks.
struct FoundUse {
  platform::Optional<AttributeUse> use;
  std::string error;
};
FoundUse find_attribute_use(std::string_view file_text);

// The whole text of a golden file: the printed output (or the abort
// message), the compile error with the input range it covers, and every
// token that carries a user span, in output order, with the input
// line:column it points at.
std::string render_golden(std::string_view file_text, const AttributeUse& use,
                          const Expanded& expanded, const SourceText& source);

// A line diff of two texts (`-` expected, `+` actual) with a few lines of
// context, cut after `max_lines` lines; empty when they are equal.
std::string line_diff(std::string_view expected, std::string_view actual,
                      size_t max_lines = 80);

}  // namespace testing_support
