/*
 * Maps bit counts to the plain unsigned integer that stores them, and builds the tokens with which
 * generated code names, makes and reads a storage type. The lookups walk kPlainWidths, so its
 * ascending order decides their answers. base_type holds the range check; qualified_path and
 * constructor go through it first, while reader skips it and relies on the caller having done so.
 */
#include "bit_size.h"

#include <utility>

#include "platform/int128.h"
#include "platform/quote.h"
#include "platform/str.h"
#include "platform/vec.h"

using namespace platform::literals;

namespace bit_size {

using platform::Result;
using platform::TokenStream;
using platform::TokenTree;

namespace {

// A bitenum is stored in at most a `u64`.
constexpr size_t kMaxStorage = 64;

constexpr const char* kInvalidStorageSize =
    "The specified storage size is invalid, valid is in range 1..=64";

// `slimnum::UInt::<base, Nusize>`; `base` keeps the span of the storage
// path so that type errors in the generated code point at the attribute.
Result<TokenStream> slimnum_type(const TokenTree& base, size_t width) {
  return platform::quote("slimnum::UInt::<$base, $width>"_tmpl,
                         {{"base", TokenStream{base}},
                          {"width", platform::usize_literal(width)}});
}

}  // namespace

bool is_plain_width(size_t bits) {
  for (size_t width : kPlainWidths) {
    if (width == bits) return true;
  }
  return false;
}

platform::Optional<size_t> storage_width(size_t bits) {
  for (size_t width : kPlainWidths) {
    // The first hit is the narrowest because the table ascends: 12 fails against 8 and stops at
    // 16.
    if (bits <= width) return width;
  }
  return platform::none;
}

platform::String unsigned_name(size_t bits) { return "u" + platform::to_decimal(bits); }

platform::TokenSlice unsigned_type(size_t bits) {
  // Built once, on the first call, in the order of kPlainWidths; the loop below counts i in step
  // with that table, so 32 finds entry 2.
  static const platform::Vec<TokenStream> kTypes = [] {
    platform::Vec<TokenStream> types;
    for (size_t width : kPlainWidths) {
      types.push_back(platform::stream_of(platform::make_ident(unsigned_name(width))));
    }
    return types;
  }();
  size_t i = 0;
  for (size_t width : kPlainWidths) {
    if (width == bits) return kTypes[i];
    ++i;
  }
  return {};
}

bool is_single_ident(const platform::Path& path) {
  return !path.leading_colon && path.segments.size() == 1 &&
         path.segments[0].arguments.kind ==
             platform::PathArguments::Kind::None;
}

Result<TokenTree> Bits::base_type() const {
  // An identifier holds one span, so it takes the path's first; the error
  // underlines the whole path.
  platform::Span span = platform::first_span(path.tokens);
  platform::Optional<size_t> storage = storage_width(width);
  // Zero needs its own test because storage_width(0) answers 8. A width of 65 to 128 finds 128,
  // which the last test refuses, and a wider one finds none.
  if (width == 0 || !storage || *storage > kMaxStorage) {
    return platform::error_spanned(path.tokens, kInvalidStorageSize);
  }
  return platform::make_ident(unsigned_name(*storage), span);
}

bool Bits::is_slimnum() const {
  // 128 is a plain width but no valid storage, hence the first test. So u12 is wrapped, while u16
  // and slimnum::u12 are not.
  bool regular = width <= kMaxStorage && is_plain_width(width);
  return is_single_ident(path) && !regular;
}

Result<TokenStream> Bits::qualified_path() const {
  // Runs even when the path is returned as written, so a bad width fails in that form too. For u12
  // the base is u16 and the result slimnum::UInt::<u16, 12usize>.
  ASSIGN_OR_RETURN(TokenTree base, base_type());
  if (is_slimnum()) return slimnum_type(base, width);
  return TokenStream(path.tokens.begin(), path.tokens.end());
}

Result<platform::Optional<TokenStream>> Bits::constructor() const {
  ASSIGN_OR_RETURN(TokenTree base, base_type());
  if (!is_slimnum()) return platform::Optional<TokenStream>{};
  ASSIGN_OR_RETURN(TokenStream type, slimnum_type(base, width));
  ASSIGN_OR_RETURN(TokenStream tokens,
                   platform::quote("$type::new"_tmpl, {{"type", std::move(type)}}));
  return platform::Optional<TokenStream>{std::move(tokens)};
}

platform::Optional<TokenStream> Bits::reader() const {
  if (!is_slimnum()) return platform::none;
  TokenStream tokens;
  tokens.push_back(platform::make_punct('.'));
  tokens.push_back(platform::make_ident("value"));
  tokens.push_back(
      platform::make_group(platform::Delimiter::Parenthesis, TokenStream{}));
  return tokens;
}

}  // namespace bit_size
