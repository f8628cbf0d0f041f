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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "expand.h"
#include "platform/lexer.h"
#include "platform/token_tree.h"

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
  std::vector<Place> places;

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
std::optional<FoundError> find_compile_error(const platform::TokenStream& tokens,
                                             const SourceText& source);

// Token-by-token comparison with the lexed `expected_source` (kind, text,
// raw flag, delimiter, recursively; spacing and spans ignored).
::testing::AssertionResult tokens_equal(const platform::TokenStream& actual,
                                        std::string_view expected_source);

// The value of a plain or raw string literal's text (`"a\n"`, `r#"a"#`),
// escapes resolved; none when `literal` is no string literal.
std::optional<std::string> unescape_string_literal(std::string_view literal);

}  // namespace testing_support
