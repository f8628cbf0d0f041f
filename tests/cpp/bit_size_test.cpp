// The storage width model of bitenum: base types, the odd-width forms and
// the span rules of the pieces it hands to the generator.
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>

#include "bit_size.h"
#include "platform/optional.h"
#include "platform/syntax.h"
#include "test_support.h"

namespace {

using bit_size::Bits;
using platform::TokenStream;
using testing_support::lex_or_die;
using testing_support::tokens_equal;

// The tokens must outlive the parsed path only while parsing; the path
// keeps copies of them.
// A storage path read from `text`, with its width. The path refers to the
// lexed tokens, so both stay together where they were made.
struct ParsedBits {
  ParsedBits(const std::string& text, size_t width) : tokens(lex_or_die(text)) {
    platform::ParseStream in(tokens);
    platform::Result<platform::Path> path = platform::parse_mod_style_path(in);
    EXPECT_TRUE(path.ok()) << text;
    EXPECT_TRUE(in.at_end()) << text;
    bits = Bits{.path = path.ok() ? path.value() : platform::Path{},
                .width = width};
  }
  ParsedBits(const ParsedBits&) = delete;
  ParsedBits& operator=(const ParsedBits&) = delete;

  TokenStream tokens;
  Bits bits;
};

struct Outcome {
  const char* path;
  // Given beside the text instead of being derived from it, so a row can pair a spelling such as
  // `slimnum::u7` or `u007` with the width 7.
  size_t width;
  const char* base_type;     // "" when it is the storage-size error
  // Stays true in the error rows: `u0`, `u65` and `u200` count as odd forms although no base type
  // exists for them.
  bool slimnum;
  const char* qualified;     // "" with the error
  const char* constructor;   // "" when absent (or with the error)
};

// The widths both attributes share: the plain integers and which of them
// stores a number of bits.
TEST(BitSizeWidths, PlainWidthsAndTheStorageOfABitCount) {
  const struct {
    size_t bits;
    platform::Optional<size_t> storage;
    bool plain;
  } rows[] = {
      {0, 8, false},    {1, 8, false},     {8, 8, true},      {9, 16, false},
      {16, 16, true},   {17, 32, false},   {32, 32, true},    {33, 64, false},
      {64, 64, true},   {65, 128, false},  {127, 128, false}, {128, 128, true},
      {129, platform::none, false},
      {std::numeric_limits<size_t>::max(), platform::none, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.bits);
    EXPECT_EQ(bit_size::storage_width(row.bits), row.storage);
    EXPECT_EQ(bit_size::is_plain_width(row.bits), row.plain);
  }
}

TEST(BitSizeWidths, UnsignedTypeIsOneIdentifierAtTheCallSite) {
  EXPECT_EQ(bit_size::unsigned_name(12), "u12");
  platform::TokenSlice type = bit_size::unsigned_type(16);
  ASSERT_TRUE(tokens_equal(type, "u16"));
  EXPECT_EQ(type.front().span, platform::call_site);
  // The same table entry every time: a view that stays valid.
  EXPECT_EQ(bit_size::unsigned_type(16).data(), type.data());
  EXPECT_TRUE(bit_size::unsigned_type(12).empty());
}

TEST(BitSizeOutcomes, TypicalStorageArguments) {
  const Outcome rows[] = {
      {"u1", 1, "u8", true, "slimnum::UInt::<u8, 1usize>",
       "slimnum::UInt::<u8, 1usize>::new"},
      {"u7", 7, "u8", true, "slimnum::UInt::<u8, 7usize>",
       "slimnum::UInt::<u8, 7usize>::new"},
      {"u8", 8, "u8", false, "u8", ""},
      {"u9", 9, "u16", true, "slimnum::UInt::<u16, 9usize>",
       "slimnum::UInt::<u16, 9usize>::new"},
      {"u12", 12, "u16", true, "slimnum::UInt::<u16, 12usize>",
       "slimnum::UInt::<u16, 12usize>::new"},
      {"u16", 16, "u16", false, "u16", ""},
      {"u17", 17, "u32", true, "slimnum::UInt::<u32, 17usize>",
       "slimnum::UInt::<u32, 17usize>::new"},
      {"u24", 24, "u32", true, "slimnum::UInt::<u32, 24usize>",
       "slimnum::UInt::<u32, 24usize>::new"},
      {"u32", 32, "u32", false, "u32", ""},
      {"u33", 33, "u64", true, "slimnum::UInt::<u64, 33usize>",
       "slimnum::UInt::<u64, 33usize>::new"},
      {"u63", 63, "u64", true, "slimnum::UInt::<u64, 63usize>",
       "slimnum::UInt::<u64, 63usize>::new"},
      {"u64", 64, "u64", false, "u64", ""},
      {"u007", 7, "u8", true, "slimnum::UInt::<u8, 7usize>",
       "slimnum::UInt::<u8, 7usize>::new"},
      // Written forms are kept: a regular width with leading zeros, and
      // paths, which are never odd widths whatever their width.
      {"u08", 8, "u8", false, "u08", ""},
      {"slimnum::u7", 7, "u8", false, "slimnum::u7", ""},
      {"::u7", 7, "u8", false, "::u7", ""},
      {"::core::primitive::u16", 16, "u16", false, "::core::primitive::u16",
       ""},
      {"u0", 0, "", true, "", ""},
      {"u65", 65, "", true, "", ""},
      {"u200", 200, "", true, "", ""},
  };
  for (const Outcome& row : rows) {
    SCOPED_TRACE(row.path);
    const ParsedBits parsed(row.path, row.width);
    const Bits& bits = parsed.bits;
    EXPECT_EQ(bits.is_slimnum(), row.slimnum);
    // The reader never looks at the range.
    platform::Optional<TokenStream> reader = bits.reader();
    EXPECT_EQ(reader.has_value(), row.slimnum);
    if (reader) {
      EXPECT_TRUE(tokens_equal(*reader, ".value()"));
    }

    auto base = bits.base_type();
    auto qualified = bits.qualified_path();
    auto constructor = bits.constructor();
    if (std::string(row.base_type).empty()) {
      const char* message =
          "The specified storage size is invalid, valid is in range 1..=64";
      ASSERT_FALSE(base.ok());
      EXPECT_EQ(base.error().message, message);
      EXPECT_FALSE(base.error().abort);
      ASSERT_FALSE(qualified.ok());
      EXPECT_EQ(qualified.error().message, message);
      ASSERT_FALSE(constructor.ok());
      EXPECT_EQ(constructor.error().message, message);
      continue;
    }
    ASSERT_TRUE(base.ok());
    EXPECT_TRUE(base->is_ident(row.base_type));
    ASSERT_TRUE(qualified.ok());
    EXPECT_TRUE(tokens_equal(*qualified, row.qualified));
    ASSERT_TRUE(constructor.ok());
    if (std::string(row.constructor).empty()) {
      EXPECT_FALSE(constructor->has_value());
    } else {
      ASSERT_TRUE(constructor->has_value());
      EXPECT_TRUE(tokens_equal(**constructor, row.constructor));
    }
  }
}

TEST(BitSizeOutcomes, RangeBounds) {
  const struct {
    size_t width;
    const char* base;
  } rows[] = {{1, "u8"},   {8, "u8"},   {9, "u16"},  {16, "u16"}, {17, "u32"},
              {32, "u32"}, {33, "u64"}, {64, "u64"}, {0, ""},     {65, ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.width);
    const ParsedBits parsed("u" + std::to_string(row.width), row.width);
    const Bits& bits = parsed.bits;
    auto base = bits.base_type();
    EXPECT_EQ(base.ok(), std::string(row.base).size() > 0);
    if (base.ok()) {
      EXPECT_TRUE(base->is_ident(row.base));
    }
  }
}

TEST(BitSizeSpans, BaseTypeAndErrorCarryTheStoragePathSpan) {
  const ParsedBits parsed_odd("u12", 12);
  const Bits& odd = parsed_odd.bits;
  platform::Span path_span = odd.path.tokens[0].span;
  ASSERT_NE(path_span, platform::call_site);

  auto base = odd.base_type();
  ASSERT_TRUE(base.ok());
  EXPECT_EQ(base->span, path_span);

  // In the odd form only the base type carries the user's span.
  auto qualified = odd.qualified_path();
  ASSERT_TRUE(qualified.ok());
  size_t user_spans = 0;
  for (const platform::TokenTree& tree : *qualified) {
    if (tree.is_ident("u16")) {
      EXPECT_EQ(tree.span, path_span);
      ++user_spans;
    } else {
      EXPECT_EQ(tree.span, platform::call_site) << platform::to_string(tree);
    }
  }
  EXPECT_EQ(user_spans, 1u);

  // A path written out keeps every token's own span.
  const ParsedBits parsed_written("slimnum::u7", 7);
  const Bits& written = parsed_written.bits;
  auto as_written = written.qualified_path();
  ASSERT_TRUE(as_written.ok());
  ASSERT_EQ(as_written->size(), written.path.tokens.size());
  for (size_t i = 0; i < as_written->size(); ++i) {
    EXPECT_EQ((*as_written)[i].span, written.path.tokens[i].span);
  }
  auto written_base = written.base_type();
  ASSERT_TRUE(written_base.ok());
  EXPECT_EQ(written_base->span, written.path.tokens[0].span);

  const ParsedBits parsed_too_wide("slimnum::u65", 65);
  const Bits& too_wide = parsed_too_wide.bits;
  auto error = too_wide.base_type();
  ASSERT_FALSE(error.ok());
  EXPECT_EQ(error.error().first, too_wide.path.tokens.front().span);
  EXPECT_EQ(error.error().last, too_wide.path.tokens.back().span);
}

}  // namespace
