// Accessors and the type-state builder of a bitfield struct.
//
// Every expression here is emitted exactly as the generated code needs it:
// masks are never folded into constants, parentheses are those of the
// templates, and the numbers the generator computes are `usize` literals.
// The accessors only look at the storage width; the builder also at the
// declared width (its completeness test and its start value).
#include "bitfield/codegen.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bit_size.h"
#include "platform/function_ref.h"
#include "platform/quote.h"

using namespace platform::literals;

namespace bitfield::codegen {

namespace {

using platform::Binding;
using platform::Delimiter;
using platform::Result;
using platform::Status;
using platform::TokenSlice;
using platform::TokenStream;
using platform::TokenTree;
using platform::u128;

using platform::stream_of;

TokenStream tokens_of(const std::vector<platform::TokenSlice>& attrs) {
  size_t size = 0;
  for (platform::TokenSlice attr : attrs) size += attr.size();
  TokenStream out;
  out.reserve(size);
  for (platform::TokenSlice attr : attrs) platform::append(out, attr);
  return out;
}

// The pieces joined by `|` inside one pair of parentheses: `(a | b | c)`.
Result<TokenStream> or_of(std::vector<TokenStream>&& pieces) {
  platform::TokenWriter joined;
  joined.join(std::move(pieces), "|");
  ASSIGN_OR_RETURN(TokenStream inner, joined.take());
  return stream_of(platform::make_group(Delimiter::Parenthesis, std::move(inner)));
}

// A reversed or empty range is 0 bits long.
size_t range_length(const BitRange& range) {
  return range.end > range.start ? range.end - range.start : 0;
}

platform::Error internal_error(std::string_view what) {
  return platform::abort_error("bitfield!: internal error: " + std::string(what));
}

// The message of a failed `assert_eq!(start, 0)`: a plain field as wide as
// the storage must start at bit 0.
platform::Error whole_storage_offset_error(size_t start) {
  return platform::abort_error("assertion `left == right` failed\n  left: " +
                               std::to_string(start) + "\n right: 0");
}

// ---------------------------------------------------------------- reads

// Moves every start position to element `index` of an array field.
Result<TokenStream> offset_term(const FieldDefinition& field) {
  if (!field.array) return TokenStream{};
  return platform::quote(
      "+ index * $stride"_tmpl,
      {{"stride", platform::usize_literal(field.array->stride)}});
}

// One piece per range of the field, joined by `|` in one pair of
// parentheses. `piece` is given the range, its length and its position in
// the packed value, where the first range takes the lowest bits.
using RangePiece = platform::FunctionRef<Result<TokenStream>(
    const BitRange& range, size_t len, size_t pos)>;

Result<TokenStream> or_of_ranges(const FieldDefinition& field,
                                 RangePiece piece) {
  std::vector<TokenStream> pieces;
  size_t pos = 0;
  for (const BitRange& range : field.bit_ranges) {
    size_t len = range_length(range);
    ASSIGN_OR_RETURN(TokenStream tokens, piece(range, len, pos));
    pieces.push_back(std::move(tokens));
    pos += len;
  }
  return or_of(std::move(pieces));
}

// The field's ranges gathered into one value of the storage type.
Result<TokenStream> getter_packed(const FieldDefinition& field,
                                  const TokenStream& offset,
                                  const TokenTree& one) {
  return or_of_ranges(field, [&](const BitRange& range, size_t len, size_t pos) {
    return platform::quote(
        "(((self.raw_value >> ($start $offset)) & (($one << $len) - $one)) "
        "<< $pos)"_tmpl,
        {{"start", platform::usize_literal(range.start)},
         {"offset", offset},
         {"one", stream_of(one)},
         {"len", platform::usize_literal(len)},
         {"pos", platform::usize_literal(pos)}});
  });
}

Result<TokenStream> extracted_bits(const TokenTree& one,
                                   const FieldDefinition& field,
                                   BaseDataSize base_data_size,
                                   size_t number_of_bits) {
  ASSIGN_OR_RETURN(TokenStream offset, offset_term(field));
  if (field.bit_ranges.empty()) return internal_error("field without bits");
  const BitRange& first = field.bit_ranges.front();

  if (field.type_bits == 0) {
    return platform::quote("(self.raw_value & ($one << ($start $offset))) != 0"_tmpl,
                           {{"one", stream_of(one)},
                            {"start", platform::usize_literal(first.start)},
                            {"offset", offset}});
  }

  if (field.is_plain_int) {
    if (field.bit_ranges.size() == 1 &&
        range_length(first) == base_data_size.built_in_size) {
      if (first.start != 0) return whole_storage_offset_error(first.start);
      return platform::quote("self.raw_value as $raw"_tmpl,
                             {{"raw", field.raw_type_tokens}});
    }
    ASSIGN_OR_RETURN(TokenStream packed, getter_packed(field, offset, one));
    return platform::quote("$packed as $raw"_tmpl, {{"packed", std::move(packed)},
                                               {"raw", field.raw_type_tokens}});
  }

  // slimnum's odd type of the field's width, read out of the storage:
  // `slimnum::u3::extract_u16(…)`.
  TokenStream odd = platform::ident_tokens(bit_size::unsigned_name(number_of_bits));
  TokenStream extract = platform::ident_tokens(
      "extract_" + bit_size::unsigned_name(base_data_size.built_in_size));
  if (field.bit_ranges.size() == 1) {
    return platform::quote(
        "slimnum::$odd::$extract(self.raw_value, $start $offset)"_tmpl,
        {{"odd", std::move(odd)},
         {"extract", std::move(extract)},
         {"start", platform::usize_literal(first.start)},
         {"offset", std::move(offset)}});
  }
  ASSIGN_OR_RETURN(TokenStream packed, getter_packed(field, offset, one));
  return platform::quote("slimnum::$odd::$extract($packed, 0)"_tmpl,
                         {{"odd", std::move(odd)},
                          {"extract", std::move(extract)},
                          {"packed", std::move(packed)}});
}

// ---------------------------------------------------------------- writes

// The field's bits over the storage (of element 0 for an array).
Result<TokenStream> setter_mask(const TokenTree& one,
                                const FieldDefinition& field) {
  return or_of_ranges(field, [&](const BitRange& range, size_t len, size_t) {
    return platform::quote("((($one << $len) - $one) << $start)"_tmpl,
                           {{"one", stream_of(one)},
                            {"len", platform::usize_literal(len)},
                            {"start", platform::usize_literal(range.start)}});
  });
}

// The bits of `temp` moved to the storage positions of the field's ranges.
Result<TokenStream> setter_new_bits(const TokenTree& one,
                                    const FieldDefinition& field) {
  return or_of_ranges(field, [&](const BitRange& range, size_t len, size_t pos) {
    return platform::quote(
        "(((temp >> $pos) & (($one << $len) - $one)) << $start)"_tmpl,
        {{"pos", platform::usize_literal(pos)},
         {"one", stream_of(one)},
         {"len", platform::usize_literal(len)},
         {"start", platform::usize_literal(range.start)}});
  });
}

// The one range of a field written at `shift`, the position of its lowest
// bit: a bool sets or clears its bit, any other value replaces the range.
Result<TokenStream> single_range_update(bool is_bool, const TokenStream& shift,
                                        const TokenStream& one,
                                        const TokenStream& len,
                                        const TokenStream& value_expression,
                                        TokenSlice base) {
  if (is_bool) {
    return platform::quote(
        "if $value { self.raw_value | ($one << $shift) } "
        "else { self.raw_value & !($one << $shift) }"_tmpl,
        {{"value", value_expression}, {"one", one}, {"shift", shift}});
  }
  return platform::quote(
      "(self.raw_value & !((($one << $len) - $one) << $shift)) | "
      "(($value as $base) << $shift)"_tmpl,
      {{"one", one},
       {"len", len},
       {"shift", shift},
       {"value", value_expression},
       {"base", base}});
}

Result<TokenStream> setter_new_raw_value(const TokenTree& one,
                                         const TokenStream& value_expression,
                                         const FieldDefinition& field,
                                         BaseDataSize base_data_size,
                                         TokenSlice base) {
  if (field.bit_ranges.empty()) return internal_error("field without bits");
  const BitRange& first = field.bit_ranges.front();
  bool is_bool = field.int_width && *field.int_width == 0;
  bool single_range = is_bool || field.bit_ranges.size() == 1;
  TokenStream one_tokens = stream_of(one);
  TokenStream start = platform::usize_literal(first.start);
  TokenStream len = platform::usize_literal(range_length(first));

  if (field.array) {
    TokenStream stride = platform::usize_literal(field.array->stride);
    if (single_range) {
      // Element `index` begins at `effective_index`.
      ASSIGN_OR_RETURN(
          TokenStream update,
          single_range_update(is_bool, platform::ident_tokens("effective_index"),
                              one_tokens, len, value_expression, base));
      return platform::quote(
          "{ let effective_index = $start + index * $stride; $update }"_tmpl,
          {{"start", start}, {"stride", stride}, {"update", update}});
    }
    ASSIGN_OR_RETURN(TokenStream mask, setter_mask(one, field));
    ASSIGN_OR_RETURN(TokenStream new_bits, setter_new_bits(one, field));
    return platform::quote(
        "{ let temp = $value as $base; const MASK: $base = $mask; "
        "self.raw_value & (!(MASK << (index * $stride))) | "
        "($new_bits << (index * $stride)) }"_tmpl,
        {{"value", value_expression},
         {"base", base},
         {"mask", std::move(mask)},
         {"stride", stride},
         {"new_bits", std::move(new_bits)}});
  }

  if (single_range) {
    if (!is_bool && range_length(first) == base_data_size.built_in_size) {
      if (first.start != 0) return whole_storage_offset_error(first.start);
      return platform::quote("$value as $base"_tmpl,
                             {{"value", value_expression}, {"base", base}});
    }
    return single_range_update(is_bool, start, one_tokens, len,
                               value_expression, base);
  }
  ASSIGN_OR_RETURN(TokenStream mask, setter_mask(one, field));
  ASSIGN_OR_RETURN(TokenStream new_bits, setter_new_bits(one, field));
  return platform::quote(
      "{ let temp = $value as $base; const CLEAR_MASK: $base = !($mask); "
      "self.raw_value & CLEAR_MASK | $new_bits }"_tmpl,
      {{"value", value_expression},
       {"base", base},
       {"mask", std::move(mask)},
       {"new_bits", std::move(new_bits)}});
}

// ---------------------------------------------------------------- accessors

// The setter's argument as the plain integer or bool that gets stored.
Result<TokenStream> value_expression(const FieldDefinition& field) {
  if (field.enum_type.kind == CustomType::Kind::Absent) {
    if (!field.is_plain_int) return platform::quote("field_value.value()"_tmpl);
    if (field.unsigned_field_type) {
      return platform::quote("field_value as $unsigned"_tmpl,
                             {{"unsigned", *field.unsigned_field_type}});
    }
    return platform::quote("field_value"_tmpl);
  }
  if (field.is_plain_int) return platform::quote("field_value.raw_value()"_tmpl);
  return platform::quote("field_value.raw_value().value()"_tmpl);
}

bool has_generic_arguments(const platform::Type& type) {
  if (type.kind != platform::Type::Kind::Path) return false;
  for (const platform::PathSegment& segment : type.path.segments) {
    if (segment.arguments.kind != platform::PathArguments::Kind::None) {
      return true;
    }
  }
  return false;
}

// A user type in front of `::` and one of its associated functions. Before
// `::`, `Wrapped<u8>::f()` reads as two comparisons, so a type with generic
// arguments takes the qualified form `<Wrapped<u8>>::f()`.
Result<TokenStream> associated_prefix(const platform::Type& type) {
  if (!has_generic_arguments(type)) {
    return TokenStream(type.tokens.begin(), type.tokens.end());
  }
  return platform::quote("<$type>"_tmpl, {{"type", type.tokens}});
}

// The getter's body: the extracted bits, for a user type handed to its
// `new_with_raw_value`.
Result<TokenStream> getter_body(const TokenTree& one,
                                const FieldDefinition& field,
                                BaseDataSize base_data_size) {
  size_t number_of_bits = 0;
  for (const BitRange& range : field.bit_ranges) number_of_bits += range_length(range);
  ASSIGN_OR_RETURN(TokenStream read,
                   extracted_bits(one, field, base_data_size, number_of_bits));
  if (field.enum_type.kind != CustomType::Kind::Enum) return read;
  if (!field.enum_type.type) return internal_error("user type missing");
  ASSIGN_OR_RETURN(TokenStream enum_type,
                   associated_prefix(*field.enum_type.type));
  return platform::quote(
      "let extracted_bits = $read; "
      "$enum_type::new_with_raw_value(extracted_bits)"_tmpl,
      {{"read", std::move(read)}, {"enum_type", std::move(enum_type)}});
}

// `with_` and `set_`, each given the new raw value.
Status append_setters(platform::TokenWriter& out, const FieldDefinition& field,
                      const TokenStream& docs, const TokenStream& count,
                      TokenStream new_raw_value) {
  ASSIGN_OR_RETURN(TokenTree set_name, setter_name(field.name));
  ASSIGN_OR_RETURN(TokenTree with, with_name(field.name));
  TokenSlice ty = *field.write_type;
  if (field.array) {
    out.quote(
        "$docs #[inline] pub const fn $with(&self, index: usize, "
        "field_value: $ty) -> Self { ::core::assert!(index < $count); "
        "Self { raw_value: $new } }"_tmpl,
        {{"docs", docs},
         {"with", stream_of(with)},
         {"ty", ty},
         {"count", count},
         {"new", new_raw_value}});
    out.quote(
        "$docs #[inline] pub fn $set(&mut self, index: usize, "
        "field_value: $ty) { ::core::assert!(index < $count); "
        "self.raw_value = $new; }"_tmpl,
        {{"docs", docs},
         {"set", stream_of(set_name)},
         {"ty", ty},
         {"count", count},
         {"new", new_raw_value}});
    return platform::ok_status();
  }
  out.quote(
      "$docs #[inline] pub const fn $with(&self, field_value: $ty) -> Self "
      "{ Self { raw_value: $new } }"_tmpl,
      {{"docs", docs},
       {"with", stream_of(with)},
       {"ty", ty},
       {"new", new_raw_value}});
  // `{ self.raw_value = $new; }`, the value's last use moved in.
  out.quote("$docs #[inline] pub fn $set(&mut self, field_value: $ty)"_tmpl,
            {{"docs", docs}, {"set", stream_of(set_name)}, {"ty", ty}});
  platform::TokenWriter set_body;
  set_body.quote("self.raw_value ="_tmpl).append(std::move(new_raw_value)).punct(";");
  ASSIGN_OR_RETURN(TokenStream set_tokens, set_body.take());
  out.group(Delimiter::Brace, std::move(set_tokens));
  return platform::ok_status();
}

Result<TokenStream> field_accessors(const TokenTree& one,
                                    BaseDataSize base_data_size,
                                    TokenSlice internal_base_data_type,
                                    const FieldDefinition& field) {
  TokenStream docs = tokens_of(field.doc_attrs);
  TokenStream name = stream_of(field.name);
  TokenStream count;
  if (field.array) count = platform::usize_literal(field.array->count);
  platform::TokenWriter out;

  if (field.read_type) {
    ASSIGN_OR_RETURN(TokenStream body, getter_body(one, field, base_data_size));
    if (field.array) {
      out.quote(
          "$docs #[inline] pub const fn $name(&self, index: usize) -> $ty "
          "{ ::core::assert!(index < $count); $body }"_tmpl,
          {{"docs", docs},
           {"name", name},
           {"ty", *field.read_type},
           {"count", count},
           {"body", std::move(body)}});
    } else {
      // `{ $body }`, with the body moved in rather than copied.
      out.quote("$docs #[inline] pub const fn $name(&self) -> $ty"_tmpl,
                {{"docs", docs},
                 {"name", name},
                 {"ty", *field.read_type}});
      out.group(Delimiter::Brace, std::move(body));
    }
  }

  if (field.write_type) {
    ASSIGN_OR_RETURN(TokenStream value, value_expression(field));
    ASSIGN_OR_RETURN(TokenStream new_raw_value,
                     setter_new_raw_value(one, value, field, base_data_size,
                                          internal_base_data_type));
    RETURN_IF_ERROR(
        append_setters(out, field, docs, count, std::move(new_raw_value)));
  }
  return out.take();
}

// ---------------------------------------------------------------- builder

constexpr u128 kAllOnes = ~static_cast<u128>(0);

// The bits of a range in 128-bit arithmetic, shift counts taken modulo 128.
u128 range_mask(size_t start, size_t len) {
  if (len == 128) return kAllOnes;
  u128 low = (static_cast<u128>(1) << (len % 128)) - 1;
  return low << (start % 128);
}

// The union of the masks of `count` copies of `ranges`, copy i moved up by
// i × stride; none when two pieces share a bit.
std::optional<u128> copies_mask(const std::vector<BitRange>& ranges,
                                size_t stride, size_t count) {
  u128 seen = 0;
  for (size_t i = 0; i < count; ++i) {
    for (const BitRange& range : ranges) {
      u128 mask = range_mask(range.start + i * stride, range_length(range));
      if ((mask & seen) != 0) return std::nullopt;
      seen |= mask;
    }
  }
  return seen;
}

int count_ones(u128 value) {
  int count = 0;
  for (; value != 0; value &= value - 1) ++count;
  return count;
}

Result<TokenStream> mask_literal(u128 mask) {
  return stream_of(platform::make_literal("0x" + platform::to_hex(mask)));
}

Result<TokenStream> doc_attribute(std::string_view text) {
  return platform::quote("#[doc = $text]"_tmpl,
                         {{"text", platform::raw_string_literal(text)}});
}

// The builder type `PartialS` and the struct `S`.
struct BuilderNames {
  TokenStream builder;
  TokenStream name;
};

// What one writable field adds to the builder: the bits it writes, and the
// argument type and body of its `with_` method.
struct BuilderStep {
  u128 mask = 0;
  TokenTree with;
  TokenStream argument_type;
  TokenStream update;
};

// None when the field writes some bit twice: two of an array's elements,
// or two ranges of a non-contiguous field, overlap.
Result<std::optional<BuilderStep>> builder_step(const FieldDefinition& field) {
  BuilderStep step;
  ASSIGN_OR_RETURN(step.with, with_name(field.name));
  platform::TokenWriter update;
  if (field.array) {
    std::optional<u128> mask =
        copies_mask(field.bit_ranges, field.array->stride, field.array->count);
    if (!mask) return std::optional<BuilderStep>{};
    step.mask = *mask;
    update.ident("self").punct(".").literal("0");
    for (size_t i = 0; i < field.array->count; ++i) {
      update.quote(".$with($i, value[$i])"_tmpl,
                   {{"with", stream_of(step.with)},
                    {"i", platform::usize_literal(i)}});
    }
    ASSIGN_OR_RETURN(
        step.argument_type,
        platform::quote("[$ty; $count]"_tmpl,
                        {{"ty", *field.write_type},
                         {"count", platform::usize_literal(field.array->count)}}));
  } else {
    if (field.bit_ranges.size() == 1) {
      const BitRange& range = field.bit_ranges.front();
      step.mask = range_mask(range.start, range_length(range));
    } else {
      std::optional<u128> mask = copies_mask(field.bit_ranges, 0, 1);
      if (!mask) return std::optional<BuilderStep>{};
      step.mask = *mask;
    }
    // `0.` is one float literal, as the host lexer reads `self.0.with_x`.
    update.ident("self").punct(".").literal("0.").append(step.with).group(
        Delimiter::Parenthesis, stream_of(platform::make_ident("value")));
    step.argument_type =
        TokenStream(field.write_type->begin(), field.write_type->end());
  }
  ASSIGN_OR_RETURN(step.update, update.take());
  return std::optional<BuilderStep>{std::move(step)};
}

// The body of `builder()`: the builder around the default, or around zero
// (for an odd base, slimnum's zero of the base data type).
Result<TokenStream> builder_start(const BuilderNames& names, bool has_default,
                                  BaseDataSize base_data_size,
                                  const TokenTree& base_data_type) {
  if (has_default) {
    return platform::quote("$builder($name::DEFAULT)"_tmpl,
                           {{"builder", names.builder}, {"name", names.name}});
  }
  if (base_data_size.is_regular()) {
    return platform::quote("$builder($name::new_with_raw_value(0))"_tmpl,
                           {{"builder", names.builder}, {"name", names.name}});
  }
  return platform::quote(
      "const ZERO: $base = $base::new(0); "
      "$builder($name::new_with_raw_value(ZERO))"_tmpl,
      {{"base", stream_of(base_data_type)},
       {"builder", names.builder},
       {"name", names.name}});
}

}  // namespace

Result<std::vector<TokenStream>> generate(
    const std::vector<FieldDefinition>& fields, BaseDataSize base_data_size,
    TokenSlice internal_base_data_type) {
  // The masks' 1, of the storage type: `1u16`.
  const TokenTree one = platform::make_literal(
      "1" + bit_size::unsigned_name(base_data_size.built_in_size));

  std::vector<TokenStream> accessors;
  accessors.reserve(fields.size());
  for (const FieldDefinition& field : fields) {
    ASSIGN_OR_RETURN(TokenStream stream,
                     field_accessors(one, base_data_size,
                                     internal_base_data_type, field));
    accessors.push_back(std::move(stream));
  }
  return accessors;
}

bool ranges_have_self_overlap(const std::vector<BitRange>& ranges,
                              size_t stride, size_t count) {
  return !copies_mask(ranges, stride, count).has_value();
}

Result<BuilderParts> make_builder(const TokenTree& struct_name, bool has_default,
                                  const platform::Visibility& visibility,
                                  TokenSlice internal_base_data_type,
                                  const TokenTree& base_data_type,
                                  BaseDataSize base_data_size,
                                  const std::vector<FieldDefinition>& fields) {
  // `text` holds the name without any `r#`, so a raw struct name such as
  // `r#Type` still gives the identifier `PartialType`.
  const BuilderNames names{
      .builder = stream_of(platform::make_ident("Partial" + struct_name.text)),
      .name = stream_of(struct_name)};
  const BuilderParts no_builder;

  u128 written = 0;
  ASSIGN_OR_RETURN(TokenStream current_mask, mask_literal(0));

  BuilderParts result;
  ASSIGN_OR_RETURN(
      TokenStream declaration_doc,
      doc_attribute(" A builder that offers `build` once every writable field "
                    "has been set"));
  ASSIGN_OR_RETURN(
      TokenStream declaration,
      platform::quote("$doc $vis struct $builder<const MASK: $base>($name);"_tmpl,
                      {{"doc", declaration_doc},
                       {"vis", visibility.tokens},
                       {"builder", names.builder},
                       {"base", internal_base_data_type},
                       {"name", names.name}}));
  result.builder_items.push_back(std::move(declaration));

  // Each writable field moves the builder from the bits written before it
  // to those and its own; no bit may be written twice.
  for (const FieldDefinition& field : fields) {
    if (!field.write_type) continue;
    ASSIGN_OR_RETURN(std::optional<BuilderStep> step, builder_step(field));
    if (!step || (step->mask & written) != 0) return no_builder;
    TokenStream previous_mask = std::move(current_mask);
    written |= step->mask;
    ASSIGN_OR_RETURN(current_mask, mask_literal(written));
    ASSIGN_OR_RETURN(
        TokenStream block,
        platform::quote(
            "impl $builder<$previous> { $docs pub const fn $with(&self, "
            "value: $arg) -> $builder<$next> { $builder($update) } }"_tmpl,
            {{"builder", names.builder},
             {"previous", std::move(previous_mask)},
             {"docs", tokens_of(field.doc_attrs)},
             {"with", stream_of(step->with)},
             {"arg", std::move(step->argument_type)},
             {"next", current_mask},
             {"update", std::move(step->update)}}));
    result.builder_items.push_back(std::move(block));
  }

  if (static_cast<size_t>(count_ones(written)) != base_data_size.size &&
      !has_default) {
    return no_builder;
  }

  ASSIGN_OR_RETURN(
      TokenStream build_doc,
      doc_attribute(" Builds the bitfield from the values passed into this builder"));
  ASSIGN_OR_RETURN(
      TokenStream build_block,
      platform::quote("impl $builder<$mask> { $doc pub const fn build(&self) "
                      "-> $name { self.0 } }"_tmpl,
                      {{"builder", names.builder},
                       {"mask", current_mask},
                       {"doc", std::move(build_doc)},
                       {"name", names.name}}));
  result.builder_items.push_back(std::move(build_block));

  ASSIGN_OR_RETURN(TokenStream start,
                   builder_start(names, has_default, base_data_size,
                                 base_data_type));
  ASSIGN_OR_RETURN(
      TokenStream builder_doc,
      doc_attribute(" Creates a builder for this bitfield which ensures that all "
                    "writable fields are initialized"));
  ASSIGN_OR_RETURN(
      result.builder_fn,
      platform::quote("$doc pub const fn builder() -> $builder<0> { $start }"_tmpl,
                      {{"doc", std::move(builder_doc)},
                       {"builder", names.builder},
                       {"start", std::move(start)}}));
  return result;
}

}  // namespace bitfield::codegen
