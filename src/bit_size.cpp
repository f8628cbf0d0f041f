/*
 * Turns a storage type, given as a path and a bit width, into the tokens that generated code uses
 * to name it, construct it and read it. The width picks the smallest of u8, u16, u32 and u64 that
 * holds it, and `is_slimnum` decides whether that integer is wrapped in `slimnum::UInt`. Naming,
 * constructing and reading all branch on that same test, so their tokens agree for one `Bits`.
 */
#include "bit_size.h"

#include <utility>

#include "platform/quote.h"

namespace bit_size {

using platform::Result;
using platform::TokenStream;
using platform::TokenTree;

namespace {

constexpr const char* kInvalidStorageSize =
    "The specified storage size is invalid, valid is in range 1..=64";

// `slimnum::UInt::<base, Nusize>`; `base` keeps the span of the storage
// path so that type errors in the generated code point at the attribute.
Result<TokenStream> slimnum_type(const TokenTree& base, size_t width) {
  return platform::quote("slimnum::UInt::<$base, $width>",
                         {{"base", TokenStream{base}},
                          {"width", platform::usize_literal(width)}});
}

}  // namespace

bool is_single_ident(const platform::Path& path) {
  return !path.leading_colon && path.segments.size() == 1 &&
         path.segments[0].arguments.kind ==
             platform::PathArguments::Kind::None;
}

Result<TokenTree> Bits::base_type() const {
  // An identifier holds one span, so it takes the path's first; the error
  // underlines the whole path.
  platform::Span span = platform::first_span(path.tokens);
  const char* name = nullptr;
  if (width >= 1 && width <= 8) {
    name = "u8";
  } else if (width >= 9 && width <= 16) {
    name = "u16";
  } else if (width >= 17 && width <= 32) {
    name = "u32";
  } else if (width >= 33 && width <= 64) {
    name = "u64";
  }
  // Still null for width 0 and for widths above 64.
  if (name == nullptr) {
    return platform::error_spanned(path.tokens, kInvalidStorageSize);
  }
  return platform::make_ident(name, span);
}

// True for `u5`, which becomes `slimnum::UInt::<u8, 5usize>`. False for `u8`, and also for a
// qualified path such as `a::u5`, whose tokens are used as written.
bool Bits::is_slimnum() const {
  bool regular = width == 8 || width == 16 || width == 32 || width == 64;
  return is_single_ident(path) && !regular;
}

Result<TokenStream> Bits::qualified_path() const {
  // Runs before the branch so that a bad width is an error even when the base goes unused.
  ASSIGN_OR_RETURN(TokenTree base, base_type());
  if (is_slimnum()) return slimnum_type(base, width);
  return path.tokens;
}

Result<std::optional<TokenStream>> Bits::constructor() const {
  ASSIGN_OR_RETURN(TokenTree base, base_type());
  // An empty optional is a success here: the type needs no constructor call.
  if (!is_slimnum()) return std::optional<TokenStream>{};
  ASSIGN_OR_RETURN(TokenStream type, slimnum_type(base, width));
  ASSIGN_OR_RETURN(TokenStream tokens,
                   platform::quote("$type::new", {{"type", std::move(type)}}));
  return std::optional<TokenStream>{std::move(tokens)};
}

// Yields `.value()`, to be appended to an expression. Unlike the two methods above, it does not
// check the width.
std::optional<TokenStream> Bits::reader() const {
  if (!is_slimnum()) return std::nullopt;
  TokenStream tokens;
  tokens.push_back(platform::make_punct('.'));
  tokens.push_back(platform::make_ident("value"));
  tokens.push_back(
      platform::make_group(platform::Delimiter::Parenthesis, TokenStream{}));
  return tokens;
}

}  // namespace bit_size
