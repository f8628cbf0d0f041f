// Accessor and builder generation: what the golden expansion files
// (tests/expand) cannot show, namely the per-field streams, conditions that
// no input reaches because the field parser refuses it first, and the
// builder's refusals and overlap test over tables of cases. Fixtures are
// structs written as source and run through the field parser, so each
// definition is the one the driver would hand to code generation.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "bit_size.h"
#include "bitfield/codegen.h"
#include "bitfield/mod.h"
#include "bitfield/parsing.h"
#include "platform/lexer.h"
#include "platform/optional.h"
#include "platform/syntax.h"
#include "platform/vec.h"
#include "platform/wire.h"
#include "test_support.h"

namespace {

using bitfield::BaseDataSize;
using bitfield::BitRange;
using bitfield::FieldDefinition;
using platform::TokenStream;
using testing_support::lex_or_die;
using testing_support::tokens_equal;

// The item and the definitions refer to `input`. A moved vector keeps its
// trees where they are, so a fixture may be moved but not copied.
struct Fixture {
  Fixture() = default;
  Fixture(Fixture&&) = default;
  Fixture& operator=(Fixture&&) = default;
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  TokenStream input;
  platform::Item item;
  platform::Vec<FieldDefinition> fields;
  BaseDataSize size;
  platform::TokenSlice internal;
  platform::TokenTree base;
};

// `base` is the attribute's base data type ("u32", "u12").
Fixture parse_struct(std::string_view base, std::string_view item_text) {
  Fixture out;
  size_t width = std::stoul(std::string(base.substr(1)));
  platform::Result<BaseDataSize> size = BaseDataSize::make(width);
  EXPECT_TRUE(size.ok());
  if (!size.ok()) return out;
  out.size = *size;
  out.base = lex_or_die(base).at(0);
  out.internal = bit_size::unsigned_type(out.size.built_in_size);
  out.input = lex_or_die(item_text);
  platform::Result<platform::Item> item = platform::parse_item(out.input);
  EXPECT_TRUE(item.ok()) << item.error().message;
  if (!item.ok()) return out;
  out.item = *item;
  platform::Result<platform::Vec<FieldDefinition>> fields =
      bitfield::parsing::parse(out.item.fields, out.size);
  EXPECT_TRUE(fields.ok()) << fields.error().message;
  if (fields.ok()) out.fields = *fields;
  return out;
}

platform::Result<platform::Vec<TokenStream>> generate(const Fixture& fixture) {
  return bitfield::codegen::generate(fixture.fields, fixture.size);
}

// The field parser keeps ranges inside the storage; code generation does
// not rely on it, so these fixtures move a parsed field's ranges by hand.
Fixture with_ranges(std::string_view base, std::string_view field,
                    platform::Vec<BitRange> ranges) {
  Fixture fixture =
      parse_struct(base, "struct S { " + std::string(field) + " }");
  if (fixture.fields.size() == 1) fixture.fields[0].bit_ranges = ranges;
  return fixture;
}

platform::Error abort_of(std::string_view base, std::string_view field,
                         platform::Vec<BitRange> ranges) {
  platform::Result<platform::Vec<TokenStream>> result =
      generate(with_ranges(base, field, std::move(ranges)));
  EXPECT_FALSE(result.ok());
  if (result.ok()) return {};
  return result.error();
}

// A struct as source, with its attribute's base data type.
struct StructCase {
  const char* base;
  const char* item;
};

platform::Result<bitfield::codegen::BuilderParts> builder_of(
    std::string_view base, std::string_view item_text, bool has_default) {
  Fixture fixture = parse_struct(base, item_text);
  // parse_struct has reported the failure already.
  if (fixture.item.ident == nullptr) return platform::abort_error("no item");
  return bitfield::codegen::make_builder(
      *fixture.item.ident, has_default, fixture.item.vis, fixture.internal,
      fixture.base, fixture.size, fixture.fields);
}

// ---------------------------------------------------------------- accessors

// The names after `fn` in a stream, in order.
platform::Vec<std::string> method_names(const TokenStream& output) {
  const TokenStream stream = platform::materialize(output);
  platform::Vec<std::string> names;
  for (size_t i = 0; i + 1 < stream.size(); ++i) {
    if (stream[i].is_ident("fn")) names.push_back(stream[i + 1].text);
  }
  return names;
}

// One stream per field, in field order, a field without access included.
TEST(CodegenAccessors, AccessDecidesWhichMethodsExist) {
  Fixture fixture = parse_struct(
      "u16",
      "struct S { #[bits(0..=7)] none: u8, #[bits(0..=7, r)] read: u8, "
      "#[bits(8..=15, w)] write: u8, #[bits(8..=15, rw)] both: u8 }");
  platform::Result<platform::Vec<TokenStream>> result = generate(fixture);
  ASSERT_TRUE(result.ok());
  ASSERT_EQ(result->size(), 4u);
  EXPECT_TRUE((*result)[0].empty());
  EXPECT_EQ(method_names((*result)[1]), platform::Vec<std::string>{"read"});
  EXPECT_EQ(method_names((*result)[2]),
            (platform::Vec<std::string>{"with_write", "set_write"}));
  EXPECT_EQ(method_names((*result)[3]),
            (platform::Vec<std::string>{"both", "with_both", "set_both"}));
}

TEST(CodegenAccessors, EmptyStructGivesNoStreams) {
  Fixture fixture = parse_struct("u8", "struct S {}");
  platform::Result<platform::Vec<TokenStream>> result = generate(fixture);
  ASSERT_TRUE(result.ok());
  EXPECT_TRUE(result->empty());
}

// ---------------------------------------------------------------- reads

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
  platform::Result<platform::Vec<TokenStream>> result =
      generate(with_ranges("u8", "#[bits(0..=3, r)] f: u4", {{6, 10}}));
  ASSERT_TRUE(result.ok());
  ASSERT_EQ(result->size(), 1u);
  EXPECT_TRUE(tokens_equal(
      result->front(),
      "#[inline] pub const fn f(&self) -> u4 { "
      "slimnum::u4::extract_u8(self.raw_value, 6usize) }"));
}

// ---------------------------------------------------------------- text

// The text trees of `stream`, at any depth.
void collect_texts(const TokenStream& stream, platform::Vec<std::string>& out) {
  for (const platform::TokenTree& tree : stream) {
    if (tree.is_text()) out.push_back(tree.text);
    if (tree.is_group()) collect_texts(tree.stream, out);
  }
}

// The generator writes its call-site code as text by hand. Each text must
// be the one the answer encoder prints for the trees it lexes to: no
// space missing (those trees would differ from the ones meant, which the
// golden files show) and none to spare (each is a token more for the
// compiler's lexer).
TEST(CodegenText, EachTextIsTheEncodersTextOfItsTrees) {
  const StructCase cases[] = {
      {"u32", "struct S { #[bit(0, rw)] a: bool, #[bits(1..=3, rw)] b: u3, "
              "#[bits(8..=15, rw)] c: u8, #[bits(16..=23, rw)] d: i8, "
              "#[bits(24..=31, rw)] e: Mode }"},
      {"u64", "struct S { #[bit(0, rw)] flags: [bool; 4], "
              "#[bits(4..=7, rw)] nibbles: [u4; 2], "
              "#[bits(12..=19, rw, stride = 10)] bytes: [u8; 2], "
              "#[bits(32..=34, rw)] modes: [Mode; 2], "
              "#[bits(40..=42, rw)] maybe: Option<Mode> }"},
      {"u32", "struct S { #[bits([0..=3, 8..=11], rw)] plain: u8, "
              "#[bits([4..=7, 20..=27], rw)] odd: u12, "
              "#[bits([12..=15, 28..=31], rw)] typed: Code }"},
      {"u16", "struct S { #[bits([0, 4..=5], rw, stride = 8)] lanes: [u3; 2], "
              "#[bits(1..=3, rw)] rest: u3 }"},
      {"u32", "struct S { #[bits(0..=31, rw)] all: u32 }"},
      {"u12", "struct S { #[bits(0..=11, rw)] all: u12 }"},
  };
  for (const StructCase& c : cases) {
    SCOPED_TRACE(c.item);
    Fixture fixture = parse_struct(c.base, c.item);
    platform::Result<platform::Vec<TokenStream>> accessors = generate(fixture);
    ASSERT_TRUE(accessors.ok()) << accessors.error().message;
    platform::Result<bitfield::codegen::BuilderParts> builder =
        builder_of(c.base, c.item, /*has_default=*/true);
    ASSERT_TRUE(builder.ok()) << builder.error().message;
    ASSERT_FALSE(builder->builder_items.empty());

    platform::Vec<std::string> texts;
    for (const TokenStream& stream : *accessors) collect_texts(stream, texts);
    collect_texts(builder->builder_items, texts);
    collect_texts(builder->builder_fn, texts);
    EXPECT_FALSE(texts.empty());
    for (const std::string& text : texts) {
      platform::Result<TokenStream> lexed = platform::lex_call_site(text);
      ASSERT_TRUE(lexed.ok()) << text << ": " << lexed.error().message;
      EXPECT_EQ(platform::wire::call_site_text(*lexed),
                platform::Optional<std::string>(text));
    }
  }
}

// ---------------------------------------------------------------- builder

TEST(CodegenBuilder, RefusedSilently) {
  const StructCase cases[] = {
      // Array elements at bits 0 and 2, then 2 and 4.
      {"u8", "struct S { #[bits([0, 2], rw, stride = 2)] a: [u2; 2], "
             "#[bits(5..=7, rw)] b: u3 }"},
      // One field whose ranges overlap.
      {"u8", "struct S { #[bits([0..=3, 2..=5], rw)] a: u8 }"},
      // Two writable fields that share bit 3, in both orders.
      {"u8", "struct S { #[bits(0..=3, rw)] a: u4, #[bits(3..=7, rw)] b: u5 }"},
      {"u8", "struct S { #[bits(3..=7, rw)] b: u5, #[bits(0..=3, rw)] a: u4 }"},
  };
  for (const StructCase& c : cases) {
    for (bool has_default : {false, true}) {
      platform::Result<bitfield::codegen::BuilderParts> builder =
          builder_of(c.base, c.item, has_default);
      ASSERT_TRUE(builder.ok()) << c.item;
      EXPECT_TRUE(builder->builder_fn.empty()) << c.item;
      EXPECT_TRUE(builder->builder_items.empty()) << c.item;
    }
  }
}

TEST(CodegenBuilder, SelfOverlap) {
  struct Case {
    platform::Vec<BitRange> ranges;
    size_t stride;
    size_t count;
    bool overlap;
  };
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
    EXPECT_EQ(bitfield::codegen::ranges_have_self_overlap(c.ranges, c.stride,
                                                          c.count),
              c.overlap)
        << c.ranges[0].start << ".." << c.ranges[0].end << " stride "
        << c.stride << " count " << c.count;
  }
}

}  // namespace
