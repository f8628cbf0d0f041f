// Fields of a bitfield struct into field definitions, and the state machine
// that reads the arguments of `#[bit(..)]` / `#[bits(..)]`.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bitfield/field_definition.h"
#include "platform/error.h"
#include "platform/function_ref.h"
#include "platform/optional.h"
#include "platform/syntax.h"
#include "platform/token_tree.h"
#include "platform/vec.h"

namespace bitfield {

namespace parsing {

// One field definition per field, in order, or the first field's failure.
platform::Result<platform::Vec<FieldDefinition>> parse(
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
  // The payloads: `Number`(n) to `RangeOpen`(n) hold the first number of the
  // argument (a bit, or a range's first bit), `BitRange`(n, m) the inclusive
  // range n..=m, `StrideValue`(n) the stride. Other states hold none.
  size_t n = 0;
  size_t m = 0;

  using OnArgument = platform::FunctionRef<platform::Status(
      const ArgumentParser& state, bool in_array, uint32_t group_number)>;

  static platform::Status parse_argument_tokens(
      platform::TokenSlice tokens, bool in_array,
      const OnArgument& on_argument, platform::Optional<uint32_t> group);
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
