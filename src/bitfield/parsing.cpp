// Fields of a bitfield struct into field definitions, and the state machine
// behind the arguments of `#[bit(..)]` and `#[bits(..)]`.
#include "bitfield/parsing.h"

#include <limits>
#include <utility>

#include "bit_size.h"
#include "bitfield/mod.h"
#include "platform/int128.h"
#include "platform/lexical.h"
#include "platform/quote.h"
#include "platform/str.h"
#include "platform/syntax.h"

using namespace platform::literals;

namespace bitfield {

PLATFORM_DEFINE_VALUE(CustomType);
PLATFORM_DEFINE_VALUE(FieldDefinition);

using platform::Result;
using platform::Status;
using platform::TokenSlice;
using platform::TokenStream;
using platform::TokenTree;

namespace {

constexpr size_t kMaxSize = std::numeric_limits<size_t>::max();

// The standard text of a parse that had to succeed, followed by the
// parser's own message.
platform::Error unwrap_failed(const platform::Error& error) {
  return platform::abort_error(platform::concat(
      {"called `Result::unwrap()` on an `Err` value: ", error.message}));
}

size_t saturating_add(size_t a, size_t b) {
  return a > kMaxSize - b ? kMaxSize : a + b;
}

size_t saturating_mul(size_t a, size_t b) {
  if (a != 0 && b > kMaxSize / a) return kMaxSize;
  return a * b;
}

// --------------------------------------------------------- argument errors

platform::Error ident_error(const TokenTree& ident) {
  return platform::error_at(
      ident.span,
      platform::concat({"bitfield!: Invalid ident '", platform::to_string(ident),
                        "'. Expected r, rw, w or stride"}));
}

platform::Error range_error(const TokenTree& token) {
  return platform::error_at(
      token.span,
      "bitfield!: Invalid bit-range. Expected x..=y, for example 6..=10.");
}

// Messages for a number in `bits(..)` and a range in `bit(..)`.
constexpr const char* kBitsError =
    "bitfield!: bits requires a single bit, for examples bit(10). "
    "bits(10..=12) can be used to specify multiple bits";
constexpr const char* kBitError =
    "bitfield!: bit requires an inclusive range, for examples "
    "bits(10..=19). bit(10) allows specifying a single bit";

// The state of one field while its `bit`/`bits` attributes are read. The
// first group of members persists across the field's attributes; the last
// three describe the attribute being read.
struct FieldState {
  platform::Optional<uint32_t> seen_range_group;
  platform::Vec<BitRange> bit_ranges;
  bool read_access = false;
  bool write_access = false;
  platform::Optional<size_t> element_count;
  platform::Optional<size_t> stride;

  TokenSlice range_tokens;
  bool is_bits = false;
  TokenSlice attribute;  // the meta: path and list, without `#[` `]`
};

Status on_argument(FieldState& field, const ArgumentParser& state,
                   bool in_array, uint32_t group_number) {
  using Kind = ArgumentParser::Kind;
  switch (state.kind) {
    case Kind::Start:
      return platform::ok_status();
    case Kind::Number:
    case Kind::BitRange: {
      // One argument per attribute gives the bits: one number or range at
      // the top level, or the elements of one bracketed group.
      bool other_group = in_array ? field.seen_range_group.has_value() &&
                                        *field.seen_range_group != group_number
                                  : !field.bit_ranges.empty();
      if (other_group) {
        return platform::error_spanned(
            field.range_tokens,
            "bitfield!: Seen multiple bit-ranges, but only one is allowed");
      }
      field.seen_range_group = group_number;
      // At the top level `bit` takes a single bit and `bits` a range; an
      // element of a group may be either.
      bool single = state.kind == Kind::Number;
      if (!in_array && single == field.is_bits) {
        return platform::error_spanned(
            field.range_tokens, single ? kBitsError : kBitError);
      }
      // Not compared: an inverted range is left to the width rules.
      size_t last = single ? state.n : state.m;
      field.bit_ranges.push_back(BitRange{state.n, last + 1});
      return platform::ok_status();
    }
    case Kind::StrideValue:
      if (!field.element_count.has_value()) {
        return platform::error_spanned(
            field.attribute,
            "bitfield!: stride is only supported for indexed properties. Use "
            "array type (e.g. [u8; 8]) to indicate");
      }
      field.stride = state.n;
      return platform::ok_status();
    case Kind::Read:
      field.read_access = true;
      return platform::ok_status();
    case Kind::Write:
      field.write_access = true;
      return platform::ok_status();
    case Kind::ReadWrite:
      field.read_access = true;
      field.write_access = true;
      return platform::ok_status();
    case Kind::ArrayStart:
    case Kind::NumberDot:
    case Kind::NumberDotDot:
    case Kind::RangeOpen:
    case Kind::Stride:
    case Kind::StrideAssign:
      break;
  }
  return platform::error_spanned(
      field.range_tokens,
      "bitfield!: Invalid syntax. Supported: bits(5..=6, access, stride = x), "
      "where x is an integer and access can be r, w or rw");
}

// --------------------------------------------------------- field helpers

// The list's top-level trees before its first top-level comma.
TokenSlice tokens_before_comma(TokenSlice list) {
  size_t n = 0;
  while (n < list.size() && !list[n].is_punct(',')) ++n;
  return list.first(n);
}

platform::String strip_repeated(platform::String text, platform::Str word) {
  size_t at = 0;
  while (platform::Str(text).substr(at).starts_with(word)) {
    at += word.size();
  }
  return text.substr(at);
}

platform::String trim(const platform::String& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && platform::is_space_char(text[begin])) ++begin;
  while (end > begin && platform::is_space_char(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Checks the meta of a `bit`/`bits` attribute whose arguments have been
// read: `bits::x(..)`, `bits[..]` and `bits{..}` are refused here. The rule
// is one of the printed text, so the meta is printed unless it has the
// usual shape.
Status check_token_string(const platform::Attribute& attribute,
                          const platform::String& name) {
  // The usual `bit(…)` / `bits(…)` prints as the word and a parenthesised
  // group, which passes every check below; only other shapes are printed.
  TokenSlice meta = attribute.meta.tokens;
  if (meta.size() == 2 && (meta[0].is_ident("bit") || meta[0].is_ident("bits")) &&
      meta[1].is_group() && meta[1].delimiter == platform::Delimiter::Parenthesis) {
    return platform::ok_status();
  }
  platform::String token_string = platform::to_string(attribute.meta.tokens);
  if (!token_string.starts_with("bit")) {
    return platform::abort_error(
        "assertion failed: token_string.starts_with(\"bit\")");
  }
  platform::String rest = token_string.starts_with("bits")
                         ? strip_repeated(token_string, "bits")
                         : strip_repeated(token_string, "bit");
  rest = trim(rest);
  if (rest.empty() || rest.front() != '(') {
    return platform::error_spanned(
        attribute.meta.tokens,
        platform::concat({"bitfield!: Expected '(' after '", name, "'"}));
  }
  if (rest.back() != ')') {
    return platform::error_spanned(
        attribute.meta.tokens,
        platform::concat({"bitfield!: Expected ')' to close '", name, "'"}));
  }
  return platform::ok_status();
}

// The last bit position that a range covers. Ends are one past the last
// bit and come from `n + 1` or `m + 1` with wrap-around, so an end of 0
// means the range ran past the top of the positions; an end below the
// start is an inverted range (`7..=4`), which names no bits that the
// storage could hold. Both are treated as reaching the top, so they never
// pass as inside the storage. An empty range (`5..=4`) covers nothing and
// sits at its start.
size_t last_position(const BitRange& range) {
  if (range.end == 0 || range.end < range.start) return kMaxSize;
  if (range.end == range.start) return range.start;
  return range.end - 1;
}

// What the messages of one field name and where they point.
struct FieldMessages {
  const platform::Field& field;

  // The field's name as printed; made only for a message.
  platform::String name() const { return platform::to_string(*field.ident); }

  // At the field's first attribute, or the call site when it has none.
  platform::Error at_first_attribute(platform::String message) const {
    if (field.attrs.empty()) return platform::error_at(platform::call_site, std::move(message));
    return platform::error_spanned(field.attrs.front().tokens, std::move(message));
  }
  platform::Error at_declared_type(platform::String message) const {
    return platform::error_spanned(field.ty.tokens, std::move(message));
  }
};

// A field's bits must all lie inside the storage: a range beyond it would
// shift past the storage width in the accessors and read or write other
// bits. For an array, element i is element 0 moved up by i * stride, so
// the last element decides; the shift saturates instead of wrapping.
Status check_inside_storage(const FieldState& state,
                            const FieldMessages& messages,
                            size_t built_in_size) {
  size_t shift = 0;
  if (state.element_count.has_value() && *state.element_count > 0) {
    shift = saturating_mul(*state.element_count - 1, *state.stride);
  }
  size_t highest = 0;
  for (const BitRange& range : state.bit_ranges) {
    size_t last = saturating_add(last_position(range), shift);
    if (last > highest) highest = last;
  }
  if (highest < built_in_size) return platform::ok_status();
  return messages.at_first_attribute(platform::concat(
      {"bitfield!: Field ", messages.name(), " uses bit ",
       platform::to_decimal(highest), ", but the storage has only ",
       platform::to_decimal(built_in_size), " bits"}));
}

// ------------------------------------------------------ steps of a field
//
// `parse_field` runs these in order; the first failure ends the field.

// The declared type with one level of array unwrapped: the element type T
// that the rest of the steps examine, and N of `[T; N]`.
struct DeclaredType {
  const platform::Type* element = nullptr;
  platform::Optional<size_t> element_count;
};

// The array length as a plain decimal number. It is judged by its printed
// text, which for a literal is the literal as written and for invisible
// delimiters (a length passed through `macro_rules!`) their contents.
platform::Optional<size_t> decimal_length(const platform::Expr& length) {
  const platform::Expr* expr = &length;
  while (expr->kind == platform::Expr::Kind::Group && expr->elems.size() == 1) {
    expr = &expr->elems.front();
  }
  if (expr->kind != platform::Expr::Kind::Lit || expr->lit == nullptr ||
      !expr->lit->is_literal()) {
    return platform::none;
  }
  return platform::parse_decimal(expr->lit->text);
}

// Array and path check: `[T; N]` with a decimal N, and T a path type.
Result<DeclaredType> read_declared_type(const platform::Field& field) {
  DeclaredType declared{.element = &field.ty, .element_count = platform::none};
  if (field.ty.kind == platform::Type::Kind::Array) {
    const platform::Expr& length = field.ty.len.front();
    declared.element_count = decimal_length(length);
    if (!declared.element_count.has_value()) {
      return platform::abort_error(platform::concat(
          {platform::to_string(length.tokens), " is not a valid number"}));
    }
    declared.element = &field.ty.elems.front();
  }
  if (declared.element->kind != platform::Type::Kind::Path) {
    return platform::abort_error(platform::concat(
        {"bitfield!: Field type ", platform::to_string(declared.element->tokens),
         " not valid. bool, u8, i8, u16, i16, u32, i32, u64, i64, u128, i128, "
         "slimnum (e.g. u1, u3, u62). Their arrays are also supported"}));
  }
  return declared;
}

// The name of a type that is one plain identifier (no `::`, no generic
// arguments, not raw): exactly the types whose printed text is a bare
// word, so `types::u8` and `r#u8` have none.
platform::Optional<platform::Str> single_name(const platform::Type& type) {
  if (type.kind != platform::Type::Kind::Path || type.qself ||
      !bit_size::is_single_ident(type.path)) {
    return platform::none;
  }
  const TokenTree& ident = *type.path.segments.front().ident;
  if (!ident.is_ident() || ident.raw) {
    return platform::none;
  }
  return ident.text;
}

// A built-in field type as recognition finds it; `int_width` absent for a
// user type.
struct BuiltinType {
  platform::Optional<size_t> int_width;  // 0 for bool
  platform::Optional<TokenSlice> unsigned_field_type;  // for `iN`: `uN`
};

// Recognition and signed types: `bool`, `uN`/`iN` of the plain widths and
// the odd-width `uN` of slimnum, by name alone.
BuiltinType recognise_type(const platform::Type& ty) {
  struct Builtin {
    platform::Str name;
    size_t width;
    bool is_signed;
  };
  static constexpr Builtin kBuiltins[] = {
      {"bool", 0, false}, {"u8", 8, false},     {"i8", 8, true},
      {"u16", 16, false}, {"i16", 16, true},    {"u32", 32, false},
      {"i32", 32, true},  {"u64", 64, false},   {"i64", 64, true},
      {"u128", 128, false}, {"i128", 128, true},
  };
  platform::Optional<platform::Str> name = single_name(ty);
  if (!name.has_value()) return {};
  for (const Builtin& builtin : kBuiltins) {
    if (*name != builtin.name) continue;
    BuiltinType found;
    found.int_width = builtin.width;
    if (builtin.is_signed) {
      found.unsigned_field_type = bit_size::unsigned_type(builtin.width);
    }
    return found;
  }
  BuiltinType odd;
  odd.int_width = parse_slimnum_type(*name);
  return odd;
}

// One `bit` or `bits` attribute: its arguments walked into `state`, then
// the shape of its meta checked.
Status read_bit_attribute(FieldState& state,
                          const platform::Attribute& attribute,
                          const platform::String& attribute_name) {
  state.is_bits = attribute_name == "bits";
  Status list = platform::require_list(attribute.meta);
  if (!list.ok()) return unwrap_failed(list.error());
  state.range_tokens = tokens_before_comma(attribute.meta.list_tokens);
  state.attribute = attribute.meta.tokens;
  RETURN_IF_ERROR(ArgumentParser::parse_argument_tokens(
      attribute.meta.list_tokens, false,
      [&state](const ArgumentParser& argument, bool in_array,
               uint32_t group_number) {
        return on_argument(state, argument, in_array, group_number);
      },
      platform::none));
  return check_token_string(attribute, attribute_name);
}

// Attributes in source order: `bit` and `bits` into `state`, `doc` kept,
// any other refused at its name.
Status read_attributes(const platform::Field& field, FieldState& state,
                       platform::Vec<TokenSlice>& doc_attrs) {
  for (const platform::Attribute& attribute : field.attrs) {
    const platform::Path& path = attribute.path();
    if (path.segments.empty()) {
      return platform::abort_error("bitfield!: Invalid path");
    }
    const TokenTree& first_segment = *path.segments.front().ident;
    if (first_segment.is_ident("bits") || first_segment.is_ident("bit")) {
      RETURN_IF_ERROR(
          read_bit_attribute(state, attribute, first_segment.text));
    } else if (first_segment.is_ident("doc")) {
      doc_attrs.push_back(attribute.tokens);
    } else {
      return platform::error_at(
          first_segment.span,
          platform::concat({"bitfield!: Unhandled attribute '",
                            platform::to_string(first_segment),
                            "'. Only supported attributes are 'bit' or 'bits'"}));
    }
  }
  return platform::ok_status();
}

// The sum of the range lengths. Saturating, so that lengths adding up past
// the top are reported as too large instead of wrapping to a small sum; a
// single inverted range keeps its wrapped length.
size_t count_bits(const platform::Vec<BitRange>& ranges) {
  size_t number_of_bits = 0;
  for (const BitRange& range : ranges) {
    number_of_bits = saturating_add(number_of_bits, range.end - range.start);
  }
  return number_of_bits;
}

struct RawType {
  size_t type_bits = 0;
  TokenSlice tokens;  // the declared type, or a plain type of the table
};

// Type bits and raw type: a built-in type as written, a user type the
// narrowest plain integer that holds its bits.
Result<RawType> raw_type_of(const platform::Type& ty,
                            platform::Optional<size_t> int_width,
                            size_t number_of_bits) {
  if (int_width.has_value()) return RawType{*int_width, ty.tokens};
  platform::Optional<size_t> storage = bit_size::storage_width(number_of_bits);
  if (!storage.has_value()) {
    return platform::abort_error("bitfield!: number_of_bits is too large!");
  }
  return RawType{number_of_bits, bit_size::unsigned_type(*storage)};
}

// Width check: a bool takes exactly one bit, any other type as many bits as
// it is wide.
Status check_width(const FieldMessages& messages, const platform::Type& ty,
                   const platform::Vec<BitRange>& bit_ranges, size_t type_bits,
                   size_t number_of_bits) {
  if (type_bits == 0) {
    if (number_of_bits == 1 && bit_ranges.size() == 1) {
      return platform::ok_status();
    }
    // Without any range there is no bit to suggest.
    platform::String suggested = bit_ranges.empty()
                                ? platform::String("N")
                                : platform::to_decimal(bit_ranges.front().start);
    return messages.at_first_attribute(platform::concat(
        {"bitfield!: Field ", messages.name(),
         " is a bool, so it should only use a single bit (use syntax 'bit(",
         suggested, ")' instead)"}));
  }
  if (number_of_bits == type_bits) return platform::ok_status();
  return messages.at_declared_type(platform::concat(
      {"bitfield!: Field ", messages.name(), " has type ",
       platform::to_string(ty.tokens),
       ", which doesn't match the number of bits (",
       platform::to_decimal(number_of_bits), ") that are being used for it"}));
}

// Array rules: the stride (given, or the element's bits for a contiguous
// element), the elements inside the storage, and at least two of them.
Status check_array(const FieldMessages& messages, FieldState& state,
                   size_t number_of_bits, size_t built_in_size) {
  size_t count = *state.element_count;
  if (state.bit_ranges.size() == 1) {
    if (!state.stride.has_value()) state.stride = number_of_bits;
    if (number_of_bits > *state.stride) {
      return messages.at_first_attribute(platform::concat(
          {"bitfield!: Field ", messages.name(), " is declared as ",
           platform::to_decimal(number_of_bits),
           " bits, which is larger than the stride ",
           platform::to_decimal(*state.stride)}));
    }
  } else if (!state.stride.has_value()) {
    return platform::error_spanned(
        messages.field.tokens,
        platform::concat(
            {"bitfield!: Field ", messages.name(),
             " is declared as non-contiguous and array, so it needs a stride. "
             "Specify using \"stride = x\"."}));
  }
  if (count >= 1) {
    size_t largest_end = 0;
    for (const BitRange& range : state.bit_ranges) {
      if (range.end > largest_end) largest_end = range.end;
    }
    size_t required =
        saturating_add(saturating_mul(count - 1, *state.stride), largest_end);
    if (required > built_in_size) {
      return messages.at_first_attribute(platform::concat(
          {"bitfield!: Array-field ", messages.name(), " requires ",
           platform::to_decimal(required), " bits for the array, but only has (",
           platform::to_decimal(built_in_size), ")"}));
    }
  }
  if (count < 2) {
    return messages.at_declared_type(platform::concat(
        {"bitfield!: Field ", messages.name(),
         " is declared as array, but with fewer than 2 elements."}));
  }
  return platform::ok_status();
}

// The getter's and the setters' types and the kind of the field's type.
struct AccessorTypes {
  TokenStream read;
  TokenSlice write;
  CustomType enum_type;
};

// `Option<E>`: read as `Result<E, raw>`, written as `E`.
Result<AccessorTypes> option_accessor_types(
    const platform::PathArguments& arguments, TokenSlice raw_type_tokens) {
  if (arguments.kind != platform::PathArguments::Kind::AngleBracketed) {
    return platform::abort_error("Expected < after Option");
  }
  if (arguments.args.size() != 1) {
    return platform::abort_error(
        "Invalid Option<T> path. Expected exactly one generic type argument");
  }
  const platform::GenericArgument& argument = arguments.args.front();
  if (argument.kind != platform::GenericArgument::Kind::Type ||
      argument.type.empty()) {
    return platform::abort_error("Invalid Option binding: Expected generic type");
  }
  const platform::Type& inner = argument.type.front();
  // Built from tokens, so that `E` keeps the user's spans and errors
  // about it point there.
  ASSIGN_OR_RETURN(TokenStream result_tokens,
                   platform::quote("::core::result::Result<$inner, $raw>"_tmpl,
                                   {{"inner", inner.tokens},
                                    {"raw", raw_type_tokens}}));
  // The template's text trees turned back into the trees they stand for:
  // the type is parsed here and kept as the getter's type.
  TokenStream read_type = platform::materialize(std::move(result_tokens));
  if (!platform::parse_type(read_type).ok()) {
    return platform::abort_error("bitfield!: Error creating type from Result<,>");
  }
  CustomType enum_type;
  enum_type.kind = CustomType::Kind::Enum;
  enum_type.type = inner;
  return AccessorTypes{std::move(read_type), inner.tokens,
                       std::move(enum_type)};
}

// Type of the accessors: T itself, but for a user type `Option<E>`.
Result<AccessorTypes> accessor_types(const platform::Type& ty, bool is_builtin,
                                     TokenSlice raw_type_tokens) {
  TokenStream declared(ty.tokens.begin(), ty.tokens.end());
  if (is_builtin) return AccessorTypes{std::move(declared), ty.tokens, CustomType{}};
  if (ty.path.segments.size() != 1) {
    return platform::abort_error(
        "Invalid path segment. Expected Enumeration or Option<Enumeration>");
  }
  const platform::PathSegment& segment = ty.path.segments.front();
  if (segment.ident->is_ident("Option")) {
    return option_accessor_types(segment.arguments, raw_type_tokens);
  }
  CustomType enum_type;
  enum_type.kind = CustomType::Kind::Enum;
  enum_type.type = ty;
  return AccessorTypes{std::move(declared), ty.tokens, std::move(enum_type)};
}

}  // namespace

namespace parsing {

Result<platform::Vec<FieldDefinition>> parse(const platform::Fields& fields,
                                           BaseDataSize base_data_size) {
  platform::Vec<FieldDefinition> definitions;
  definitions.reserve(fields.fields.size());
  for (const platform::Field& field : fields.fields) {
    ASSIGN_OR_RETURN(FieldDefinition definition,
                     parse_field(base_data_size.built_in_size, field));
    definitions.push_back(std::move(definition));
  }
  return definitions;
}

Result<FieldDefinition> parse_field(size_t built_in_size,
                                    const platform::Field& field) {
  if (field.ident == nullptr) {
    return platform::abort_error("called `Option::unwrap()` on a `None` value");
  }
  const FieldMessages messages{field};
  ASSIGN_OR_RETURN(DeclaredType declared, read_declared_type(field));
  const platform::Type& ty = *declared.element;
  BuiltinType builtin = recognise_type(ty);

  FieldState state;
  state.element_count = declared.element_count;
  platform::Vec<TokenSlice> doc_attrs;
  RETURN_IF_ERROR(read_attributes(field, state, doc_attrs));

  size_t number_of_bits = count_bits(state.bit_ranges);
  ASSIGN_OR_RETURN(RawType raw, raw_type_of(ty, builtin.int_width, number_of_bits));
  RETURN_IF_ERROR(check_width(messages, ty, state.bit_ranges, raw.type_bits,
                              number_of_bits));
  if (state.element_count.has_value()) {
    RETURN_IF_ERROR(
        check_array(messages, state, number_of_bits, built_in_size));
  }
  RETURN_IF_ERROR(check_inside_storage(state, messages, built_in_size));
  ASSIGN_OR_RETURN(AccessorTypes types,
                   accessor_types(ty, builtin.int_width.has_value(), raw.tokens));

  bool is_plain_int = builtin.int_width.has_value()
                          ? is_int_size_regular_type(*builtin.int_width)
                          : number_of_bits != 1 &&
                                is_int_size_regular_type(number_of_bits);

  FieldDefinition definition;
  definition.name = *field.ident;
  definition.bit_ranges = std::move(state.bit_ranges);
  if (state.element_count.has_value()) {
    definition.array = ArrayInfo{*state.element_count, *state.stride};
  }
  definition.int_width = builtin.int_width;
  definition.type_bits = raw.type_bits;
  definition.unsigned_field_type = builtin.unsigned_field_type;
  if (state.read_access) definition.read_type = std::move(types.read);
  if (state.write_access) definition.write_type = types.write;
  definition.raw_type_tokens = raw.tokens;
  definition.enum_type = std::move(types.enum_type);
  definition.doc_attrs = std::move(doc_attrs);
  definition.is_plain_int = is_plain_int;
  return definition;
}

}  // namespace parsing

// --------------------------------------------------------- argument parser
//
// Each argument runs from the start state to a comma or the end of the
// list, where `on_argument` records it:
//
//   bits(5..=6, rw, stride = 8)
//        ^ Start -> Number(5) -> NumberDot -> NumberDotDot -> RangeOpen
//                -> BitRange(5, 6)
//               ^ Start -> ReadWrite
//                   ^ Start -> Stride -> StrideAssign -> StrideValue(8)
//   bits([0..=3, 8..=11], r)
//         ^ ArrayStart (each element of the group) -> Number(0) -> ...

Status ArgumentParser::parse_argument_tokens(TokenSlice tokens,
                                             bool in_array,
                                             const OnArgument& on_argument,
                                             platform::Optional<uint32_t> group) {
  const ArgumentParser start{in_array ? Kind::ArrayStart : Kind::Start};
  ArgumentParser state = start;
  uint32_t tokens_seen = 0;
  for (const TokenTree& tree : tokens) {
    switch (tree.kind) {
      case platform::TokenKind::Ident: {
        ASSIGN_OR_RETURN(state, take_ident(state, tree));
        break;
      }
      case platform::TokenKind::Punct:
        if (tree.is_punct(',')) {
          RETURN_IF_ERROR(
              on_argument(state, in_array, group.value_or(tokens_seen)));
          state = start;
        } else {
          ASSIGN_OR_RETURN(state, take_punct(state, tree));
        }
        break;
      case platform::TokenKind::Literal:
      case platform::TokenKind::Text: {  // only in generated code
        ASSIGN_OR_RETURN(state, take_literal(state, tree));
        break;
      }
      case platform::TokenKind::Group: {
        Result<platform::Vec<platform::Expr>> elements =
            platform::parse_array_expr(tree);
        if (!elements.ok()) return unwrap_failed(elements.error());
        // Every element of the group shares the group's position as its
        // number; the state of this level is left as it was.
        for (const platform::Expr& element : *elements) {
          RETURN_IF_ERROR(parse_argument_tokens(element.tokens, true,
                                                on_argument, tokens_seen));
        }
        break;
      }
    }
    ++tokens_seen;
  }
  return on_argument(state, in_array, group.value_or(tokens_seen));
}

Result<ArgumentParser> ArgumentParser::take_ident(ArgumentParser state,
                                                  const TokenTree& ident) {
  // A raw `r#rw` is no access word.
  if (state.kind == Kind::Start) {
    if (ident.is_ident("rw")) return ArgumentParser{Kind::ReadWrite};
    if (ident.is_ident("r")) return ArgumentParser{Kind::Read};
    if (ident.is_ident("w")) return ArgumentParser{Kind::Write};
    if (ident.is_ident("stride")) return ArgumentParser{Kind::Stride};
  }
  return ident_error(ident);
}

Result<ArgumentParser> ArgumentParser::take_punct(ArgumentParser state,
                                                  const TokenTree& punct) {
  // Matched by the character alone: `5 ..= 6` reads like `5..=6`.
  char c = punct.punct_char();
  switch (state.kind) {
    case Kind::Number:
      if (c == '.') return ArgumentParser{Kind::NumberDot, state.n};
      break;
    case Kind::NumberDot:
      if (c == '.') return ArgumentParser{Kind::NumberDotDot, state.n};
      break;
    case Kind::NumberDotDot:
      if (c == '=') return ArgumentParser{Kind::RangeOpen, state.n};
      break;
    case Kind::Stride:
      if (c == '=' || c == ':') return ArgumentParser{Kind::StrideAssign};
      break;
    default:
      break;
  }
  return range_error(punct);
}

Result<ArgumentParser> ArgumentParser::take_literal(ArgumentParser state,
                                                    const TokenTree& literal) {
  switch (state.kind) {
    case Kind::Start:
    case Kind::ArrayStart: {
      ASSIGN_OR_RETURN(size_t value, parse_literal_number(literal));
      return ArgumentParser{Kind::Number, value};
    }
    case Kind::RangeOpen: {
      ASSIGN_OR_RETURN(size_t value, parse_literal_number(literal));
      return ArgumentParser{Kind::BitRange, state.n, value};
    }
    case Kind::StrideAssign: {
      ASSIGN_OR_RETURN(size_t value, parse_literal_number(literal));
      return ArgumentParser{Kind::StrideValue, value};
    }
    default:
      return range_error(literal);
  }
}

Result<size_t> ArgumentParser::parse_literal_number(const TokenTree& literal) {
  // Judged by the literal as written, suffix included.
  platform::Optional<size_t> value = platform::parse_decimal(literal.text);
  if (!value.has_value()) {
    return platform::error_at(literal.span,
                              "bitfield!: Not a valid number in bitrange.");
  }
  return *value;
}

}  // namespace bitfield
