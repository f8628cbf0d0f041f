// What the field parser makes and the code generator reads: the base
// widths, one record per field, and the names of a field's setters. The
// generator needs nothing else of the bitfield front end.
//
// A field definition refers to the struct it was read from: its slices and
// nodes are views of the macro's input (or of bit_size's table of plain
// types), so it is valid while that input lives, which is the whole
// expansion. Only what is built here, the getter's type, is owned.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/error.h"
#include "platform/optional.h"
#include "platform/syntax.h"
#include "platform/token_tree.h"
#include "platform/vec.h"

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
  platform::Optional<platform::Type> type;  // present exactly for Enum (a view)
};

struct FieldDefinition {
  PLATFORM_OUT_OF_LINE_VALUE(FieldDefinition);

  platform::TokenTree name;
  platform::Vec<BitRange> bit_ranges;  // of element 0 for an array
  platform::Optional<ArrayInfo> array;
  platform::Optional<size_t> int_width;   // 0 for bool; absent for a user type
  size_t type_bits = 0;
  platform::Optional<platform::TokenSlice> unsigned_field_type;  // for `iN`: `uN`
  // The getter's type, present for read access; built for `Option<E>`
  // (`Result<E, raw>`), a copy of the declared type otherwise.
  platform::Optional<platform::TokenStream> read_type;
  // The setters' type, present for write access.
  platform::Optional<platform::TokenSlice> write_type;
  platform::TokenSlice raw_type_tokens;
  CustomType enum_type;
  // Each `#[doc …]` attribute as written, `#` to `]`.
  platform::Vec<platform::TokenSlice> doc_attrs;
  bool is_plain_int = false;
};

// "with_" / "set_" followed by the field's name without a leading "r#",
// with the call-site span.
platform::Result<platform::TokenTree> with_name(const platform::TokenTree& name);
platform::Result<platform::TokenTree> setter_name(const platform::TokenTree& name);

}  // namespace bitfield
