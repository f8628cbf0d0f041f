// Accessors and the type-state builder of a bitfield struct.
//
// Every expression here is emitted exactly as the generated code needs it:
// masks are never folded into constants, parentheses are those written
// below, and the numbers the generator computes are `usize` literals.
// The accessors only look at the storage width; the builder also at the
// declared width (its completeness test and its start value).
#include "bitfield/codegen.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bit_size.h"
#include "platform/function_ref.h"
#include "platform/lexical.h"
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

// A field's doc attributes, each a slice of the input.
using Docs = std::vector<platform::TokenSlice>;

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
  return range.end > range.start ? range.end - range.start : 0;
}

platform::Error internal_error(std::string_view what) {
  return platform::abort_error(
      platform::concat({"bitfield!: internal error: ", what}));
}

// The message of a failed `assert_eq!(start, 0)`: a plain field as wide as
// the storage must start at bit 0.
platform::Error whole_storage_offset_error(size_t start) {
  return platform::abort_error(
      platform::concat({"assertion `left == right` failed\n  left: ",
                        std::to_string(start), "\n right: 0"}));
}

// ---------------------------------------------------------------- code text
//
// The expressions of the accessors hold no token of the user's, so they
// are written straight as source text and go into the output as one text
// tree each (token_tree.h), which the answer encoder copies as it is:
// nothing is built tree by tree, copied, encoded and destroyed again.
// The text is in the compact form the answer carries: a space only where
// two tokens would lex as others without one. The pieces below hold those
// spaces themselves (an alone character before another, `& !(`, and a
// number before a sign, `0usize +index`); `Code::word` adds the one
// between two words (`as u32`).

// Code text being written: `code << "((" << one << "<<" << Usize{len}`.
struct Usize {
  uint64_t value;
};

struct Code {
  Code& operator<<(std::string_view piece) {
    text += piece;
    return *this;
  }
  Code& operator<<(char c) {
    text += c;
    return *this;
  }
  // `5usize`.
  Code& operator<<(Usize number) {
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number.value);
    (void)error;  // 24 characters hold every uint64_t
    text.append(digits, end);
    text += "usize";
    return *this;
  }
  // A word, with the space that keeps it apart from a word before it.
  Code& word(std::string_view piece) {
    if (!text.empty() && platform::is_ident_continue_char(text.back())) text += ' ';
    text += piece;
    return *this;
  }

  std::string text;
};

TokenTree text_tree(std::string text) {
  TokenTree tree;
  tree.kind = platform::TokenKind::Text;
  tree.text = std::move(text);
  return tree;
}

// The storage type's words: the masks' 1 (`1u16`) and the type (`u16`).
struct Storage {
  std::string one;
  std::string type;
};

// ---------------------------------------------------------------- reads

// The position of a field's bit `start`: for an array, moved to element
// `index`.
void put_start(Code& code, const FieldDefinition& field, size_t start) {
  code << Usize{start};
  if (field.array) code << " +index*" << Usize{field.array->stride};
}

// One piece per range of the field, joined by `|` in one pair of
// parentheses. `piece` is given the range, its length and its position in
// the packed value, where the first range takes the lowest bits.
using RangePiece = platform::FunctionRef<void(const BitRange& range,
                                              size_t len, size_t pos)>;

void or_of_ranges(Code& code, const FieldDefinition& field, RangePiece piece) {
  code << '(';
  size_t pos = 0;
  for (size_t i = 0; i < field.bit_ranges.size(); ++i) {
    if (i > 0) code << '|';
    const BitRange& range = field.bit_ranges[i];
    size_t len = range_length(range);
    piece(range, len, pos);
    pos += len;
  }
  code << ')';
}

// `((one << len) - one)`: the low `len` bits.
void put_low_bits(Code& code, const Storage& storage, size_t len) {
  code << "((" << storage.one << "<<" << Usize{len} << ")-" << storage.one << ')';
}

// The field's ranges gathered into one value of the storage type.
void put_packed(Code& code, const FieldDefinition& field,
                const Storage& storage) {
  or_of_ranges(code, field, [&](const BitRange& range, size_t len, size_t pos) {
    code << "(((self.raw_value>>(";
    put_start(code, field, range.start);
    code << "))&";
    put_low_bits(code, storage, len);
    code << ")<<" << Usize{pos} << ')';
  });
}

// The bits read, written after `code` (an array's index check): for a
// plain integer, the tokens of its type follow the text after `as`.
Result<TokenStream> extracted_bits(Code code, const Storage& storage,
                                   const FieldDefinition& field,
                                   BaseDataSize base_data_size,
                                   size_t number_of_bits) {
  if (field.bit_ranges.empty()) return internal_error("field without bits");
  const BitRange& first = field.bit_ranges.front();

  if (field.type_bits == 0) {
    code << "(self.raw_value&(" << storage.one << "<<(";
    put_start(code, field, first.start);
    code << ")))!=0";
    return stream_of(text_tree(std::move(code.text)));
  }

  if (field.is_plain_int) {
    if (field.bit_ranges.size() == 1 &&
        range_length(first) == base_data_size.built_in_size) {
      if (first.start != 0) return whole_storage_offset_error(first.start);
      code << "self.raw_value as";
    } else {
      put_packed(code, field, storage);
      code << "as";
    }
    TokenStream out;
    out.reserve(1 + field.raw_type_tokens.size());
    out.push_back(text_tree(std::move(code.text)));
    platform::append(out, field.raw_type_tokens);
    return out;
  }

  // slimnum's odd type of the field's width, read out of the storage:
  // `slimnum::u3::extract_u16(…)`.
  code << "slimnum::" << bit_size::unsigned_name(number_of_bits) << "::extract_"
       << storage.type << '(';
  if (field.bit_ranges.size() == 1) {
    code << "self.raw_value,";
    put_start(code, field, first.start);
  } else {
    put_packed(code, field, storage);
    code << ",0";
  }
  code << ')';
  return stream_of(text_tree(std::move(code.text)));
}

// ---------------------------------------------------------------- writes

// The field's bits over the storage (of element 0 for an array).
void put_mask(Code& code, const Storage& storage, const FieldDefinition& field) {
  or_of_ranges(code, field, [&](const BitRange& range, size_t len, size_t) {
    code << '(';
    put_low_bits(code, storage, len);
    code << "<<" << Usize{range.start} << ')';
  });
}

// The bits of `temp` moved to the storage positions of the field's ranges.
void put_new_bits(Code& code, const Storage& storage,
                  const FieldDefinition& field) {
  or_of_ranges(code, field, [&](const BitRange& range, size_t len, size_t pos) {
    code << "(((temp>>" << Usize{pos} << ")&";
    put_low_bits(code, storage, len);
    code << ")<<" << Usize{range.start} << ')';
  });
}

// `value as base`.
void put_cast(Code& code, std::string_view value, const Storage& storage) {
  code << value;
  code.word("as").word(storage.type);
}

// Where the one range of a field is written: at a constant position, or
// at `effective_index` (an array's element).
struct Shift {
  size_t start = 0;
  bool effective_index = false;
};

void put_shift(Code& code, Shift shift) {
  if (shift.effective_index) {
    code << "effective_index";
  } else {
    code << Usize{shift.start};
  }
}

// The one range of a field written at `shift`, the position of its lowest
// bit: a bool sets or clears its bit, any other value replaces the range.
void put_single_range_update(Code& code, bool is_bool, Shift shift,
                             const Storage& storage, size_t len,
                             std::string_view value) {
  if (is_bool) {
    code << "if";
    code.word(value) << "{self.raw_value|(" << storage.one << "<<";
    put_shift(code, shift);
    code << ")}else{self.raw_value& !(" << storage.one << "<<";
    put_shift(code, shift);
    code << ")}";
    return;
  }
  code << "(self.raw_value& !(";
  put_low_bits(code, storage, len);
  code << "<<";
  put_shift(code, shift);
  code << "))|((";
  put_cast(code, value, storage);
  code << ")<<";
  put_shift(code, shift);
  code << ')';
}

// The storage with the field replaced by `value`.
Status put_new_raw_value(Code& code, const Storage& storage,
                         std::string_view value, const FieldDefinition& field,
                         BaseDataSize base_data_size) {
  if (field.bit_ranges.empty()) return internal_error("field without bits");
  const BitRange& first = field.bit_ranges.front();
  bool is_bool = field.int_width && *field.int_width == 0;
  bool single_range = is_bool || field.bit_ranges.size() == 1;
  const size_t len = range_length(first);

  if (field.array) {
    const Usize stride{field.array->stride};
    if (single_range) {
      // Element `index` begins at `effective_index`.
      code << "{let effective_index=";
      put_start(code, field, first.start);
      code << ';';
      put_single_range_update(code, is_bool, Shift{.effective_index = true},
                              storage, len, value);
      code << '}';
      return platform::ok_status();
    }
    code << "{let temp=";
    put_cast(code, value, storage);
    code << ";const MASK:" << storage.type << '=';
    put_mask(code, storage, field);
    code << ";self.raw_value&(!(MASK<<(index*" << stride << ")))|(";
    put_new_bits(code, storage, field);
    code << "<<(index*" << stride << "))}";
    return platform::ok_status();
  }

  if (single_range) {
    if (!is_bool && len == base_data_size.built_in_size) {
      if (first.start != 0) return whole_storage_offset_error(first.start);
      put_cast(code, value, storage);
      return platform::ok_status();
    }
    put_single_range_update(code, is_bool, Shift{.start = first.start}, storage,
                            len, value);
    return platform::ok_status();
  }
  code << "{let temp=";
  put_cast(code, value, storage);
  code << ";const CLEAR_MASK:" << storage.type << "= !(";
  put_mask(code, storage, field);
  code << ");self.raw_value&CLEAR_MASK|";
  put_new_bits(code, storage, field);
  code << '}';
  return platform::ok_status();
}

// ---------------------------------------------------------------- accessors

// The setter's argument as the plain integer or bool that gets stored.
std::string value_expression(const FieldDefinition& field) {
  if (field.enum_type.kind == CustomType::Kind::Absent) {
    if (!field.is_plain_int) return "field_value.value()";
    if (field.unsigned_field_type) {
      // bit_size's `uN` at the call site.
      return "field_value as " + platform::to_string(*field.unsigned_field_type);
    }
    return "field_value";
  }
  if (field.is_plain_int) return "field_value.raw_value()";
  return "field_value.raw_value().value()";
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

// `::core::assert!(index < count);`, an array accessor's first statement.
void put_index_check(Code& code, const FieldDefinition& field) {
  if (field.array) {
    code << "::core::assert!(index<" << Usize{field.array->count} << ");";
  }
}

// The getter's body, inside its braces: for an array the check of the
// index, then the extracted bits, for a user type handed to its
// `new_with_raw_value`.
Result<TokenStream> getter_body(const Storage& storage,
                                const FieldDefinition& field,
                                BaseDataSize base_data_size) {
  size_t number_of_bits = 0;
  for (const BitRange& range : field.bit_ranges) number_of_bits += range_length(range);
  Code check;
  put_index_check(check, field);
  if (field.enum_type.kind != CustomType::Kind::Enum) {
    return extracted_bits(std::move(check), storage, field, base_data_size,
                          number_of_bits);
  }
  if (!field.enum_type.type) return internal_error("user type missing");
  ASSIGN_OR_RETURN(TokenStream read, extracted_bits(Code{}, storage, field,
                                                    base_data_size, number_of_bits));
  ASSIGN_OR_RETURN(TokenStream enum_type,
                   associated_prefix(*field.enum_type.type));
  TokenStream body;
  if (!check.text.empty()) body.push_back(text_tree(std::move(check.text)));
  RETURN_IF_ERROR(
      "let extracted_bits = $read; "
      "$enum_type::new_with_raw_value(extracted_bits)"_tmpl.expand_into(
          {{"read", std::move(read)}, {"enum_type", std::move(enum_type)}},
          body));
  return body;
}

// The getter: `#[inline] pub const fn name(&self) -> T { … }` (an array's
// takes `index: usize`), the name being the field's own token.
Status append_getter(TokenStream& out, const Docs& docs,
                     const Storage& storage, const FieldDefinition& field,
                     BaseDataSize base_data_size) {
  ASSIGN_OR_RETURN(TokenStream body, getter_body(storage, field, base_data_size));
  append_docs(out, docs);
  out.push_back(text_tree("#[inline]pub const fn"));
  out.push_back(field.name);
  out.push_back(text_tree(field.array ? "(&self,index:usize)->" : "(&self)->"));
  platform::append(out, *field.read_type);
  if (body.size() == 1 && body.front().is_text()) {
    // All text: the braces go around it.
    std::string& text = body.front().text;
    text.insert(text.begin(), '{');
    text += '}';
    out.push_back(std::move(body.front()));
  } else {
    out.push_back(platform::make_group(Delimiter::Brace, std::move(body)));
  }
  return platform::ok_status();
}

// The inside of a parameter list up to the last parameter's type, which
// the caller appends: `&self, field_value:` as text.
TokenStream parameters_before_type(std::string_view text, size_t type_size) {
  TokenStream inner;
  inner.reserve(1 + type_size);
  inner.push_back(text_tree(std::string(text)));
  return inner;
}

enum class Setter : uint8_t { With, Set };

// `with_x` or `set_x` after `code`, as `with_name` and `setter_name` make
// them: for an identifier the prefix and its text (no `r#`), which is
// again a plain identifier and never a keyword, written without making a
// tree; any other name the checked way, which may refuse it.
Status put_setter_name(Code& code, Setter setter, const TokenTree& name) {
  if (name.is_ident()) {
    code.word(setter == Setter::With ? "with_" : "set_") << name.text;
    return platform::ok_status();
  }
  ASSIGN_OR_RETURN(TokenTree made, setter == Setter::With ? with_name(name)
                                                          : setter_name(name));
  code.word(made.text);
  return platform::ok_status();
}

// A setter up to its body: docs, `#[inline] pub … fn name` and the
// parameters, whose text up to the type is `before_type`.
Status append_setter_head(TokenStream& out, const Docs& docs,
                          std::string_view fn, Setter setter,
                          const TokenTree& name, std::string_view before_type,
                          TokenSlice type) {
  Code head;
  head << fn;
  RETURN_IF_ERROR(put_setter_name(head, setter, name));
  append_docs(out, docs);
  out.push_back(text_tree(std::move(head.text)));
  TokenStream inner = parameters_before_type(before_type, type.size());
  platform::append(inner, type);
  out.push_back(platform::make_group(Delimiter::Parenthesis, std::move(inner)));
  return platform::ok_status();
}

// `#[inline] pub const fn with_x(&self, field_value: T) -> Self
// { Self { raw_value: … } }` and `#[inline] pub fn set_x(&mut self,
// field_value: T) { self.raw_value = …; }`, each given the new raw value
// (an array's behind the check of its index).
Status append_setters(TokenStream& out, const Docs& docs,
                      const FieldDefinition& field,
                      std::string_view new_raw_value) {
  TokenSlice ty = *field.write_type;
  Code check;
  put_index_check(check, field);

  RETURN_IF_ERROR(append_setter_head(
      out, docs, "#[inline]pub const fn", Setter::With, field.name,
      field.array ? "&self,index:usize,field_value:" : "&self,field_value:", ty));
  Code with_body;
  with_body << "->Self{" << check.text << "Self{raw_value:" << new_raw_value
            << "}}";
  out.push_back(text_tree(std::move(with_body.text)));

  RETURN_IF_ERROR(append_setter_head(
      out, docs, "#[inline]pub fn", Setter::Set, field.name,
      field.array ? "&mut self,index:usize,field_value:"
                  : "&mut self,field_value:",
      ty));
  Code set_body;
  set_body << '{' << check.text << "self.raw_value=" << new_raw_value << ";}";
  out.push_back(text_tree(std::move(set_body.text)));
  return platform::ok_status();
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
    Code new_raw_value;
    RETURN_IF_ERROR(put_new_raw_value(new_raw_value, storage,
                                      value_expression(field), field,
                                      base_data_size));
    RETURN_IF_ERROR(append_setters(out, docs, field, new_raw_value.text));
  }
  return out;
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

std::string mask_text(u128 mask) { return "0x" + platform::to_hex(mask); }

// The builder type `PartialS` and the struct `S`.
struct BuilderNames {
  TokenStream builder;
  TokenStream name;
};

// What one writable field adds to the builder: the bits it writes, and the
// name and body of its `with_` method (as text: they hold no user token).
struct BuilderStep {
  u128 mask = 0;
  std::string with;
  std::string update;
};

// None when the field writes some bit twice: two of an array's elements,
// or two ranges of a non-contiguous field, overlap.
Result<std::optional<BuilderStep>> builder_step(const FieldDefinition& field) {
  BuilderStep step;
  Code with;
  RETURN_IF_ERROR(put_setter_name(with, Setter::With, field.name));
  step.with = std::move(with.text);
  if (field.array) {
    std::optional<u128> mask =
        copies_mask(field.bit_ranges, field.array->stride, field.array->count);
    if (!mask) return std::optional<BuilderStep>{};
    step.mask = *mask;
    Code update;
    update << "self.0 ";
    for (size_t i = 0; i < field.array->count; ++i) {
      update << '.' << step.with << '(' << Usize{i} << ",value[" << Usize{i} << "])";
    }
    step.update = std::move(update.text);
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
    step.update = "self.0. " + step.with + "(value)";
  }
  return std::optional<BuilderStep>{std::move(step)};
}

// `impl PartialS<previous> { docs pub const fn with_x(&self, value: arg)
// -> PartialS<next> { PartialS(update) } }`, the masks as hex literals.
Status append_builder_block(TokenStream& out, std::string_view builder,
                            std::string_view previous, std::string_view next,
                            const FieldDefinition& field,
                            const BuilderStep& step) {
  TokenStream body;
  body.reserve(tokens_in(field.doc_attrs) + 3);
  append_docs(body, field.doc_attrs);
  Code fn;
  fn << "pub const fn";
  fn.word(step.with);
  body.push_back(text_tree(std::move(fn.text)));
  // The argument: the field's type, for an array `[T; N]`.
  TokenStream parameters =
      parameters_before_type("&self,value:", field.write_type->size());
  if (field.array) {
    RETURN_IF_ERROR("[$ty; $count]"_tmpl.expand_into(
        {{"ty", *field.write_type},
         {"count", platform::usize_literal(field.array->count)}},
        parameters));
  } else {
    platform::append(parameters, *field.write_type);
  }
  body.push_back(platform::make_group(Delimiter::Parenthesis, std::move(parameters)));
  Code tail;
  tail << "->" << builder << '<' << next << ">{" << builder << '(' << step.update
       << ")}";
  body.push_back(text_tree(std::move(tail.text)));

  Code head;
  head << "impl " << builder << '<' << previous << '>';
  out.push_back(text_tree(std::move(head.text)));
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

Result<std::vector<TokenStream>> generate(
    const std::vector<FieldDefinition>& fields, BaseDataSize base_data_size) {
  const std::string type = bit_size::unsigned_name(base_data_size.built_in_size);
  const Storage storage{.one = "1" + type, .type = type};

  std::vector<TokenStream> accessors;
  accessors.reserve(fields.size());
  for (const FieldDefinition& field : fields) {
    ASSIGN_OR_RETURN(TokenStream stream,
                     field_accessors(storage, base_data_size, field));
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
  std::string current_mask = mask_text(0);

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
  const std::string& builder = names.builder.front().text;
  for (const FieldDefinition& field : fields) {
    if (!field.write_type) continue;
    ASSIGN_OR_RETURN(std::optional<BuilderStep> step, builder_step(field));
    if (!step || (step->mask & written) != 0) return no_builder;
    std::string previous_mask = std::move(current_mask);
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
