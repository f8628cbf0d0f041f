// What the field parser makes and the code generator reads: the base
// widths, one record per field, and the names of a field's setters. The
// generator needs nothing else of the bitfield front end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/error.h"
#include "platform/syntax.h"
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

// Half-open bit range [start, end).
struct BitRange {
  size_t start = 0;
  size_t end = 0;
  friend bool operator==(const BitRange&, const BitRange&) = default;
};

struct ArrayInfo {
  size_t count = 0;
  size_t stride = 0;
  friend bool operator==(const ArrayInfo&, const ArrayInfo&) = default;
};

// The kind of a field's type: built in (`bool`, `uN`, `iN`, odd `uN`) or a
// user type `E` (for `Option<E>`, the inner `E`).
struct CustomType {
  PLATFORM_OUT_OF_LINE_VALUE(CustomType);

  enum class Kind : uint8_t { Absent, Enum };
  Kind kind = Kind::Absent;
  std::optional<platform::Type> type;  // present exactly for Enum
};

struct FieldDefinition {
  PLATFORM_OUT_OF_LINE_VALUE(FieldDefinition);

  platform::TokenTree name;
  std::vector<BitRange> bit_ranges;  // of element 0 for an array
  std::optional<ArrayInfo> array;
  std::optional<size_t> int_width;   // 0 for bool; absent for a user type
  size_t type_bits = 0;
  std::optional<platform::Type> unsigned_field_type;  // for `iN`: `uN`
  std::optional<platform::Type> read_type;
  std::optional<platform::Type> write_type;
  platform::TokenStream raw_type_tokens;
  CustomType enum_type;
  std::vector<platform::Attribute> doc_attrs;
  bool is_plain_int = false;
};

// "with_" / "set_" followed by the field's name without a leading "r#",
// with the call-site span.
platform::Result<platform::TokenTree> with_name(const platform::TokenTree& name);
platform::Result<platform::TokenTree> setter_name(const platform::TokenTree& name);

}  // namespace bitfield
