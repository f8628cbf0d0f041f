// The token template builder.
//
// Generated code is written as Rust text with `$name` placeholders:
//
//   quote("pub const fn $name(&self) -> $ty { $body }",
//         {{"name", name_tokens}, {"ty", ty_tokens}, {"body", body}})
//
// The template is lexed with call-site spans, so each pair of delimiters is
// one group and multi-character operators (`::`, `->`, `..=`) come out as
// joint sequences; each `$name` is replaced by a copy of the bound stream,
// whose tokens keep their own spans. A placeholder bound to an empty stream
// (an absent optional value) emits nothing. An unknown placeholder or a
// malformed template is a fault of the library and aborts.
//
// `Builder` appends single pieces where a template is awkward (numbers,
// strings, repetition).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "platform/error.h"
#include "platform/token_tree.h"

namespace platform {

// Refers to the bound stream, which only has to live as long as the call:
// temporaries in the braced list last to the end of the full expression.
struct Binding {
  std::string_view name;
  const TokenStream& tokens;
};

Result<TokenStream> quote(std::string_view tmpl,
                          std::initializer_list<Binding> bindings = {});

// One token tree from a value.
TokenStream usize_literal(uint64_t value);          // `5usize`
TokenStream string_literal(std::string_view text);  // escaped `"…"`
TokenStream raw_string_literal(std::string_view text);  // `r"…"` / `r#"…"#`
TokenStream ident_tokens(std::string_view name);    // `r#x` gives raw `x`

class Builder {
 public:
  Builder& ident(std::string_view name, Span span = call_site);
  // Each character of `op` is one punctuation token; all but the last are
  // joint: punct("::"), punct("->"), punct("..=").
  Builder& punct(std::string_view op, Span span = call_site);
  Builder& literal(std::string_view text, Span span = call_site);
  Builder& usize(uint64_t value);
  Builder& string(std::string_view text);
  Builder& group(Delimiter delimiter, TokenStream inner,
                 Span span = call_site);
  Builder& append(const TokenStream& tokens);
  Builder& append(TokenStream&& tokens);
  Builder& append(const TokenTree& tree);
  Builder& append(TokenTree&& tree);
  // Appends the template's expansion; on a fault, remembers the error and
  // `take` returns it.
  Builder& quote(std::string_view tmpl,
                 std::initializer_list<Binding> bindings = {});
  // Appends each stream, with `separator` (a punctuation text such as ","
  // or "|", or empty) between them.
  Builder& join(const std::vector<TokenStream>& items,
                std::string_view separator);
  Builder& join(std::vector<TokenStream>&& items, std::string_view separator);

  Result<TokenStream> take();
  bool empty() const { return tokens_.empty(); }

 private:
  TokenStream tokens_;
  std::optional<Error> error_;
};

}  // namespace platform
