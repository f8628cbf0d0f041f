#include "platform/quote.h"

#include <string>

#include "platform/lexer.h"

namespace platform {

namespace {

const Binding* find_binding(std::initializer_list<Binding> bindings,
                            std::string_view name) {
  for (const Binding& binding : bindings) {
    if (binding.name == name) return &binding;
  }
  return nullptr;
}

// Replaces each `$name` of `tmpl` (groups included) by its binding.
Status substitute(const TokenStream& tmpl,
                  std::initializer_list<Binding> bindings, TokenStream& out) {
  for (size_t i = 0; i < tmpl.size(); ++i) {
    const TokenTree& tree = tmpl[i];
    if (tree.is_punct('$') && i + 1 < tmpl.size() && tmpl[i + 1].is_ident()) {
      const TokenTree& name = tmpl[i + 1];
      const Binding* binding = find_binding(bindings, name.text);
      if (binding == nullptr || name.raw) {
        return abort_error("quote: no binding for placeholder $" +
                           to_string(name));
      }
      append(out, binding->tokens);
      ++i;
      continue;
    }
    if (tree.is_group()) {
      TokenStream inner;
      RETURN_IF_ERROR(substitute(tree.stream, bindings, inner));
      out.push_back(make_group(tree.delimiter, std::move(inner), tree.span));
      continue;
    }
    out.push_back(tree);
  }
  return ok_status();
}

}  // namespace

Result<TokenStream> quote(std::string_view tmpl,
                          std::initializer_list<Binding> bindings) {
  ASSIGN_OR_RETURN(TokenStream lexed, lex_call_site(tmpl));
  TokenStream out;
  RETURN_IF_ERROR(substitute(lexed, bindings, out));
  return out;
}

TokenStream usize_literal(uint64_t value) {
  return {make_literal(std::to_string(value) + "usize")};
}

TokenStream string_literal(std::string_view text) {
  return {make_literal("\"" + escape_debug(text) + "\"")};
}

TokenStream raw_string_literal(std::string_view text) {
  // One more `#` than the longest `"#…` run inside, so nothing in the
  // text can close the literal early.
  size_t hashes = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '"') continue;
    size_t run = 0;
    while (i + 1 + run < text.size() && text[i + 1 + run] == '#') ++run;
    if (run + 1 > hashes) hashes = run + 1;
  }
  const std::string fence(hashes, '#');
  return {make_literal("r" + fence + "\"" + std::string(text) + "\"" + fence)};
}

TokenStream ident_tokens(std::string_view name) { return {make_ident(name)}; }

Builder& Builder::ident(std::string_view name, Span span) {
  tokens_.push_back(make_ident(name, span));
  return *this;
}

Builder& Builder::punct(std::string_view op, Span span) {
  for (size_t i = 0; i < op.size(); ++i) {
    const Spacing spacing =
        i + 1 < op.size() ? Spacing::Joint : Spacing::Alone;
    tokens_.push_back(make_punct(op[i], spacing, span));
  }
  return *this;
}

Builder& Builder::literal(std::string_view text, Span span) {
  tokens_.push_back(make_literal(text, span));
  return *this;
}

Builder& Builder::usize(uint64_t value) {
  platform::append(tokens_, usize_literal(value));
  return *this;
}

Builder& Builder::string(std::string_view text) {
  platform::append(tokens_, string_literal(text));
  return *this;
}

Builder& Builder::group(Delimiter delimiter, TokenStream inner, Span span) {
  tokens_.push_back(make_group(delimiter, std::move(inner), span));
  return *this;
}

Builder& Builder::append(const TokenStream& tokens) {
  platform::append(tokens_, tokens);
  return *this;
}

Builder& Builder::append(const TokenTree& tree) {
  tokens_.push_back(tree);
  return *this;
}

Builder& Builder::quote(std::string_view tmpl,
                        std::initializer_list<Binding> bindings) {
  Result<TokenStream> expanded = platform::quote(tmpl, bindings);
  if (!expanded.ok()) {
    // The first fault is the one worth reporting; later pieces are skipped.
    if (!error_) error_ = std::move(expanded).error();
    return *this;
  }
  platform::append(tokens_, *expanded);
  return *this;
}

Builder& Builder::join(const std::vector<TokenStream>& items,
                       std::string_view separator) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0 && !separator.empty()) punct(separator);
    platform::append(tokens_, items[i]);
  }
  return *this;
}

Result<TokenStream> Builder::take() {
  if (error_) return *std::move(error_);
  return std::move(tokens_);
}

}  // namespace platform
