// Accessors and the type-state builder of a bitfield struct.
//
// Every expression here is emitted exactly as the generated code needs it:
// masks are never folded into constants, parentheses are those written
// below, and the positions, lengths and counts the generator computes are
// `usize` literals (the builder's masks are unsuffixed hex literals).
// The accessors only look at the storage width; the builder also at the
// declared width (its completeness test and its start value).
#include "bitfield/codegen.h"

#include <cstdint>
#include <utility>

#include "bit_size.h"
#include "platform/function_ref.h"
#include "platform/int128.h"
#include "platform/optional.h"
#include "platform/quote.h"
#include "platform/str.h"
#include "platform/vec.h"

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

// A field's doc attributes, each a slice of the input.
using Docs = platform::Vec<platform::TokenSlice>;

size_t tokens_in(const Docs& docs) {
  size_t size = 0;
  for (platform::TokenSlice doc : docs) size += doc.size();
  return size;
}

void append_docs(TokenStream& out, const Docs& docs) {
  for (platform::TokenSlice doc : docs) platform::append(out, doc);
}

// A reversed or empty range is 0 bits long.
size_t range_length(const BitRange& range) {
  // `end` is exclusive, so 4 to 8 is 4 bits. The comparison also keeps the unsigned subtraction
  // from wrapping.
  return range.end > range.start ? range.end - range.start : 0;
}

platform::Error internal_error(platform::Str what) {
  return platform::abort_error(
      platform::concat({"bitfield!: internal error: ", what}));
}

// The message of a failed `assert_eq!(start, 0)`: a plain field as wide as
// the storage must start at bit 0.
platform::Error whole_storage_offset_error(size_t start) {
  return platform::abort_error(
      platform::concat({"assertion `left == right` failed\n  left: ",
                        platform::to_decimal(start), "\n right: 0"}));
}

// ---------------------------------------------------------------- code text
//
// The expressions of the accessors hold no token of the user's, so they
// are templates whose holes are text holes (platform/quote.h): numbers
// (`Usize`), the storage's words and code text made by other templates
// (`Snippet`). Each goes into the output inside one text tree, which the
// answer encoder copies as it is: nothing is built tree by tree, copied,
// encoded and destroyed again.

using platform::Number;
using platform::Snippet;
using platform::Usize;
using platform::Word;

// The storage type's words: the masks' 1 (`1u16`), the type (`u16`) and
// slimnum's reader of it (`extract_u16`).
struct Storage {
  platform::String one;
  platform::String type;
  platform::String extract;
};

// ---------------------------------------------------------------- reads

// Binds `start` to the position of a field's bit `start`: the number, or
// for an array moved to element `index`, whose text `text` keeps.
Result<Binding> start_of(const FieldDefinition& field, size_t start, Snippet& text) {
  if (!field.array) return Binding("start", Usize{start});
  ASSIGN_OR_RETURN(text, "`start` + index * `stride`"_tmpl.text(
                             {{"start", Usize{start}}, {"stride", Usize{field.array->stride}}}));
  return Binding("start", text);
}

// One part per range of the field, joined by `|` in one pair of
// parentheses. `part` appends the part for the range, its length and its
// position in the packed value, where the first range takes the lowest
// bits; each part is a group, so nothing goes between it and a `|`.
using RangePart = platform::FunctionRef<Status(Snippet& out, const BitRange& range,
                                               size_t len, size_t pos)>;

Result<Snippet> or_of_ranges(const FieldDefinition& field, RangePart part) {
  Snippet out{.text = "(", .first = platform::Edge::Group, .last = platform::Edge::Group};
  out.text.reserve(64 * field.bit_ranges.size());
  size_t pos = 0;
  for (size_t i = 0; i < field.bit_ranges.size(); ++i) {
    if (i > 0) out.text += '|';
    const BitRange& range = field.bit_ranges[i];
    size_t len = range_length(range);
    RETURN_IF_ERROR(part(out, range, len, pos));
    pos += len;
  }
  out.text += ')';
  out.last = platform::Edge::Group;
  return out;
}

// The field's ranges gathered into one value of the storage type, each
// range's bits `((one << len) - one)` moved down to it.
Result<Snippet> packed(const FieldDefinition& field, const Storage& storage) {
  return or_of_ranges(field, [&](Snippet& out, const BitRange& range, size_t len,
                                 size_t pos) -> Status {
    Snippet text;
    ASSIGN_OR_RETURN(Binding start, start_of(field, range.start, text));
    return "(((self.raw_value >> (`start`)) & ((`one` << `len`) - `one`)) << `pos`)"_tmpl
        .append_text({start, {"one", Number{storage.one}},
                      {"len", Usize{len}}, {"pos", Usize{pos}}},
                     out);
  });
}

// How the getter's body reads the bits: a bool, a plain integer (the
// bits go `as` its type) or slimnum's odd type of the field's width.
enum class Read : uint8_t { Bool, PlainInt, Odd };

Read read_of(const FieldDefinition& field) {
  if (field.type_bits == 0) return Read::Bool;
  return field.is_plain_int ? Read::PlainInt : Read::Odd;
}

// The bits read: for a plain integer, the value that goes `as` its type.
Result<Snippet> extracted_bits(const Storage& storage, const FieldDefinition& field,
                               BaseDataSize base_data_size, size_t number_of_bits) {
  if (field.bit_ranges.empty()) return internal_error("field without bits");
  const BitRange& first = field.bit_ranges.front();
  switch (read_of(field)) {
    case Read::Bool: {
      Snippet text;
      ASSIGN_OR_RETURN(Binding start, start_of(field, first.start, text));
      return "(self.raw_value & (`one` << (`start`))) != 0"_tmpl.text(
          {{"one", Number{storage.one}}, start});
    }
    case Read::PlainInt:
      if (field.bit_ranges.size() == 1 &&
          range_length(first) == base_data_size.built_in_size) {
        if (first.start != 0) return whole_storage_offset_error(first.start);
        return "self.raw_value"_tmpl.text({});
      }
      return packed(field, storage);
    case Read::Odd:
      break;
  }
  // `slimnum::u3::extract_u16(…)`.
  const platform::String odd = bit_size::unsigned_name(number_of_bits);
  if (field.bit_ranges.size() == 1) {
    Snippet text;
    ASSIGN_OR_RETURN(Binding start, start_of(field, first.start, text));
    return "slimnum::`odd`::`extract`(self.raw_value, `start`)"_tmpl.text(
        {{"odd", Word{odd}}, {"extract", Word{storage.extract}}, start});
  }
  ASSIGN_OR_RETURN(Snippet bits, packed(field, storage));
  return "slimnum::`odd`::`extract`(`bits`, 0)"_tmpl.text(
      {{"odd", Word{odd}}, {"extract", Word{storage.extract}}, {"bits", bits}});
}

// ---------------------------------------------------------------- writes

// The field's bits over the storage (of element 0 for an array).
Result<Snippet> mask(const Storage& storage, const FieldDefinition& field) {
  return or_of_ranges(field, [&](Snippet& out, const BitRange& range, size_t len,
                                 size_t) -> Status {
    return "(((`one` << `len`) - `one`) << `start`)"_tmpl.append_text(
        {{"one", Number{storage.one}}, {"len", Usize{len}}, {"start", Usize{range.start}}},
        out);
  });
}

// The bits of `temp` moved to the storage positions of the field's ranges.
Result<Snippet> new_bits(const Storage& storage, const FieldDefinition& field) {
  return or_of_ranges(field, [&](Snippet& out, const BitRange& range, size_t len,
                                 size_t pos) -> Status {
    return "(((temp >> `pos`) & ((`one` << `len`) - `one`)) << `start`)"_tmpl.append_text(
        {{"pos", Usize{pos}}, {"one", Number{storage.one}}, {"len", Usize{len}},
         {"start", Usize{range.start}}},
        out);
  });
}

// The one range of a field written at `shift`, the position of its lowest
// bit (a number, or an array's `effective_index`): a bool sets or clears
// its bit, any other value replaces the range.
Result<Snippet> single_range_update(bool is_bool, Binding shift,
                                    const Storage& storage, size_t len,
                                    const Snippet& value) {
  if (is_bool) {
    return "if `value` { self.raw_value | (`one` << `shift`) } "
           "else { self.raw_value & !(`one` << `shift`) }"_tmpl.text(
               {{"value", value}, {"one", Number{storage.one}}, shift});
  }
  return "(self.raw_value & !(((`one` << `len`) - `one`) << `shift`)) | "
         "((`value` as `ty`) << `shift`)"_tmpl.text(
             {{"one", Number{storage.one}}, {"len", Usize{len}}, shift,
              {"value", value}, {"ty", Word{storage.type}}});
}

// The storage with the field replaced by `value`.
Result<Snippet> new_raw_value(const Storage& storage, const Snippet& value,
                              const FieldDefinition& field,
                              BaseDataSize base_data_size) {
  if (field.bit_ranges.empty()) return internal_error("field without bits");
  const BitRange& first = field.bit_ranges.front();
  bool is_bool = field.int_width && *field.int_width == 0;
  bool single_range = is_bool || field.bit_ranges.size() == 1;
  const size_t len = range_length(first);
  const Word ty{storage.type};

  if (field.array) {
    if (single_range) {
      // Element `index` begins at `effective_index`.
      Snippet text;
      ASSIGN_OR_RETURN(Binding start, start_of(field, first.start, text));
      ASSIGN_OR_RETURN(Snippet update,
                       single_range_update(is_bool, {"shift", Word{"effective_index"}},
                                           storage, len, value));
      return "{ let effective_index = `start`; `update` }"_tmpl.text({start, {"update", update}});
    }
    ASSIGN_OR_RETURN(Snippet field_mask, mask(storage, field));
    ASSIGN_OR_RETURN(Snippet bits, new_bits(storage, field));
    return "{ let temp = `value` as `ty`; const MASK: `ty` = `mask`; "
           "self.raw_value & (!(MASK << (index * `stride`))) | "
           "(`bits` << (index * `stride`)) }"_tmpl.text(
               {{"value", value}, {"ty", ty}, {"mask", field_mask},
                {"stride", Usize{field.array->stride}}, {"bits", bits}});
  }

  if (single_range) {
    if (!is_bool && len == base_data_size.built_in_size) {
      if (first.start != 0) return whole_storage_offset_error(first.start);
      return "`value` as `ty`"_tmpl.text({{"value", value}, {"ty", ty}});
    }
    return single_range_update(is_bool, {"shift", Usize{first.start}}, storage, len,
                               value);
  }
  ASSIGN_OR_RETURN(Snippet field_mask, mask(storage, field));
  ASSIGN_OR_RETURN(Snippet bits, new_bits(storage, field));
  return "{ let temp = `value` as `ty`; const CLEAR_MASK: `ty` = !(`mask`); "
         "self.raw_value & CLEAR_MASK | `bits` }"_tmpl.text(
             {{"value", value}, {"ty", ty}, {"mask", field_mask}, {"bits", bits}});
}

// ---------------------------------------------------------------- accessors

// A fixed text's snippet, made once (`made` is a function-local static).
Result<const Snippet*> fixed(const Result<Snippet>& made) {
  if (!made.ok()) return made.error();
  return &made.value();
}

// The setter's argument as the plain integer or bool that gets stored: a
// fixed text, or for an `iN` field the cast to bit_size's `uN`, which
// `cast` keeps.
Result<const Snippet*> value_expression(const FieldDefinition& field, Snippet& cast) {
  if (field.enum_type.kind == CustomType::Kind::Absent) {
    if (!field.is_plain_int) {
      static const Result<Snippet> odd = "field_value.value()"_tmpl.text({});
      return fixed(odd);
    }
    if (field.unsigned_field_type) {
      const platform::String unsigned_type = platform::to_string(*field.unsigned_field_type);
      ASSIGN_OR_RETURN(cast, "field_value as `ty`"_tmpl.text({{"ty", Word{unsigned_type}}}));
      return &cast;
    }
    static const Result<Snippet> plain = "field_value"_tmpl.text({});
    return fixed(plain);
  }
  if (field.is_plain_int) {
    static const Result<Snippet> enum_of_int = "field_value.raw_value()"_tmpl.text({});
    return fixed(enum_of_int);
  }
  static const Result<Snippet> enum_of_odd = "field_value.raw_value().value()"_tmpl.text({});
  return fixed(enum_of_odd);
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

// The getter: `#[inline] pub const fn name(&self) -> T { … }`, the name
// being the field's own token; an array's takes `index: usize` and checks
// it first. The bits read go into the body as they are, `as` a plain
// integer's type, or to a user type's `new_with_raw_value`.
Status append_getter(TokenStream& out, const Docs& docs,
                     const Storage& storage, const FieldDefinition& field,
                     BaseDataSize base_data_size) {
  size_t number_of_bits = 0;
  for (const BitRange& range : field.bit_ranges) number_of_bits += range_length(range);
  ASSIGN_OR_RETURN(Snippet read,
                   extracted_bits(storage, field, base_data_size, number_of_bits));
  const bool array = field.array.has_value();
  const Usize count{array ? field.array->count : 0};
  const bool plain_int = read_of(field) == Read::PlainInt;

  append_docs(out, docs);
  const TokenSlice name(&field.name, 1);
  if (field.enum_type.kind == CustomType::Kind::Enum) {
    if (!field.enum_type.type) return internal_error("user type missing");
    ASSIGN_OR_RETURN(TokenStream enum_type, associated_prefix(*field.enum_type.type));
    TokenStream as_raw;
    if (plain_int) {
      RETURN_IF_ERROR("as $raw"_tmpl.expand_into({{"raw", field.raw_type_tokens}}, as_raw));
    }
    const platform::Template& getter =
        array ? "#[inline] pub const fn $name(&self, index: usize) -> $ty { "
                "::core::assert!(index < `count`); let extracted_bits = `read` $as_raw; "
                "$enum_type::new_with_raw_value(extracted_bits) }"_tmpl
              : "#[inline] pub const fn $name(&self) -> $ty { "
                "let extracted_bits = `read` $as_raw; "
                "$enum_type::new_with_raw_value(extracted_bits) }"_tmpl;
    return getter.expand_into({{"name", name},
                               {"ty", *field.read_type},
                               {"count", count},
                               {"read", read},
                               {"as_raw", std::move(as_raw)},
                               {"enum_type", std::move(enum_type)}},
                              out);
  }
  if (plain_int) {
    const platform::Template& getter =
        array ? "#[inline] pub const fn $name(&self, index: usize) -> $ty { "
                "::core::assert!(index < `count`); `read` as $raw }"_tmpl
              : "#[inline] pub const fn $name(&self) -> $ty { `read` as $raw }"_tmpl;
    return getter.expand_into({{"name", name},
                               {"ty", *field.read_type},
                               {"count", count},
                               {"read", read},
                               {"raw", field.raw_type_tokens}},
                              out);
  }
  const platform::Template& getter =
      array ? "#[inline] pub const fn $name(&self, index: usize) -> $ty { "
              "::core::assert!(index < `count`); `read` }"_tmpl
            : "#[inline] pub const fn $name(&self) -> $ty { `read` }"_tmpl;
  return getter.expand_into(
      {{"name", name}, {"ty", *field.read_type}, {"count", count}, {"read", read}}, out);
}

enum class Setter : uint8_t { With, Set };

// `with_x` or `set_x`, as `with_name` and `setter_name` make them: for an
// identifier the prefix and its text (no `r#`), which is again a plain
// identifier and never a keyword, written without making a tree; any
// other name the checked way, which may refuse it.
Result<platform::String> setter_word(Setter setter, const TokenTree& name) {
  if (name.is_ident()) return (setter == Setter::With ? "with_" : "set_") + name.text;
  ASSIGN_OR_RETURN(TokenTree made, setter == Setter::With ? with_name(name)
                                                          : setter_name(name));
  return std::move(made.text);
}

// `#[inline] pub const fn with_x(&self, field_value: T) -> Self
// { Self { raw_value: … } }` and `#[inline] pub fn set_x(&mut self,
// field_value: T) { self.raw_value = …; }`, each given the new raw value
// (an array's behind the check of its index).
Status append_setters(TokenStream& out, const Docs& docs,
                      const FieldDefinition& field, const Snippet& raw_value) {
  ASSIGN_OR_RETURN(platform::String with, setter_word(Setter::With, field.name));
  ASSIGN_OR_RETURN(platform::String set, setter_word(Setter::Set, field.name));
  const bool array = field.array.has_value();
  const size_t count = array ? field.array->count : 0;

  append_docs(out, docs);
  const platform::Template& with_setter =
      array ? "#[inline] pub const fn `with`(&self, index: usize, field_value: $ty) "
              "-> Self { ::core::assert!(index < `count`); "
              "Self { raw_value: `raw_value` } }"_tmpl
            : "#[inline] pub const fn `with`(&self, field_value: $ty) "
              "-> Self { Self { raw_value: `raw_value` } }"_tmpl;
  RETURN_IF_ERROR(with_setter.expand_into({{"with", Word{with}},
                                           {"ty", *field.write_type},
                                           {"count", Usize{count}},
                                           {"raw_value", raw_value}},
                                          out));
  append_docs(out, docs);
  const platform::Template& set_setter =
      array ? "#[inline] pub fn `set`(&mut self, index: usize, field_value: $ty) { "
              "::core::assert!(index < `count`); self.raw_value = `raw_value`; }"_tmpl
            : "#[inline] pub fn `set`(&mut self, field_value: $ty) { "
              "self.raw_value = `raw_value`; }"_tmpl;
  return set_setter.expand_into({{"set", Word{set}},
                                 {"ty", *field.write_type},
                                 {"count", Usize{count}},
                                 {"raw_value", raw_value}},
                                out);
}

Result<TokenStream> field_accessors(const Storage& storage,
                                    BaseDataSize base_data_size,
                                    const FieldDefinition& field) {
  const Docs& docs = field.doc_attrs;
  TokenStream out;
  // Three methods of docs and five or six trees each.
  out.reserve(3 * tokens_in(docs) + 18);
  if (field.read_type) {
    RETURN_IF_ERROR(append_getter(out, docs, storage, field, base_data_size));
  }
  if (field.write_type) {
    Snippet cast;
    ASSIGN_OR_RETURN(const Snippet* value, value_expression(field, cast));
    ASSIGN_OR_RETURN(Snippet raw_value,
                     new_raw_value(storage, *value, field, base_data_size));
    RETURN_IF_ERROR(append_setters(out, docs, field, raw_value));
  }
  return out;
}

// ---------------------------------------------------------------- builder

constexpr u128 kAllOnes = ~static_cast<u128>(0);

// The bits of a range in 128-bit arithmetic, shift counts taken modulo 128.
u128 range_mask(size_t start, size_t len) {
  // Without this case the modulo would turn the shift into `1 << 0` and a range of 128 bits would
  // come out as an empty mask.
  if (len == 128) return kAllOnes;
  // A length of 0 gives 1 - 1 = 0, so an empty range claims no bits; length 4 at start 8 gives
  // 0xF00.
  u128 low = (static_cast<u128>(1) << (len % 128)) - 1;
  return low << (start % 128);
}

// The union of the masks of `count` copies of `ranges`, copy i moved up by
// i × stride; none when two pieces share a bit.
platform::Optional<u128> copies_mask(const platform::Vec<BitRange>& ranges,
                                size_t stride, size_t count) {
  u128 seen = 0;
  for (size_t i = 0; i < count; ++i) {
    for (const BitRange& range : ranges) {
      u128 mask = range_mask(range.start + i * stride, range_length(range));
      if ((mask & seen) != 0) return platform::none;
      seen |= mask;
    }
  }
  return seen;
}

int count_ones(u128 value) {
  int count = 0;
  // Each round removes the lowest set bit, so 0b1100 goes to 0b1000 and then 0, giving 2.
  for (; value != 0; value &= value - 1) ++count;
  return count;
}

platform::String mask_text(u128 mask) { return "0x" + platform::to_hex(mask); }

// The builder type `PartialS` and the struct `S`.
struct BuilderNames {
  TokenStream builder;
  TokenStream name;
};

// What one writable field adds to the builder: the bits it writes, and the
// name of its `with_` method; for an array, the body that sets each element
// (as text: they hold no user token).
struct BuilderStep {
  u128 mask = 0;
  platform::String with;
  Snippet elements;
};

// None when the field writes some bit twice: two of an array's elements,
// or two ranges of a non-contiguous field, overlap.
Result<platform::Optional<BuilderStep>> builder_step(const FieldDefinition& field) {
  BuilderStep step;
  ASSIGN_OR_RETURN(step.with, setter_word(Setter::With, field.name));
  // A field that is not an array is one copy of its ranges.
  platform::Optional<u128> mask =
      field.array ? copies_mask(field.bit_ranges, field.array->stride, field.array->count)
                  : copies_mask(field.bit_ranges, 0, 1);
  if (!mask) return platform::Optional<BuilderStep>{};
  step.mask = *mask;
  if (field.array) {
    // `self.0.with_x(0, value[0]).with_x(1, value[1])…`, each element in turn.
    const Word with{step.with};
    ASSIGN_OR_RETURN(step.elements, "self.0"_tmpl.text({}));
    for (size_t i = 0; i < field.array->count; ++i) {
      ASSIGN_OR_RETURN(step.elements, "`update`.`with`(`i`, value[`i`])"_tmpl.text(
                                          {{"update", step.elements}, {"with", with},
                                           {"i", Usize{i}}}));
    }
  }
  return platform::Optional<BuilderStep>{std::move(step)};
}

// `impl PartialS<previous> { docs pub const fn with_x(&self, value: arg)
// -> PartialS<next> { PartialS(update) } }`, the masks as hex literals.
Status append_builder_block(TokenStream& out, platform::Str builder,
                            platform::Str previous, platform::Str next,
                            const FieldDefinition& field,
                            const BuilderStep& step) {
  RETURN_IF_ERROR("impl `builder`<`previous`>"_tmpl.expand_into(
      {{"builder", Word{builder}}, {"previous", Number{previous}}}, out));
  TokenStream body;
  body.reserve(tokens_in(field.doc_attrs) + 3);
  append_docs(body, field.doc_attrs);
  // The argument: the field's type, for an array `[T; N]` set element by
  // element. `0.` is one float literal, as the host lexer reads
  // `self.0.with_x`.
  if (field.array) {
    RETURN_IF_ERROR("pub const fn `with`(&self, value: [$ty; `count`]) "
                    "-> `builder`<`next`> { `builder`(`elements`) }"_tmpl.expand_into(
                        {{"with", Word{step.with}},
                         {"ty", *field.write_type},
                         {"count", Usize{field.array->count}},
                         {"builder", Word{builder}},
                         {"next", Number{next}},
                         {"elements", step.elements}},
                        body));
  } else {
    RETURN_IF_ERROR("pub const fn `with`(&self, value: $ty) "
                    "-> `builder`<`next`> { `builder`(self.0. `with`(value)) }"_tmpl.expand_into(
                        {{"with", Word{step.with}},
                         {"ty", *field.write_type},
                         {"builder", Word{builder}},
                         {"next", Number{next}}},
                        body));
  }
  out.push_back(platform::make_group(Delimiter::Brace, std::move(body)));
  return platform::ok_status();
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

Result<platform::Vec<TokenStream>> generate(
    const platform::Vec<FieldDefinition>& fields, BaseDataSize base_data_size) {
  const platform::String type = bit_size::unsigned_name(base_data_size.built_in_size);
  const Storage storage{.one = "1" + type, .type = type, .extract = "extract_" + type};

  platform::Vec<TokenStream> accessors;
  accessors.reserve(fields.size());
  for (const FieldDefinition& field : fields) {
    ASSIGN_OR_RETURN(TokenStream stream,
                     field_accessors(storage, base_data_size, field));
    accessors.push_back(std::move(stream));
  }
  return accessors;
}

bool ranges_have_self_overlap(const platform::Vec<BitRange>& ranges,
                              size_t stride, size_t count) {
  return !copies_mask(ranges, stride, count).has_value();
}

Result<BuilderParts> make_builder(const TokenTree& struct_name, bool has_default,
                                  const platform::Visibility& visibility,
                                  TokenSlice internal_base_data_type,
                                  const TokenTree& base_data_type,
                                  BaseDataSize base_data_size,
                                  const platform::Vec<FieldDefinition>& fields) {
  // `text` holds the name without any `r#`, so a raw struct name such as
  // `r#Type` still gives the identifier `PartialType`.
  const BuilderNames names{
      .builder = stream_of(platform::make_ident("Partial" + struct_name.text)),
      .name = stream_of(struct_name)};
  const BuilderParts no_builder;

  u128 written = 0;
  platform::String current_mask = mask_text(0);

  BuilderParts result;
  TokenStream& items = result.builder_items;
  // The declaration, two trees per step and the `build` block.
  items.reserve(16 + 2 * fields.size());
  RETURN_IF_ERROR(
      "#[doc = r\" A builder that offers `build` once every writable field "
      "has been set\"] "
      "$vis struct $builder<const MASK: $base>($name);"_tmpl.expand_into(
          {{"vis", visibility.tokens},
           {"builder", names.builder},
           {"base", internal_base_data_type},
           {"name", names.name}},
          items));

  // Each writable field moves the builder from the bits written before it
  // to those and its own; no bit may be written twice.
  const platform::String& builder = names.builder.front().text;
  for (const FieldDefinition& field : fields) {
    if (!field.write_type) continue;
    ASSIGN_OR_RETURN(platform::Optional<BuilderStep> step, builder_step(field));
    if (!step || (step->mask & written) != 0) return no_builder;
    platform::String previous_mask = std::move(current_mask);
    written |= step->mask;
    current_mask = mask_text(written);
    RETURN_IF_ERROR(append_builder_block(items, builder, previous_mask,
                                         current_mask, field, *step));
  }

  if (static_cast<size_t>(count_ones(written)) != base_data_size.size &&
      !has_default) {
    return no_builder;
  }

  RETURN_IF_ERROR(
      "impl $builder<$mask> { #[doc = r\" Builds the bitfield from the values "
      "passed into this builder\"] "
      "pub const fn build(&self) -> $name { self.0 } }"_tmpl.expand_into(
          {{"builder", names.builder},
           {"mask", stream_of(platform::make_literal(current_mask))},
           {"name", names.name}},
          items));

  ASSIGN_OR_RETURN(TokenStream start,
                   builder_start(names, has_default, base_data_size,
                                 base_data_type));
  ASSIGN_OR_RETURN(
      result.builder_fn,
      platform::quote("#[doc = r\" Creates a builder for this bitfield which "
                      "ensures that all writable fields are initialized\"] "
                      "pub const fn builder() -> $builder<0> { $start }"_tmpl,
                      {{"builder", names.builder},
                       {"start", std::move(start)}}));
  return result;
}

}  // namespace bitfield::codegen
