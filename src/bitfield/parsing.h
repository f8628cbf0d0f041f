// Fields of a bitfield struct into field definitions, and the state machine
// that reads the arguments of `#[bit(..)]` / `#[bits(..)]`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "bitfield/mod.h"
#include "platform/error.h"
#include "platform/function_ref.h"
#include "platform/syntax.h"
#include "platform/token_tree.h"

namespace bitfield {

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

namespace parsing {

// One field definition per field, in order, or the first field's failure.
platform::Result<std::vector<FieldDefinition>> parse(
    const platform::Fields& fields, BaseDataSize base_data_size);

platform::Result<FieldDefinition> parse_field(size_t built_in_size,
                                              const platform::Field& field);

}  // namespace parsing

// The argument state machine of `bit`/`bits`.
struct ArgumentParser {
  enum class Kind : uint8_t {
    Start, ArrayStart, Number, NumberDot, NumberDotDot, RangeOpen, BitRange,
    Stride, StrideAssign, StrideValue, Read, Write, ReadWrite,
  };
  Kind kind = Kind::Start;
  size_t n = 0;  // Number…RangeOpen, BitRange (start), StrideValue
  size_t m = 0;  // BitRange (end, inclusive)

  using OnArgument = platform::FunctionRef<platform::Status(
      const ArgumentParser& state, bool in_array, uint32_t group_number)>;

  static platform::Status parse_argument_tokens(
      const platform::TokenStream& tokens, bool in_array,
      const OnArgument& on_argument, std::optional<uint32_t> group);
  static platform::Result<ArgumentParser> take_ident(
      ArgumentParser state, const platform::TokenTree& ident);
  static platform::Result<ArgumentParser> take_punct(
      ArgumentParser state, const platform::TokenTree& punct);
  static platform::Result<ArgumentParser> take_literal(
      ArgumentParser state, const platform::TokenTree& literal);
  static platform::Result<size_t> parse_literal_number(
      const platform::TokenTree& literal);
};

}  // namespace bitfield
