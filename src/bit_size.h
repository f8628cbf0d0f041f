// The width model of both attributes: which widths the plain unsigned
// integers have, which of them stores a given number of bits, and their
// names. Then the storage type of a `bitenum` enum and the pieces of
// generated code it turns into: the plain integer that holds the raw value,
// the raw value's type as the generated code names it, and the conversions
// between the two.
//
// A storage type written as one bare identifier with an odd width (`u3`,
// `u12`) is expressed with `slimnum::UInt`; any other form (`u8`,
// `slimnum::u7`, `::u7`) is taken as written and treated like a plain
// integer.
#pragma once

#include <cstddef>

#include "platform/error.h"
#include "platform/optional.h"
#include "platform/str.h"
#include "platform/syntax.h"
#include "platform/token_tree.h"

namespace bit_size {

// ---------------------------------------------------------------- widths

// The widths of the plain unsigned integers, narrowest first.
inline constexpr size_t kPlainWidths[] = {8, 16, 32, 64, 128};

// 8, 16, 32, 64 or 128.
bool is_plain_width(size_t bits);
// The smallest plain width that holds `bits` (8 for 0); none above 128.
platform::Optional<size_t> storage_width(size_t bits);
// "u" followed by `bits` in decimal: "u16", "u12".
platform::String unsigned_name(size_t bits);
// The type `uN` of a plain width as one identifier with the call-site
// span, from a table that lives as long as the program (so it may stand
// where a node's tokens would); empty for any other width.
platform::TokenSlice unsigned_type(size_t bits);

// ---------------------------------------------------------------- bitenum

struct Bits {
  // As written in the attribute; the last segment is `u` and digits.
  platform::Path path;
  // The value of those digits; 0 and widths above 64 are kept here and
  // refused only by `base_type`.
  size_t width = 0;

  // `u8`, `u16`, `u32` or `u64` with the span of the storage path, or the
  // storage-size error for a width of 0 or above 64.
  platform::Result<platform::TokenTree> base_type() const;
  // A single identifier whose width is not 8, 16, 32 or 64.
  bool is_slimnum() const;
  // `slimnum::UInt::<base, Nusize>` or the path as written.
  platform::Result<platform::TokenStream> qualified_path() const;
  // `slimnum::UInt::<base, Nusize>::new`, or absent.
  platform::Result<platform::Optional<platform::TokenStream>> constructor() const;
  // `.value()`, or absent.
  platform::Optional<platform::TokenStream> reader() const;
};

// No leading `::`, exactly one segment, no generic arguments.
bool is_single_ident(const platform::Path& path);

}  // namespace bit_size
