// The `bitfield` attribute: driver, argument handling and the base widths.
// `BaseDataSize` and the setter names are declared with the field
// definitions (bitfield/field_definition.h).
#pragma once

#include <cstddef>

#include "bitfield/field_definition.h"
#include "platform/error.h"
#include "platform/optional.h"
#include "platform/str.h"
#include "platform/token_tree.h"

namespace bitfield {

// 0 (bool), 8, 16, 32, 64 and 128.
bool is_int_size_regular_type(size_t width);

// The width N of an odd-width `slimnum` type name "uN" (1 to 127, not 8,
// 16, 32 or 64); none otherwise.
platform::Optional<size_t> parse_slimnum_type(platform::Str text);

// The driver. A user error comes back as a non-abort `Error`, whose
// compile-error tokens are then the whole output.
platform::Result<platform::TokenStream> bitfield(
    const platform::TokenStream& args, const platform::TokenStream& item);

}  // namespace bitfield
