// The `bitfield` attribute: driver, argument handling, base widths and the
// setter names.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/error.h"
#include "platform/token_tree.h"

namespace bitfield {

// The base data type as two widths in bits: `built_in_size`, the plain
// integer that stores it (8, 16, 32, 64 or 128), and `size`, the width as
// declared (1 to 128). Regular when they are equal.
struct BaseDataSize {
  size_t built_in_size = 0;
  size_t size = 0;

  // Aborts ("assertion failed: size <= built_in_size") above 128.
  static platform::Result<BaseDataSize> make(size_t size);
  bool is_regular() const { return size == built_in_size; }
};

// 0 (bool), 8, 16, 32, 64 and 128.
bool is_int_size_regular_type(size_t width);

// The width N of an odd-width `slimnum` type name "uN" (1 to 127, not 8,
// 16, 32 or 64); none otherwise.
std::optional<size_t> parse_slimnum_type(std::string_view text);

// "with_" / "set_" followed by the field's name without a leading "r#",
// with the call-site span.
platform::Result<platform::TokenTree> with_name(const platform::TokenTree& name);
platform::Result<platform::TokenTree> setter_name(const platform::TokenTree& name);

// The driver. A user error comes back as a non-abort `Error`, whose
// compile-error tokens are then the whole output.
platform::Result<platform::TokenStream> bitfield(
    const platform::TokenStream& args, const platform::TokenStream& item);

}  // namespace bitfield
