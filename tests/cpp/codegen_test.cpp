// Accessor and builder generation, compared token for token with the code
// the generated struct must contain. Fixtures are structs written as source
// and run through the field parser, so each definition is the one the
// driver would hand to code generation.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "bitfield/codegen.h"
#include "bitfield/mod.h"
#include "bitfield/parsing.h"
#include "platform/syntax.h"
#include "test_support.h"

namespace {

using bitfield::BaseDataSize;
using bitfield::BitRange;
using bitfield::FieldDefinition;
using platform::TokenStream;
using testing_support::lex_or_die;
using testing_support::tokens_equal;

// Carries one parsed struct in the pieces that generate and make_builder take as arguments. When a
// step of parse_struct fails, the members after that step keep their default values, so a test
// that sees an empty `fields` should look at the failure recorded earlier.
struct Fixture {
  platform::Item item;
  std::vector<FieldDefinition> fields;
  BaseDataSize size;
  platform::Type internal;
  platform::TokenTree base;
};

// `base` is the attribute's base data type ("u32", "u12").
Fixture parse_struct(std::string_view base, std::string_view item_text) {
  Fixture out;
  // Drops the leading letter, so "u12" gives 12. std::stoul throws when no digits follow, so
  // `base` has to be one letter and a decimal width.
  size_t width = std::stoul(std::string(base.substr(1)));
  platform::Result<BaseDataSize> size = BaseDataSize::make(width);
  EXPECT_TRUE(size.ok());
  // EXPECT_TRUE records a failure but carries on, so each dereference below needs its own check.
  // An ASSERT macro cannot stand here, because it returns void and this function returns a
  // Fixture.
  if (!size.ok()) return out;
  out.size = *size;
  // Kept as a token because only make_builder is given it. It holds the declared type, such as
  // u12, where `internal` holds the storage type.
  out.base = lex_or_die(base).at(0);
  // The type that really stores the bits, named after built_in_size and not after the declared
  // width. For "u12" this is u16, which is why the u12 builder test expects a u16 MASK.
  platform::Result<platform::Type> internal =
      platform::parse_type_text("u" + std::to_string(out.size.built_in_size));
  EXPECT_TRUE(internal.ok());
  if (internal.ok()) out.internal = *internal;
  platform::Result<platform::Item> item =
      platform::parse_item(lex_or_die(item_text));
  // The streamed message is evaluated only when the check fails, so error() is not called on a
  // successful result.
  EXPECT_TRUE(item.ok()) << item.error().message;
  if (!item.ok()) return out;
  out.item = *item;
  // Takes the size as well as the fields, because ranges are checked against the storage. Tests
  // that need a range outside it go through with_ranges instead.
  platform::Result<std::vector<FieldDefinition>> fields =
      bitfield::parsing::parse(out.item.fields, out.size);
  EXPECT_TRUE(fields.ok()) << fields.error().message;
  if (fields.ok()) out.fields = *fields;
  return out;
}

// Gives one stream per field in declaration order, and each stream holds that field's getter and
// setters together. The base token is not passed, so accessors depend on the declared type only
// through `size`.
platform::Result<std::vector<TokenStream>> generate(const Fixture& fixture) {
  return bitfield::codegen::generate(fixture.fields, fixture.size,
                                     fixture.internal);
}

// The accessors of a struct with exactly one field.
TokenStream accessors_of(std::string_view base, std::string_view field) {
  // The struct wrapper lets a test write the field alone, with its attributes and doc comments in
  // front.
  Fixture fixture =
      parse_struct(base, "struct S { " + std::string(field) + " }");
  platform::Result<std::vector<TokenStream>> result = generate(fixture);
  EXPECT_TRUE(result.ok()) << result.error().message;
  // The size is checked before front() because front() on an empty vector is undefined. The empty
  // stream returned here then fails the caller's comparison too, which adds the expected text to
  // the report.
  if (!result.ok() || result->size() != 1) {
    ADD_FAILURE() << "expected one stream";
    return {};
  }
  return result->front();
}

// The field parser keeps ranges inside the storage; code generation does
// not rely on it, so these fixtures move a parsed field's ranges by hand.
Fixture with_ranges(std::string_view base, std::string_view field,
                    std::vector<BitRange> ranges) {
  // Parsed with legal ranges first, so the type, access and array data are those of a real
  // definition and only the positions differ.
  Fixture fixture =
      parse_struct(base, "struct S { " + std::string(field) + " }");
  // A BitRange is half open: {4, 12} stands for bits 4..=11. If parsing failed there is no field
  // to change, and the fixture goes back as it is.
  if (fixture.fields.size() == 1) fixture.fields[0].bit_ranges = ranges;
  return fixture;
}

// Runs a generation that must fail and hands back its error. If it succeeds, the failure is
// recorded here and a default Error is returned, so callers can read its members without a check.
platform::Error abort_of(std::string_view base, std::string_view field,
                         std::vector<BitRange> ranges) {
  platform::Result<std::vector<TokenStream>> result =
      generate(with_ranges(base, field, std::move(ranges)));
  EXPECT_FALSE(result.ok());
  if (result.ok()) return {};
  return result.error();
}

// Passes the pieces of one parsed struct to make_builder. `has_default` is set by the test and
// does not come from the item text, so one text can be tried both ways.
platform::Result<bitfield::codegen::Builder> builder_of(
    std::string_view base, std::string_view item_text, bool has_default) {
  Fixture fixture = parse_struct(base, item_text);
  return bitfield::codegen::make_builder(
      fixture.item.ident, has_default, fixture.item.vis, fixture.internal,
      fixture.base, fixture.size, fixture.fields);
}

// ---------------------------------------------------------------- accessors

TEST(CodegenAccessors, UserTypeFieldGetsGetterWithAndSet) {
  // Bits 4..=6 make a width of 3 and a shift of 4, so the setters clear ((1 << 3) - 1) << 4 = 0x70
  // before they OR in the new bits. The value needs two steps to become a plain integer:
  // raw_value() gives a u3, and value() unwraps it.
  EXPECT_TRUE(tokens_equal(
      accessors_of("u32", "#[bits(4..=6, rw)] mode: Mode"),
      "#[inline] pub const fn mode(&self) -> Mode { let extracted_bits = "
      "slimnum::u3::extract_u32(self.raw_value, 4usize); "
      "Mode::new_with_raw_value(extracted_bits) } "
      "#[inline] pub const fn with_mode(&self, field_value: Mode) -> Self { "
      "Self { raw_value: (self.raw_value & !(((1u32 << 3usize) - 1u32) << "
      "4usize)) | ((field_value.raw_value().value() as u32) << 4usize) } } "
      "#[inline] pub fn set_mode(&mut self, field_value: Mode) { "
      "self.raw_value = (self.raw_value & !(((1u32 << 3usize) - 1u32) << "
      "4usize)) | ((field_value.raw_value().value() as u32) << 4usize); }"));
}

TEST(CodegenAccessors, AccessDecidesWhichMethodsExist) {
  // `none` and `read` cover the same bits, which the field parser accepts, so the two streams
  // differ by access and not by position.
  Fixture fixture = parse_struct(
      "u16",
      "struct S { #[bits(0..=7)] none: u8, #[bits(0..=7, r)] read: u8, "
      "#[bits(8..=15, w)] write: u8 }");
  platform::Result<std::vector<TokenStream>> result = generate(fixture);
  ASSERT_TRUE(result.ok());
  ASSERT_EQ(result->size(), 3u);
  // A field without access still takes a slot, so index i in the result is always field i of the
  // struct.
  EXPECT_TRUE((*result)[0].empty());
  // A u8 at bit 0 of a u16 still gets the shift and mask, because only a field as wide as the
  // storage may skip them.
  EXPECT_TRUE(tokens_equal(
      (*result)[1],
      "#[inline] pub const fn read(&self) -> u8 { ((((self.raw_value >> "
      "(0usize)) & ((1u16 << 8usize) - 1u16)) << 0usize)) as u8 }"));
  // Write access alone gives both setters and no getter. They share one expression: with_ wraps it
  // in a new Self, and set_ assigns it.
  EXPECT_TRUE(tokens_equal(
      (*result)[2],
      "#[inline] pub const fn with_write(&self, field_value: u8) -> Self { "
      "Self { raw_value: (self.raw_value & !(((1u16 << 8usize) - 1u16) << "
      "8usize)) | ((field_value as u16) << 8usize) } } "
      "#[inline] pub fn set_write(&mut self, field_value: u8) { "
      "self.raw_value = (self.raw_value & !(((1u16 << 8usize) - 1u16) << "
      "8usize)) | ((field_value as u16) << 8usize); }"));
}

TEST(CodegenAccessors, EmptyStructGivesNoStreams) {
  Fixture fixture = parse_struct("u8", "struct S {}");
  platform::Result<std::vector<TokenStream>> result = generate(fixture);
  // No fields is a success with nothing in it, not an error.
  ASSERT_TRUE(result.ok());
  EXPECT_TRUE(result->empty());
}

TEST(CodegenAccessors, ArrayMethodsTakeAnIndexAndCheckIt) {
  // No stride is given, so elements follow each other at their own width of 4: index 3 starts at 0
  // + 3 * 4 = 12 and ends at bit 15. The assert comes first in each method, since a larger index
  // would shift past the storage. The setters name the offset once as effective_index because the
  // mask and the value both need it.
  EXPECT_TRUE(tokens_equal(
      accessors_of("u16", "#[bits(0..=3, rw)] nibbles: [u4; 4]"),
      "#[inline] pub const fn nibbles(&self, index: usize) -> u4 { "
      "assert!(index < 4usize); "
      "slimnum::u4::extract_u16(self.raw_value, 0usize + index * 4usize) } "
      "#[inline] pub const fn with_nibbles(&self, index: usize, field_value: "
      "u4) -> Self { assert!(index < 4usize); Self { raw_value: { let "
      "effective_index = 0usize + index * 4usize; (self.raw_value & !(((1u16 "
      "<< 4usize) - 1u16) << effective_index)) | ((field_value.value() as "
      "u16) << effective_index) } } } "
      "#[inline] pub fn set_nibbles(&mut self, index: usize, field_value: u4) "
      "{ assert!(index < 4usize); self.raw_value = { let effective_index = "
      "0usize + index * 4usize; (self.raw_value & !(((1u16 << 4usize) - "
      "1u16) << effective_index)) | ((field_value.value() as u16) << "
      "effective_index) }; }"));
}

TEST(CodegenAccessors, DocAttributesPrecedeEveryMethod) {
  // Bool fields are written by branching and not by clear and OR. For bit 2 the mask is 1 << 2 =
  // 4, which is ORed in for true and cleared with its complement for false.
  const std::string bit =
      "if field_value { self.raw_value | (1u8 << 2usize) } else { "
      "self.raw_value & !(1u8 << 2usize) }";
  // The field's doc lines become one attribute each, with the space after the slashes kept, and
  // the whole set is repeated before the getter and both setters.
  const std::string docs = "#[doc = \" First.\"] #[doc = \" Second.\"] ";
  EXPECT_TRUE(tokens_equal(
      accessors_of("u8", "/// First.\n/// Second.\n#[bit(2, rw)] ready: bool"),
      docs + "#[inline] pub const fn ready(&self) -> bool { (self.raw_value & "
             "(1u8 << (2usize))) != 0 } " +
          docs + "#[inline] pub const fn with_ready(&self, field_value: bool) "
                 "-> Self { Self { raw_value: " + bit + " } } " +
          docs + "#[inline] pub fn set_ready(&mut self, field_value: bool) { "
                 "self.raw_value = " + bit + "; }"));
}

TEST(CodegenAccessors, OptionReadsAResultAndWritesTheInnerType) {
  // This is the same store that a plain Mode field gets. Option changes only the getter, which
  // returns a Result whose error type is u8, the built-in type that holds the 3 raw bits.
  const std::string store =
      "(self.raw_value & !(((1u32 << 3usize) - 1u32) << 0usize)) | "
      "((field_value.raw_value().value() as u32) << 0usize)";
  EXPECT_TRUE(tokens_equal(
      accessors_of("u32", "#[bits(0..=2, rw)] mode: Option<Mode>"),
      "#[inline] pub const fn mode(&self) -> Result<Mode, u8> { let "
      "extracted_bits = slimnum::u3::extract_u32(self.raw_value, 0usize); "
      "Mode::new_with_raw_value(extracted_bits) } "
      "#[inline] pub const fn with_mode(&self, field_value: Mode) -> Self { "
      "Self { raw_value: " + store + " } } "
      "#[inline] pub fn set_mode(&mut self, field_value: Mode) { "
      "self.raw_value = " + store + "; }"));
}

TEST(CodegenAccessors, ValueExpressionByFieldType) {
  // Each field is write-only at bits 8 and up of a u32 bitfield, so its
  // `with_` setter is the range form around the value expression.
  struct Case {
    // Write-only and starting at bit 8; the length computed in the loop relies on that start.
    const char* field;
    const char* type;
    // The expression that turns field_value into an unsigned integer, without the final cast to
    // u32 that the loop appends.
    const char* value;
  };
  // The i16 case goes through u16 so that the sign is not extended into neighbouring bits: -1
  // becomes 0xffff, where a direct cast to u32 would give 0xffffffff and set every bit above the
  // field. Code is 8 bits wide, so its raw_value() is already a u8. Lane is 2 bits wide, so its
  // raw_value() is a u2 and needs value() as well.
  const Case cases[] = {
      {"#[bits(8..=15, w)] f: u8", "u8", "field_value"},
      {"#[bits(8..=23, w)] f: u16", "u16", "field_value"},
      {"#[bits(8..=23, w)] f: i16", "i16", "field_value as u16"},
      {"#[bits(8..=12, w)] f: u5", "u5", "field_value.value()"},
      {"#[bits(8..=15, w)] f: Code", "Code", "field_value.raw_value()"},
      {"#[bits(8..=9, w)] f: Lane", "Lane",
       "field_value.raw_value().value()"},
  };
  for (const Case& c : cases) {
    TokenStream stream = accessors_of("u32", c.field);
    Fixture fixture =
        parse_struct("u32", "struct S { " + std::string(c.field) + " }");
    // Stops the test here, because the next line indexes the first field.
    ASSERT_EQ(fixture.fields.size(), 1u);
    // `end` is exclusive, so bits 8..=12 have end 13 and length 13 - 8 = 5.
    size_t len = fixture.fields[0].bit_ranges[0].end - 8;
    std::string store = "(self.raw_value & !(((1u32 << " +
                        std::to_string(len) +
                        "usize) - 1u32) << 8usize)) | ((" + c.value +
                        " as u32) << 8usize)";
    EXPECT_TRUE(tokens_equal(
        stream, std::string("#[inline] pub const fn with_f(&self, "
                            "field_value: ") +
                    c.type + ") -> Self { Self { raw_value: " + store +
                    " } } #[inline] pub fn set_f(&mut self, field_value: " +
                    c.type + ") { self.raw_value = " + store + "; }"))
        << c.field;
  }
}

TEST(CodegenAccessors, RawFieldNameKeepsItsFormOnlyInTheGetter) {
  // `type` is a Rust keyword, so the getter must keep the r# form to compile. With a with_ or set_
  // prefix the name is an ordinary identifier, and r# in the middle of it would not be valid.
  TokenStream stream = accessors_of("u8", "#[bit(0, rw)] r#type: bool");
  const std::string bit =
      "if field_value { self.raw_value | (1u8 << 0usize) } else { "
      "self.raw_value & !(1u8 << 0usize) }";
  EXPECT_TRUE(tokens_equal(
      stream,
      "#[inline] pub const fn r#type(&self) -> bool { (self.raw_value & (1u8 "
      "<< (0usize))) != 0 } #[inline] pub const fn with_type(&self, "
      "field_value: bool) -> Self { Self { raw_value: " + bit +
          " } } #[inline] pub fn set_type(&mut self, field_value: bool) { "
          "self.raw_value = " + bit + "; }"));
}

// ---------------------------------------------------------------- reads

TEST(CodegenRead, ExpressionByKindOfField) {
  struct Case {
    // The base varies here because both the literal suffix (1u16, 1u32) and the extract_ function
    // are chosen by the storage type.
    const char* base;
    const char* field;  // read-only, named `f`
    const char* type;
    // What stands between the braces after the signature, including any `let` before the final
    // expression.
    const char* body;
  };
  // A field over the whole storage is read by a cast alone, since 1u32 << 32 would overflow in its
  // mask. Several ranges are packed in the order written, each placed above the bits already
  // gathered. For u12 from [0..=3, 8..=15], raw 0xab0c gives 0xc | (0xab << 4) = 0xabc. The packed
  // value then goes to extract_u32 at offset 0, because the ranges have already moved it down.
  const Case cases[] = {
      {"u32", "#[bit(3, r)] f: bool", "bool",
       "(self.raw_value & (1u32 << (3usize))) != 0"},
      {"u32", "#[bits(8..=15, r)] f: u8", "u8",
       "((((self.raw_value >> (8usize)) & ((1u32 << 8usize) - 1u32)) << "
       "0usize)) as u8"},
      {"u32", "#[bits(0..=31, r)] f: u32", "u32", "self.raw_value as u32"},
      {"u8", "#[bits(0..=7, r)] f: u8", "u8", "self.raw_value as u8"},
      {"u16", "#[bits(0..=7, r)] f: u8", "u8",
       "((((self.raw_value >> (0usize)) & ((1u16 << 8usize) - 1u16)) << "
       "0usize)) as u8"},
      {"u32", "#[bits(4..=11, r)] f: i8", "i8",
       "((((self.raw_value >> (4usize)) & ((1u32 << 8usize) - 1u32)) << "
       "0usize)) as i8"},
      {"u32", "#[bits([0..=7, 16..=23], r)] f: u16", "u16",
       "((((self.raw_value >> (0usize)) & ((1u32 << 8usize) - 1u32)) << "
       "0usize) | (((self.raw_value >> (16usize)) & ((1u32 << 8usize) - "
       "1u32)) << 8usize)) as u16"},
      {"u32", "#[bits(3..=7, r)] f: u5", "u5",
       "slimnum::u5::extract_u32(self.raw_value, 3usize)"},
      {"u32", "#[bits([0..=3, 8..=15], r)] f: u12", "u12",
       "slimnum::u12::extract_u32(((((self.raw_value >> (0usize)) & ((1u32 "
       "<< 4usize) - 1u32)) << 0usize) | (((self.raw_value >> (8usize)) & "
       "((1u32 << 8usize) - 1u32)) << 4usize)), 0)"},
      {"u32", "#[bits(8..=15, r)] f: Code", "Code",
       "let extracted_bits = ((((self.raw_value >> (8usize)) & ((1u32 << "
       "8usize) - 1u32)) << 0usize)) as u8; "
       "Code::new_with_raw_value(extracted_bits)"},
      {"u32", "#[bit(5, r)] f: Polarity", "Polarity",
       "let extracted_bits = slimnum::u1::extract_u32(self.raw_value, "
       "5usize); Polarity::new_with_raw_value(extracted_bits)"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(tokens_equal(accessors_of(c.base, c.field),
                             std::string("#[inline] pub const fn f(&self) -> ") +
                                 c.type + " { " + c.body + " }"))
        << c.base << " " << c.field;
  }
}

TEST(CodegenRead, ArrayElementsAreMovedByTheOffsetTerm) {
  struct Case {
    const char* field;
    const char* type;
    // The literal in the index assert, spelled with its usize suffix because the suffix is part of
    // the token.
    const char* count;
    const char* body;
  };
  // Each range start gets the same `index * stride` term. Without a stride the element width is
  // used: 1 for bool, 4 for u4. With stride 10, element 2 of the u8 array starts at 2 + 2 * 10 =
  // 22. For the split u3 with stride 1, element 1 reads bit 1 and bits 5..=6, so elements
  // interleave without sharing a bit.
  const Case cases[] = {
      {"#[bit(0, r)] f: [bool; 8]", "bool", "8usize",
       "(self.raw_value & (1u32 << (0usize + index * 1usize))) != 0"},
      {"#[bits(0..=3, r)] f: [u4; 4]", "u4", "4usize",
       "slimnum::u4::extract_u32(self.raw_value, 0usize + index * 4usize)"},
      {"#[bits(2..=9, r, stride = 10)] f: [u8; 3]", "u8", "3usize",
       "((((self.raw_value >> (2usize + index * 10usize)) & ((1u32 << "
       "8usize) - 1u32)) << 0usize)) as u8"},
      {"#[bits([0, 4..=5], r, stride = 1)] f: [u3; 2]", "u3", "2usize",
       "slimnum::u3::extract_u32(((((self.raw_value >> (0usize + index * "
       "1usize)) & ((1u32 << 1usize) - 1u32)) << 0usize) | (((self.raw_value "
       ">> (4usize + index * 1usize)) & ((1u32 << 2usize) - 1u32)) << "
       "1usize)), 0)"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(tokens_equal(
        accessors_of("u32", c.field),
        std::string("#[inline] pub const fn f(&self, index: usize) -> ") +
            c.type + " { assert!(index < " + c.count + "); " + c.body + " }"))
        << c.field;
  }
}

TEST(CodegenRead, WholeStorageFieldOffBitZeroAborts) {
  // The wording of a failed Rust assert_eq!, with the range start on the left and the required
  // start on the right. The text is compared whole, so its line break and spacing count.
  const std::string message =
      "assertion `left == right` failed\n  left: 4\n right: 0";
  // Met by the getter of a readable field and by the setters of a
  // write-only one: a u8 at bits 4..=11 of a u8 bitfield.
  for (const char* field : {"#[bits(0..=7, rw)] a: u8",
                            "#[bits(0..=7, w)] a: u8"}) {
    // {4, 12} is 8 bits long, as wide as the u8 storage, so the code takes the whole-storage path
    // and finds that the range starts at 4. Both access forms are tried because the `w` field has
    // no getter to meet the check first.
    platform::Error error = abort_of("u8", field, {{4, 12}});
    EXPECT_TRUE(error.abort) << field;
    EXPECT_EQ(error.message, message) << field;
  }
  // In an odd base the storage width counts: 16 bits at 4..=19 of a u12.
  platform::Error error =
      abort_of("u12", "#[bits(0..=15, r)] a: u16", {{4, 20}});
  // 16 bits match the u16 that stores a u12. Comparing the length with the declared 12 would miss
  // this case.
  EXPECT_TRUE(error.abort);
  EXPECT_EQ(error.message, message);
}

TEST(CodegenRead, PositionsAreNotComparedWithTheStorageWidth) {
  platform::Result<std::vector<TokenStream>> result =
      generate(with_ranges("u8", "#[bits(0..=3, r)] f: u4", {{6, 10}}));
  // Bits 6..=9 run past bit 7 of the u8, yet generation succeeds and writes offset 6 as given.
  // Only the length, 4 against 8, decides the form here.
  ASSERT_TRUE(result.ok());
  ASSERT_EQ(result->size(), 1u);
  EXPECT_TRUE(tokens_equal(
      result->front(),
      "#[inline] pub const fn f(&self) -> u4 { "
      "slimnum::u4::extract_u8(self.raw_value, 6usize) }"));
}

TEST(CodegenRead, SeveralRangesAsWideAsTheStorageAreNotTheWholeStorage) {
  // The eight bits are the two nibbles in swapped order, so raw 0x12 has to read as 0x21. Treating
  // the field as whole storage because its widths add up to 8 would return 0x12 unchanged.
  TokenStream stream =
      accessors_of("u8", "#[bits([4..=7, 0..=3], r)] a: u8");
  EXPECT_TRUE(tokens_equal(
      stream,
      "#[inline] pub const fn a(&self) -> u8 { ((((self.raw_value >> "
      "(4usize)) & ((1u8 << 4usize) - 1u8)) << 0usize) | (((self.raw_value "
      ">> (0usize)) & ((1u8 << 4usize) - 1u8)) << 4usize)) as u8 }"));
}

// ---------------------------------------------------------------- writes

// The `with_` setter of a write-only field `f` of type `type` storing `new`.
std::string with_setter(const std::string& type, const std::string& new_raw) {
  // Holds both setters, as a write-only field's stream does. `new_raw` appears in each, so a test
  // states the new storage value once and checks that the two methods agree.
  return "#[inline] pub const fn with_f(&self, field_value: " + type +
         ") -> Self { Self { raw_value: " + new_raw +
         " } } #[inline] pub fn set_f(&mut self, field_value: " + type +
         ") { self.raw_value = " + new_raw + "; }";
}

std::string array_setters(const std::string& type, const std::string& count,
                          const std::string& new_raw) {
  // As with_setter, but with an index parameter and an assert ahead of each body. `count` is the
  // full literal, such as "4usize".
  return "#[inline] pub const fn with_f(&self, index: usize, field_value: " +
         type + ") -> Self { assert!(index < " + count +
         "); Self { raw_value: " + new_raw +
         " } } #[inline] pub fn set_f(&mut self, index: usize, field_value: " +
         type + ") { assert!(index < " + count +
         "); self.raw_value = " + new_raw + "; }";
}

TEST(CodegenWrite, PlainForms) {
  struct Case {
    const char* base;
    const char* field;  // write-only, named `f`
    const char* type;
    // The expression for the new storage value, written as it must appear in both setters.
    const char* new_raw;
  };
  // The i8 case is cast to u8 before u32, for the same reason as i16 above. Whole-storage fields
  // do not read raw_value, since no old bits survive. The two casts in the i128 case have separate
  // jobs: the first makes the value unsigned, the second converts it to the storage type, and that
  // one is emitted even when it changes nothing.
  const Case cases[] = {
      {"u32", "#[bit(5, w)] f: bool", "bool",
       "if field_value { self.raw_value | (1u32 << 5usize) } else { "
       "self.raw_value & !(1u32 << 5usize) }"},
      {"u32", "#[bits(8..=15, w)] f: u8", "u8",
       "(self.raw_value & !(((1u32 << 8usize) - 1u32) << 8usize)) | "
       "((field_value as u32) << 8usize)"},
      {"u32", "#[bits(8..=15, w)] f: i8", "i8",
       "(self.raw_value & !(((1u32 << 8usize) - 1u32) << 8usize)) | "
       "((field_value as u8 as u32) << 8usize)"},
      {"u32", "#[bits(0..=6, w)] f: u7", "u7",
       "(self.raw_value & !(((1u32 << 7usize) - 1u32) << 0usize)) | "
       "((field_value.value() as u32) << 0usize)"},
      {"u32", "#[bits(0..=31, w)] f: u32", "u32", "field_value as u32"},
      {"u128", "#[bits(0..=127, w)] f: i128", "i128",
       "field_value as u128 as u128"},
      // A one-bit user type is no bool: it takes the range form.
      {"u8", "#[bit(3, w)] f: Polarity", "Polarity",
       "(self.raw_value & !(((1u8 << 1usize) - 1u8) << 3usize)) | "
       "((field_value.raw_value().value() as u8) << 3usize)"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(tokens_equal(accessors_of(c.base, c.field),
                             with_setter(c.type, c.new_raw)))
        << c.base << " " << c.field;
  }
}

TEST(CodegenWrite, NonContiguousKeepsBareOperatorsAndInvertedMask) {
  // temp holds the value in the storage type, so each part can be masked and shifted to its place.
  // Value 0xab puts 0xb at bits 0..=3 and 0xa at bits 8..=11, which is 0x0a0b, and CLEAR_MASK is
  // !0x0f0f = 0xf0f0. No parentheses are needed around `self.raw_value & CLEAR_MASK`, because &
  // binds tighter than | in Rust.
  EXPECT_TRUE(tokens_equal(
      accessors_of("u16", "#[bits([0..=3, 8..=11], w)] f: u8"),
      with_setter(
          "u8",
          "{ let temp = field_value as u16; const CLEAR_MASK: u16 = "
          "!(((((1u16 << 4usize) - 1u16) << 0usize) | (((1u16 << 4usize) - "
          "1u16) << 8usize))); self.raw_value & CLEAR_MASK | ((((temp >> "
          "0usize) & ((1u16 << 4usize) - 1u16)) << 0usize) | (((temp >> "
          "4usize) & ((1u16 << 4usize) - 1u16)) << 8usize)) }")));
  // Written the other way round, value bits 0..=3 go to storage bits 8..=11.
  EXPECT_TRUE(tokens_equal(
      accessors_of("u16", "#[bits([8..=11, 0..=3], w)] f: u8"),
      with_setter(
          "u8",
          "{ let temp = field_value as u16; const CLEAR_MASK: u16 = "
          "!(((((1u16 << 4usize) - 1u16) << 8usize) | (((1u16 << 4usize) - "
          "1u16) << 0usize))); self.raw_value & CLEAR_MASK | ((((temp >> "
          "0usize) & ((1u16 << 4usize) - 1u16)) << 8usize) | (((temp >> "
          "4usize) & ((1u16 << 4usize) - 1u16)) << 0usize)) }")));
}

// In the split-range case below, MASK is a const and so cannot depend on index; it is shifted
// first and inverted after. For element 1 the mask 0x31 becomes 0x62, and its complement keeps
// every other bit. Shifting an already inverted mask would bring in zeros from the right and clear
// the bits below the element.
TEST(CodegenWrite, ArrayForms) {
  // Stride 2 from bit 2 places the three flags at bits 2, 4 and 6, leaving the odd bits to other
  // fields.
  EXPECT_TRUE(tokens_equal(
      accessors_of("u8", "#[bit(2, w, stride = 2)] f: [bool; 3]"),
      array_setters("bool", "3usize",
                    "{ let effective_index = 2usize + index * 2usize; if "
                    "field_value { self.raw_value | (1u8 << effective_index) "
                    "} else { self.raw_value & !(1u8 << effective_index) } }")));
  // One range per element needs no temp or const: the ordinary clear and OR is used with
  // effective_index as the shift, so element 3 lands at 24..=31.
  EXPECT_TRUE(tokens_equal(
      accessors_of("u32", "#[bits(0..=7, w)] f: [u8; 4]"),
      array_setters("u8", "4usize",
                    "{ let effective_index = 0usize + index * 8usize; "
                    "(self.raw_value & !(((1u32 << 8usize) - 1u32) << "
                    "effective_index)) | ((field_value as u32) << "
                    "effective_index) }")));
  // Element 0 at bits 0 and 4..=5; mask and new bits move as a whole.
  EXPECT_TRUE(tokens_equal(
      accessors_of("u16", "#[bits([0, 4..=5], w, stride = 1)] f: [u3; 2]"),
      array_setters(
          "u3", "2usize",
          "{ let temp = field_value.value() as u16; const MASK: u16 = "
          "((((1u16 << 1usize) - 1u16) << 0usize) | (((1u16 << 2usize) - "
          "1u16) << 4usize)); self.raw_value & (!(MASK << (index * 1usize))) "
          "| (((((temp >> 0usize) & ((1u16 << 1usize) - 1u16)) << 0usize) | "
          "(((temp >> 1usize) & ((1u16 << 2usize) - 1u16)) << 4usize)) << "
          "(index * 1usize)) }")));
}

TEST(CodegenWrite, WholeStorageLengthInsideAnArrayIsNoSpecialCase) {
  // Each element fills a u32 but only half of the u64 storage, so the other half must survive and
  // the masked form is required. 1u64 << 32 is in range, so the mask can be computed as usual.
  EXPECT_TRUE(tokens_equal(
      accessors_of("u64", "#[bits(0..=31, w)] f: [u32; 2]"),
      array_setters("u32", "2usize",
                    "{ let effective_index = 0usize + index * 32usize; "
                    "(self.raw_value & !(((1u64 << 32usize) - 1u64) << "
                    "effective_index)) | ((field_value as u64) << "
                    "effective_index) }")));
}

// ---------------------------------------------------------------- builder

const char* const kBuildDoc =
    "#[doc = r\" Builds the bitfield from the values passed into this "
    "builder\"]";
// Opens builder_fn in each builder test that compares it. It is a raw string literal, r"...",
// while field docs are plain literals, and a token comparison tells the two apart.
const char* const kBuilderDoc =
    "#[doc = r\" Creates a builder for this bitfield which ensures that all "
    "writable fields are initialized\"]";

std::string build_block(const std::string& builder, const std::string& mask,
                        const std::string& name) {
  // build() exists only on the type whose MASK equals the final mask. Calling it before the last
  // step is therefore a Rust compile error and not a runtime check.
  return "impl " + builder + "<" + mask + "> { " + kBuildDoc +
         " pub const fn build(&self) -> " + name + " { self.0 } }";
}

// One `with_` step of the chain for a field that is not an array.
std::string step(const std::string& builder, const std::string& from,
                 const std::string& to, const std::string& field,
                 const std::string& type) {
  // The spaces around `0.` matter: they make the lexer read it as one float literal, which is how
  // the generator emits this access. Written as self.0.with_x it would lex as the integer 0 and a
  // separate dot, and the comparison would fail.
  return "impl " + builder + "<" + from + "> { pub const fn with_" + field +
         "(&self, value: " + type + ") -> " + builder + "<" + to + "> { " +
         builder + "(self . 0. with_" + field + "(value)) } }";
}

::testing::AssertionResult items_equal(
    const std::vector<TokenStream>& items,
    const std::vector<std::string>& expected) {
  // The counts are compared first so that the loop can index both vectors with the same i.
  if (items.size() != expected.size()) {
    return ::testing::AssertionFailure()
           << items.size() << " items, expected " << expected.size();
  }
  for (size_t i = 0; i < items.size(); ++i) {
    ::testing::AssertionResult same = tokens_equal(items[i], expected[i]);
    // Stops at the first difference and adds its index, counted from 0, where item 0 is the struct
    // declaration.
    if (!same) return same << " (item " << i << ")";
  }
  return ::testing::AssertionSuccess();
}

TEST(CodegenBuilder, ChainFollowsDeclarationOrder) {
  // Each step's source mask is the union of all writable fields before it: 0x0, then 0xf after
  // `low`, then 0xff after `high`. The type therefore allows only one calling order, the order of
  // declaration.
  platform::Result<bitfield::codegen::Builder> builder = builder_of(
      "u8",
      "struct Status { #[bits(0..=3, rw)] low: u4, #[bits(4..=7, w)] high: "
      "u4 }",
      false);
  ASSERT_TRUE(builder.ok());
  EXPECT_TRUE(items_equal(
      builder->builder_items,
      {"struct PartialStatus<const MASK: u8>(Status);",
       step("PartialStatus", "0x0", "0xf", "low", "u4"),
       step("PartialStatus", "0xf", "0xff", "high", "u4"),
       build_block("PartialStatus", "0xff", "Status")}));
  // The starting type is written PartialStatus<0>, while the first impl says 0x0. They are the
  // same Rust type but different tokens, so the expected texts must keep each spelling.
  EXPECT_TRUE(tokens_equal(
      builder->builder_fn,
      std::string(kBuilderDoc) +
          " pub const fn builder() -> PartialStatus<0> { "
          "PartialStatus(Status::new_with_raw_value(0)) }"));

  // The same fields in the other order: the first step now ends at 0xf0, so masks follow the
  // declaration and not the bit position.
  builder = builder_of(
      "u8",
      "struct Status { #[bits(4..=7, w)] high: u4, #[bits(0..=3, rw)] low: "
      "u4 }",
      false);
  ASSERT_TRUE(builder.ok());
  EXPECT_TRUE(items_equal(
      builder->builder_items,
      {"struct PartialStatus<const MASK: u8>(Status);",
       step("PartialStatus", "0x0", "0xf0", "high", "u4"),
       step("PartialStatus", "0xf0", "0xff", "low", "u4"),
       build_block("PartialStatus", "0xff", "Status")}));
}

TEST(CodegenBuilder, NonArrayUpdateUsesOneFloatLiteral) {
  platform::Result<bitfield::codegen::Builder> builder = builder_of(
      "u8", "struct S { #[bits(0..=7, rw)] all: u8 }", false);
  ASSERT_TRUE(builder.ok());
  // The struct, one step and the build block. The step under test is therefore item 1.
  ASSERT_EQ(builder->builder_items.size(), 3u);
  // impl PartialS<0x0> { pub const fn with_all(..) -> PartialS<0xff> { B } }
  const TokenStream& block = builder->builder_items[1];
  // back() below needs a non-empty block; five is the count for impl, name, <, mask and > before
  // the braces.
  ASSERT_GE(block.size(), 5u);
  // The last token of the impl is its brace group, and the last token inside that is the
  // function's body.
  const TokenStream& body = block.back().stream.back().stream;
  ASSERT_EQ(body.size(), 2u);  // `PartialS` and its parenthesised update
  const TokenStream& update = body[1].stream;
  // The five are self, a dot, `0.`, the method name and its arguments. With the integer and the
  // dot as separate tokens there would be six.
  ASSERT_EQ(update.size(), 5u);
  EXPECT_TRUE(update[0].is_ident("self"));
  EXPECT_TRUE(update[1].is_punct('.'));
  EXPECT_TRUE(update[2].is_literal());
  // The text is checked directly because printed Rust looks the same either way.
  EXPECT_EQ(update[2].text, "0.");
  EXPECT_TRUE(update[3].is_ident("with_all"));
  // Wraps the single argument group in a stream of its own, since tokens_equal compares streams.
  EXPECT_TRUE(tokens_equal({update[4]}, "(value)"));
}

TEST(CodegenBuilder, IncompleteCoverageNeedsADefault) {
  // `low` is read-only, so the writable bits are 4..=7 only, and no chain of setters can fill the
  // other four.
  const char* const item =
      "struct Status { #[bits(0..=3, r)] low: u4, #[bits(4..=7, w)] high: "
      "u4 }";
  platform::Result<bitfield::codegen::Builder> none =
      builder_of("u8", item, false);
  // A builder that cannot be offered is not an error: the call succeeds, and both the function and
  // the items are empty.
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->builder_fn.empty());
  EXPECT_TRUE(none->builder_items.empty());

  platform::Result<bitfield::codegen::Builder> with_default =
      builder_of("u8", item, true);
  ASSERT_TRUE(with_default.ok());
  // The chain ends at 0xf0, and build() sits on that mask and not on 0xff, because the default
  // supplies bits 0..=3.
  EXPECT_TRUE(items_equal(
      with_default->builder_items,
      {"struct PartialStatus<const MASK: u8>(Status);",
       step("PartialStatus", "0x0", "0xf0", "high", "u4"),
       build_block("PartialStatus", "0xf0", "Status")}));
  // Starts from DEFAULT instead of zero, so bits that no setter covers keep their default value.
  EXPECT_TRUE(tokens_equal(
      with_default->builder_fn,
      std::string(kBuilderDoc) +
          " pub const fn builder() -> PartialStatus<0> { "
          "PartialStatus(Status::DEFAULT) }"));
}

TEST(CodegenBuilder, NoWritableFieldWithADefault) {
  platform::Result<bitfield::codegen::Builder> builder =
      builder_of("u8", "struct S { #[bits(0..=7, r)] all: u8 }", true);
  ASSERT_TRUE(builder.ok());
  // With no steps the first mask is also the last, so build() is available straight from
  // builder().
  EXPECT_TRUE(items_equal(builder->builder_items,
                          {"struct PartialS<const MASK: u8>(S);",
                           build_block("PartialS", "0x0", "S")}));
  platform::Result<bitfield::codegen::Builder> none =
      builder_of("u8", "struct S { #[bits(0..=7, r)] all: u8 }", false);
  ASSERT_TRUE(none.ok());
  // Without a default there are 0 writable bits out of 8, so no builder is offered.
  EXPECT_TRUE(none->builder_fn.empty());
}

TEST(CodegenBuilder, OddBaseCountsDeclaredBitsAndStartsFromItsZero) {
  // Coverage is measured against the declared 12 bits, 6 + 6, and not the 16 of the storage.
  platform::Result<bitfield::codegen::Builder> builder = builder_of(
      "u12",
      "pub(super) struct S { #[bits(0..=5, rw)] a: u6, #[bits(6..=11, rw)] "
      "b: u6 }",
      false);
  ASSERT_TRUE(builder.ok());
  // The helper struct copies the visibility of the bitfield, and MASK has the storage type u16.
  // The masks are 0x3f for six bits and 0xfff for twelve.
  EXPECT_TRUE(items_equal(
      builder->builder_items,
      {"pub(super) struct PartialS<const MASK: u16>(S);",
       step("PartialS", "0x0", "0x3f", "a", "u6"),
       step("PartialS", "0x3f", "0xfff", "b", "u6"),
       build_block("PartialS", "0xfff", "S")}));
  // The constructor of a u12 bitfield takes a u12, so a bare 0 would not type-check; the zero is
  // built as a named const first.
  EXPECT_TRUE(tokens_equal(
      builder->builder_fn,
      std::string(kBuilderDoc) +
          " pub const fn builder() -> PartialS<0> { const ZERO: u12 = "
          "u12::new(0); PartialS(S::new_with_raw_value(ZERO)) }"));

  // All 16 storage bits written are 16, not 12: no builder.
  platform::Result<bitfield::codegen::Builder> too_many = builder_of(
      "u12", "struct S { #[bits(0..=15, rw)] a: u16 }", false);
  ASSERT_TRUE(too_many.ok());
  EXPECT_TRUE(too_many->builder_fn.empty());
  EXPECT_TRUE(too_many->builder_items.empty());
}

TEST(CodegenBuilder, ArrayFieldTakesAllElementsAtOnce) {
  // The two elements cover 2 * 4 = 8 bits, so this one field completes the u8.
  platform::Result<bitfield::codegen::Builder> builder = builder_of(
      "u8", "struct S { #[bits(0..=3, rw)] nibbles: [u4; 2] }", false);
  ASSERT_TRUE(builder.ok());
  ASSERT_EQ(builder->builder_items.size(), 3u);
  // The step takes the whole array and unrolls it into one indexed call per element, each on the
  // value the previous call returned. Here self.0 is lexed as separate tokens, unlike the text
  // that step builds, so the spacing must not be copied from there.
  EXPECT_TRUE(tokens_equal(
      builder->builder_items[1],
      "impl PartialS<0x0> { pub const fn with_nibbles(&self, value: [u4; "
      "2usize]) -> PartialS<0xff> { PartialS(self.0.with_nibbles(0usize, "
      "value[0usize]).with_nibbles(1usize, value[1usize])) } }"));
}

TEST(CodegenBuilder, FullWidthMasks) {
  // 128 bits is the edge for mask arithmetic: (1 << 128) - 1 is not defined on a 128-bit integer
  // in C++. The mask still has to come out as 32 hex digits of f.
  platform::Result<bitfield::codegen::Builder> wide = builder_of(
      "u128", "struct W { #[bits(0..=127, rw)] all: u128 }", false);
  ASSERT_TRUE(wide.ok());
  ASSERT_EQ(wide->builder_items.size(), 3u);
  EXPECT_TRUE(tokens_equal(
      wide->builder_items[2],
      build_block("PartialW", "0x" + std::string(32, 'f'), "W")));

  // A full word narrower than 128 bits must stop at its own width, eight digits of f for 32 bits.
  platform::Result<bitfield::codegen::Builder> word = builder_of(
      "u32", "struct W { #[bits(0..=31, rw)] all: u32 }", false);
  ASSERT_TRUE(word.ok());
  ASSERT_EQ(word->builder_items.size(), 3u);
  EXPECT_TRUE(tokens_equal(word->builder_items[2],
                           build_block("PartialW", "0xffffffff", "W")));
}

TEST(CodegenBuilder, RefusedSilently) {
  // Every case here has writable bits that are claimed twice, where one setter would overwrite
  // what another had stored.
  struct Case {
    const char* base;
    const char* item;
  };
  // The second case declares 4 + 4 = 8 bits, which looks like full coverage of the u8, but bits 2
  // and 3 are counted twice and only six are distinct. Counting widths is therefore not enough,
  // and overlap has to be tested on its own.
  const Case cases[] = {
      // Array elements at bits 0 and 2, then 2 and 4.
      {"u8", "struct S { #[bits([0, 2], rw, stride = 2)] a: [u2; 2], "
             "#[bits(5..=7, rw)] b: u3 }"},
      // One field whose ranges overlap.
      {"u8", "struct S { #[bits([0..=3, 2..=5], rw)] a: u8 }"},
      // Two writable fields that share bit 3, in both orders.
      {"u8", "struct S { #[bits(0..=3, rw)] a: u4, #[bits(3..=7, rw)] b: u5 }"},
      {"u8", "struct S { #[bits(3..=7, rw)] b: u5, #[bits(0..=3, rw)] a: u4 }"},
  };
  for (const Case& c : cases) {
    // Trying both values shows that overlap is the cause: a default makes up for missing coverage,
    // but not for shared bits.
    for (bool has_default : {false, true}) {
      platform::Result<bitfield::codegen::Builder> builder =
          builder_of(c.base, c.item, has_default);
      // Refusal is reported only by the empty members, so a caller has to look at them and not at
      // ok().
      ASSERT_TRUE(builder.ok()) << c.item;
      EXPECT_TRUE(builder->builder_fn.empty()) << c.item;
      EXPECT_TRUE(builder->builder_items.empty()) << c.item;
    }
  }
}

TEST(CodegenBuilder, ReadOnlyFieldsMayOverlapAnything) {
  // Only `b` counts towards coverage and overlap. Counting the readers too would give 8 + 8 + 4 =
  // 20 bits and a clash.
  platform::Result<bitfield::codegen::Builder> builder = builder_of(
      "u8",
      "struct S { #[bits(0..=7, r)] all: u8, #[bits(0..=7, rw)] b: u8, "
      "#[bits(2..=5, r)] mid: u4 }",
      false);
  ASSERT_TRUE(builder.ok());
  EXPECT_TRUE(items_equal(builder->builder_items,
                          {"struct PartialS<const MASK: u8>(S);",
                           step("PartialS", "0x0", "0xff", "b", "u8"),
                           build_block("PartialS", "0xff", "S")}));
}

TEST(CodegenBuilder, DocsAndRawNames) {
  // The helper's name drops r#, since PartialType is no keyword, while every mention of the struct
  // itself keeps r#Type. The field's doc comment is repeated on its step.
  platform::Result<bitfield::codegen::Builder> builder = builder_of(
      "u8", "struct r#Type { /// The kind.\n#[bits(0..=7, rw)] r#type: u8 }",
      false);
  ASSERT_TRUE(builder.ok());
  EXPECT_TRUE(items_equal(
      builder->builder_items,
      {"struct PartialType<const MASK: u8>(r#Type);",
       "impl PartialType<0x0> { #[doc = \" The kind.\"] pub const fn "
       "with_type(&self, value: u8) -> PartialType<0xff> { PartialType(self "
       ". 0. with_type(value)) } }",
       build_block("PartialType", "0xff", "r#Type")}));
  EXPECT_TRUE(tokens_equal(
      builder->builder_fn,
      std::string(kBuilderDoc) +
          " pub const fn builder() -> PartialType<0> { "
          "PartialType(r#Type::new_with_raw_value(0)) }"));
}

TEST(CodegenBuilder, SelfOverlap) {
  struct Case {
    std::vector<BitRange> ranges;
    // Distance in bits between one copy of the ranges and the next; it has no effect when count is
    // 1.
    size_t stride;
    // Number of copies laid down, not the highest index. With 0 there is nothing to compare, so
    // even overlapping ranges give false.
    size_t count;
    bool overlap;
  };
  // With stride 3, {0, 4} covers bits 0..=3 and then 3..=6, which share bit 3. Positions wrap at
  // 128: a stride of 128 puts the second copy on top of the first, and bit 130 counts as bit 2, so
  // it meets {2, 3}. A single range of all 128 bits does not overlap itself.
  const Case cases[] = {
      {{{0, 4}}, 4, 4, false},
      {{{0, 4}}, 3, 2, true},
      {{{0, 1}, {2, 3}}, 2, 2, true},  // bits 0, 2 then 2, 4
      {{{0, 1}, {2, 3}}, 1, 2, false},
      {{{0, 4}, {2, 6}}, 0, 1, true},  // within one copy
      {{{0, 4}, {2, 6}}, 0, 0, false},
      {{{0, 128}}, 0, 1, false},
      {{{0, 4}}, 128, 2, true},        // shifts taken modulo 128
      {{{0, 128}}, 128, 2, true},
      {{{2, 3}, {130, 131}}, 0, 1, true},
  };
  for (const Case& c : cases) {
    // Called directly with plain numbers, so strides and positions that no parsed field could have
    // are covered as well.
    EXPECT_EQ(bitfield::codegen::ranges_have_self_overlap(c.ranges, c.stride,
                                                          c.count),
              c.overlap)
        << c.ranges[0].start << ".." << c.ranges[0].end << " stride "
        << c.stride << " count " << c.count;
  }
}

}  // namespace
