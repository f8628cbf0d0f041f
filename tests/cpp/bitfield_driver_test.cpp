// The `bitfield` driver: its argument list, the base widths, the setter
// names and the struct skeleton it emits.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "bitfield/codegen.h"
#include "bitfield/mod.h"
#include "platform/syntax.h"
#include "test_support.h"

namespace {

using testing_support::Expanded;
using testing_support::expand_text;
using testing_support::find_compile_error;
using testing_support::FoundError;
using testing_support::SourceText;
using testing_support::tokens_equal;

// `source` is needed only by tests that turn spans back into text. Tests that look at tokens or
// abort messages alone leave it null.
Expanded expand_bitfield(const std::string& args, const std::string& item,
                         SourceText* source = nullptr) {
  return expand_text(MacroKind::Bitfield, args, item, source);
}

// The number of top-level trees of one compile error: an output of that
// length that holds a compile error holds nothing else.
size_t compile_error_length() {
  // The length is measured on a sample error instead of being written as a number. The message
  // sits inside the brace group, so its text does not change the count of top-level trees.
  return platform::to_compile_error(platform::error_at(platform::call_site, "x"))
      .size();
}

// Looks at top-level trees only and does not descend into groups, so a `compile_error` nested in
// an impl body would not be found.
bool contains_compile_error(const platform::TokenStream& tokens) {
  for (const platform::TokenTree& tree : tokens) {
    if (tree.is_ident("compile_error")) return true;
  }
  return false;
}

// ------------------------------------------------------------ base widths

TEST(BitfieldBaseWidths, StoresEachWidthInTheNextPlainInteger) {
  struct Case {
    size_t size;
    size_t built_in_size;
  };
  // The rows sit on both sides of each step: 8 stays in 8 bits while 9 moves to 16, and 64 stays
  // while 65 moves to 128.
  const Case cases[] = {{1, 8},    {8, 8},    {9, 16},   {16, 16},
                        {17, 32},  {32, 32},  {33, 64},  {64, 64},
                        {65, 128}, {127, 128}, {128, 128}};
  for (const Case& c : cases) {
    platform::Result<bitfield::BaseDataSize> sizes =
        bitfield::BaseDataSize::make(c.size);
    ASSERT_TRUE(sizes.ok()) << c.size;
    EXPECT_EQ(sizes->built_in_size, c.built_in_size) << c.size;
    // The requested width has to survive beside the rounded one, because an odd base needs both: 9
    // is stored in 16 bits but is still a 9-bit value.
    EXPECT_EQ(sizes->size, c.size) << c.size;
  }
  platform::Result<bitfield::BaseDataSize> too_wide =
      bitfield::BaseDataSize::make(129);
  ASSERT_FALSE(too_wide.ok());
  // A width past 128 has no storage type and is refused on the abort route, not as an error that
  // becomes a compile error in the output.
  EXPECT_TRUE(too_wide.error().abort);
  EXPECT_EQ(too_wide.error().message, "assertion failed: size <= built_in_size");
}

TEST(BitfieldBaseWidths, TellsPlainWidthsFromOddOnes) {
  // Zero counts as a plain width here, although `u0` is neither an odd type name nor an accepted
  // base type in the tests below. Code that asks this question about a width must handle zero on
  // its own.
  for (size_t width : {0, 8, 16, 32, 64, 128}) {
    EXPECT_TRUE(bitfield::is_int_size_regular_type(width)) << width;
  }
  // Neither a multiple of 8 nor a power of two is enough to be plain: 24 and 256 are both refused.
  for (size_t width : {1, 7, 24, 127, 256}) {
    EXPECT_FALSE(bitfield::is_int_size_regular_type(width)) << width;
  }
}

TEST(BitfieldBaseWidths, RecognisesOddWidthTypeNames) {
  struct Case {
    std::string text;
    std::optional<size_t> width;
  };
  // The digits are read as a number and then judged by width. `u007` gives 7 and `u+7` passes with
  // its single plus, while `u08` reads as 8 and is refused because 8 is a plain width. Numbers
  // above 128 and numbers too long for the integer type give no width instead of an error.
  const Case cases[] = {
      {"u1", 1},           {"u7", 7},
      {"u12", 12},         {"u007", 7},
      {"u127", 127},       {"u+7", 7},
      {"u", std::nullopt}, {"u0", std::nullopt},
      {"u8", std::nullopt}, {"u08", std::nullopt},
      {"u16", std::nullopt}, {"u32", std::nullopt},
      {"u64", std::nullopt}, {"u128", std::nullopt},
      {"u200", std::nullopt}, {"U7", std::nullopt},
      {"i7", std::nullopt}, {"u-7", std::nullopt},
      {"u 7", std::nullopt}, {"u1_0", std::nullopt},
      {"u7u8", std::nullopt}, {"u+", std::nullopt},
      {"u++7", std::nullopt}, {"", std::nullopt},
      {"u99999999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bitfield::parse_slimnum_type(c.text), c.width) << c.text;
  }
}

TEST(BitfieldSetterNames, PrefixTheFieldNameWithoutItsRawMarker) {
  struct Case {
    std::string field;
    std::string with;
    std::string set;
  };
  const Case cases[] = {
      {"speed", "with_speed", "set_speed"},
      {"r#type", "with_type", "set_type"},
      {"_reserved", "with__reserved", "set__reserved"},
  };
  for (const Case& c : cases) {
    // The input gets a span other than the call site, so the span checks below show that the new
    // names do not inherit it.
    platform::TokenTree name = platform::make_ident(c.field, platform::Span{7});
    platform::Result<platform::TokenTree> with = bitfield::with_name(name);
    platform::Result<platform::TokenTree> set = bitfield::setter_name(name);
    ASSERT_TRUE(with.ok() && set.ok()) << c.field;
    // The prefix is joined to the whole name with an underscore of its own, so `_reserved` becomes
    // `with__reserved` with two underscores.
    EXPECT_EQ(platform::to_string(*with), c.with);
    EXPECT_EQ(platform::to_string(*set), c.set);
    // The raw marker must go from the token's flag as well as from its text: `r#type` is a raw
    // identifier, but `with_type` is an ordinary one.
    EXPECT_FALSE(with->raw || set->raw) << c.field;
    EXPECT_EQ(with->span, platform::call_site);
    EXPECT_EQ(set->span, platform::call_site);
  }
}

// ------------------------------------------------------------ arguments

// The token after `DEFAULT_RAW_VALUE: <type> =` in the impl block, or none
// when the output has no default items.
std::optional<std::string> stored_default(const platform::TokenStream& out) {
  for (const platform::TokenTree& tree : out) {
    // The struct's own brace group is visited too. It holds no `DEFAULT_RAW_VALUE`, so the search
    // passes over it and goes on to the impl block.
    if (!tree.is_group() || tree.delimiter != platform::Delimiter::Brace) {
      continue;
    }
    const platform::TokenStream& body = tree.stream;
    // From the name at i the colon is at i + 1, the type at i + 2, the equals sign at i + 3 and
    // the value at i + 4, which gives the loop its bound. This fits a regular base such as `u32`;
    // for an odd base the value is wrapped as `u12::new(0x1F)` and position i + 4 would hold
    // `u12`.
    for (size_t i = 0; i + 4 < body.size(); ++i) {
      if (body[i].is_ident("DEFAULT_RAW_VALUE") && body[i + 1].is_punct(':')) {
        return platform::to_string(body[i + 4]);
      }
    }
  }
  return std::nullopt;
}

// The inherent block starts with `impl` and the struct's name, so the pair `impl Default` tells
// the trait implementation apart, as long as the struct is not itself called Default.
bool has_default_impl(const platform::TokenStream& out) {
  for (size_t i = 0; i + 1 < out.size(); ++i) {
    if (out[i].is_ident("impl") && out[i + 1].is_ident("Default")) return true;
  }
  return false;
}

TEST(BitfieldArguments, KeepsTheLastValueBeforeTheNextComma) {
  struct Case {
    std::string args;
    std::optional<std::string> stored;
  };
  // A later token in the same argument overwrites the earlier one. In `u32, default = 1 2` the 1
  // is replaced before the argument ends, so 2 is stored. The key alone stores nothing, which is
  // why `u32, default` has no default items.
  const Case cases[] = {
      {"u32", std::nullopt},
      {"u32, default = 0x1F", "0x1F"},
      {"u32, default = 1 2", "2"},
      {"u32, default 5", "5"},
      {"u32, default: 5", "5"},
      {"u32 default = 5", "5"},
      {"u32, default == 5", "5"},
      // Both colons are passed over and `MAX` replaces `u32`.
      {"u32, default = u32::MAX", "MAX"},
      {"u32, default = default", "default"},
      // A second key is refused only once a value is stored.
      {"u32, default, default = 2", "2"},
      {"u32, default", std::nullopt},
      {"u32, default = 3,", "3"},
      {"u32, , default = 4", "4"},
  };
  for (const Case& c : cases) {
    Expanded out = expand_bitfield(c.args, "struct S;");
    ASSERT_FALSE(out.aborted) << c.args << ": " << out.message;
    EXPECT_FALSE(contains_compile_error(out.tokens)) << c.args;
    EXPECT_EQ(stored_default(out.tokens), c.stored) << c.args;
    // The stored constant and the trait implementation must appear together or not at all; a key
    // without a value gives neither.
    EXPECT_EQ(has_default_impl(out.tokens), c.stored.has_value()) << c.args;
  }
}

TEST(BitfieldArguments, AbortsOnMisuseOfTheArgumentList) {
  // Only the unexpected-token message ends in this example. The messages about separators,
  // duplicates and unknown keys stop without it.
  const std::string example = ". Example of valid syntax: #[bitfield(u32, default = 0)]";
  struct Case {
    std::string args;
    std::string message;
  };
  // A minus sign is not an accepted separator, so `-1` fails at the sign before its digit is
  // reached. In `u32, default = 1, 2` the comma has closed the default, so the 2 stands where a
  // key is expected and is refused as an unexpected token.
  const Case cases[] = {
      {"", "bitfield! No arguments given, but need at least base data type "
           "(e.g. 'bitfield(u32)')"},
      {"u32, default = -1",
       "bitfield!: Expected ',', '=' or ':' in argument list. Saw '-'"},
      {"u32; default",
       "bitfield!: Expected ',', '=' or ':' in argument list. Saw ';'"},
      {"u32, default = (1)", "bitfield!: Unexpected token (1)" + example},
      {"u32, [default]", "bitfield!: Unexpected token [default]" + example},
      {"u32, default = 1, 2", "bitfield!: Unexpected token 2" + example},
      {"u32, \"x\"", "bitfield!: Unexpected token \"x\"" + example},
      {"u32, default = 1, default = 2",
       "bitfield!: default must only be specified at most once"},
      {"u32, flags = 1",
       "bitfield!: Unexpected argument flags. Supported: 'default'"},
      {"u32, r#default = 1",
       "bitfield!: Unexpected argument r#default. Supported: 'default'"},
      // The whole list is read before the base data type is looked at.
      {"i32, flags", "bitfield!: Unexpected argument flags. Supported: 'default'"},
  };
  for (const Case& c : cases) {
    Expanded out = expand_bitfield(c.args, "struct S;");
    // Misuse of the list takes the abort route, so the text is read from the expansion's message
    // and not from a compile error in the tokens.
    EXPECT_TRUE(out.aborted) << c.args;
    EXPECT_EQ(out.message, c.message) << c.args;
  }
}

TEST(BitfieldArguments, RefusesAnUnknownBaseDataTypeAsTheWholeOutput) {
  struct Case {
    std::string args;
    std::string item;
    // The offending base as it must appear both in the message and as the source text under the
    // error. For `u129, default = 1` that is `u129` alone.
    std::string shown;
  };
  const Case cases[] = {
      {"i32", "struct S;", "i32"},
      {"u0", "struct S;", "u0"},
      {"u129, default = 1", "struct S;", "u129"},
      {"U16", "struct S;", "U16"},
      {"(u8)", "struct S;", "(u8)"},
      {"1", "struct S;", "1"},
      // The item is not parsed at all.
      {"i32", "fn f() {}", "i32"},
  };
  for (const Case& c : cases) {
    SourceText source;
    Expanded out = expand_bitfield(c.args, c.item, &source);
    // In contrast to a malformed list, an unknown base type is reported through the output tokens,
    // so the expansion itself has to finish normally.
    ASSERT_FALSE(out.aborted) << c.args << ": " << out.message;
    std::optional<FoundError> error = find_compile_error(out.tokens, source);
    ASSERT_TRUE(error) << c.args;
    EXPECT_EQ(error->message,
              "bitfield!: Supported values for base data type are u8, u16, "
              "u32, u64, u128. " + c.shown + " is invalid");
    EXPECT_EQ(error->covered, c.shown);
    // `::core::compile_error! { … }` and nothing else.
    EXPECT_EQ(out.tokens.size(), compile_error_length()) << c.args;
  }
}

// ------------------------------------------------------------ the item

TEST(BitfieldItem, AbortsOnEnumsAndUnions) {
  // The base type is valid in both runs, so the abort can only come from the kind of item.
  for (std::string item : {"enum E { A }", "union U { a: u8 }"}) {
    Expanded out = expand_bitfield("u32", item);
    EXPECT_TRUE(out.aborted) << item;
    EXPECT_EQ(out.message, "bitfield!: Must be used on struct") << item;
  }
}

TEST(BitfieldItem, GivesOnlyTheParsersErrorForOtherItems) {
  SourceText source;
  Expanded out = expand_bitfield("u32", "fn f() {}", &source);
  ASSERT_FALSE(out.aborted) << out.message;
  std::optional<FoundError> error = find_compile_error(out.tokens, source);
  ASSERT_TRUE(error);
  // The wording belongs to the item parser, so the test asks only that there is a message. What
  // matters here is that no struct or impl follows the error.
  EXPECT_FALSE(error->message.empty());
  EXPECT_EQ(out.tokens.size(), compile_error_length());
}

TEST(BitfieldItem, GivesOnlyTheFieldErrorWhenAFieldFails) {
  SourceText source;
  // Field `a` spans 4 bits but is declared `u8`, and field `b` is valid. The good field must not
  // bring out a partial struct: the output is the error alone, placed at the type of `a`.
  Expanded out = expand_bitfield(
      "u8", "struct S { #[bits(0..=3, rw)] a: u8, #[bit(4, rw)] b: bool }",
      &source);
  ASSERT_FALSE(out.aborted) << out.message;
  std::optional<FoundError> error = find_compile_error(out.tokens, source);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message,
            "bitfield!: Field a has type u8, which doesn't match the number of "
            "bits (4) that are being used for it");
  EXPECT_EQ(error->covered, "u8");
  EXPECT_EQ(out.tokens.size(), compile_error_length());
}

TEST(BitfieldItem, AbortsOnATupleStruct) {
  // A tuple field has no name to build accessors from. The failure arrives as an abort with this
  // fixed text, not as an error with a span.
  Expanded out = expand_bitfield("u8", "struct S(u8);");
  EXPECT_TRUE(out.aborted);
  EXPECT_EQ(out.message, "called `Option::unwrap()` on a `None` value");
}

// ------------------------------------------------------------ skeleton

constexpr std::string_view kRawValueDocs =
    "#[doc = r\" Returns the underlying raw value of this bitfield\"] "
    "#[inline]";
// The empty doc line is an attribute of its own, so it has to be listed as well for the token
// comparison to match.
constexpr std::string_view kNewWithRawValueDocs =
    "#[doc = r\" Creates a new instance of this bitfield with the given raw "
    "value.\"] "
    "#[doc = r\"\"] "
    "#[doc = r\" No checks are performed on the value, so it is possible to "
    "set bits that don't have any\"] "
    "#[doc = r\" accessors specified.\"] "
    "#[inline]";

// Fills the placeholder words in the expected texts below. `from` must not be empty, since an
// empty pattern matches at every position and the loop would not end.
std::string replace_all(std::string text, std::string_view from,
                        std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    // The next search starts behind the inserted text, so a replacement that contains the
    // placeholder is not expanded again.
    text.replace(at, from.size(), to);
  }
  return text;
}

TEST(BitfieldSkeleton, RegularBaseWithoutDefault) {
  // A field without access gets no accessor, and with nothing writable and
  // no default there is no builder: the output is the skeleton alone. The
  // generics are dropped; the struct's own attributes follow derive and
  // repr.
  Expanded out = expand_bitfield(
      "u8",
      "/// Flags\n#[allow(dead_code)] pub(crate) struct G<T: Copy> where T: "
      "Clone { #[bits(0..=3)] a: u4 }");
  ASSERT_FALSE(out.aborted) << out.message;
  // The doc comment comes back as a `doc` attribute with its leading space kept. The order is
  // fixed: derive and repr, then the user's attributes, then the struct. The zero constant passes
  // a bare 0 here, whereas an odd base has to wrap it.
  std::string expected =
      "#[derive(Copy, Clone)] #[repr(C)] #[doc = \" Flags\"] "
      "#[allow(dead_code)] "
      "pub(crate) struct G { raw_value: u8, } "
      "impl G { "
      "pub const ZERO: Self = Self::new_with_raw_value(0); "
      "RAW_VALUE_DOCS pub const fn raw_value(&self) -> u8 { self.raw_value } "
      "NEW_DOCS pub const fn new_with_raw_value(value: u8) -> G { "
      "G { raw_value: value } } "
      "}";
  expected = replace_all(expected, "RAW_VALUE_DOCS", kRawValueDocs);
  expected = replace_all(expected, "NEW_DOCS", kNewWithRawValueDocs);
  EXPECT_TRUE(tokens_equal(out.tokens, expected));
}

TEST(BitfieldSkeleton, OddBaseWithDefault) {
  Expanded out = expand_bitfield("u12, default = 0x1F", "pub struct S;");
  ASSERT_FALSE(out.aborted) << out.message;

  // With a default even a struct without fields gets a builder; it is
  // spliced after `new_with_raw_value` and at the end.
  platform::TokenStream item = testing_support::lex_or_die("pub struct S;");
  // The driver works on the parsed item, so the name and visibility given to the builder below
  // come from a parse of the same struct text.
  platform::Result<platform::Item> parsed = platform::parse_item(item);
  ASSERT_TRUE(parsed.ok());
  platform::Result<platform::Type> u16_type = platform::parse_type_text("u16");
  ASSERT_TRUE(u16_type.ok());
  // The builder is made by calling its generator directly with the values for a 12-bit base stored
  // in 16 bits. The test therefore checks where the driver puts the builder's pieces and not what
  // they contain; a change in the builder's own text does not break it.
  platform::Result<bitfield::codegen::Builder> builder =
      bitfield::codegen::make_builder(parsed->ident, true, parsed->vis,
                                      *u16_type, platform::make_ident("u12"),
                                      bitfield::BaseDataSize{16, 12}, {});
  ASSERT_TRUE(builder.ok()) << builder.error().message;
  // If the builder function were empty, its placeholder would vanish from the expected text and
  // its position would go unchecked.
  EXPECT_FALSE(builder->builder_fn.empty());
  std::string builder_items;
  for (const platform::TokenStream& tokens : builder->builder_items) {
    // The blank keeps the last token of one item from running into the first token of the next
    // once the text is read again.
    builder_items += platform::to_string(tokens) + " ";
  }

  // Values cross between the two widths at two points: reading goes through `extract_u16` on the
  // stored field, and creation stores `value.value()`. The default is written as `u12::new(0x1F)`,
  // so the literal keeps the user's spelling, also in the doc text.
  std::string expected =
      "#[derive(Copy, Clone)] #[repr(C)] "
      "pub struct S { raw_value: u16, } "
      "impl S { "
      "pub const ZERO: Self = Self::new_with_raw_value(u12::new(0)); "
      "const DEFAULT_RAW_VALUE: u12 = u12::new(0x1F); "
      "#[doc = \"An instance that uses the default value 0x1F\"] #[inline] "
      "pub const DEFAULT: Self = "
      "Self::new_with_raw_value(Self::DEFAULT_RAW_VALUE); "
      "#[deprecated(note = \"Use S::Default (or S::DEFAULT in const context) "
      "instead\")] "
      "pub const fn new() -> Self { Self::DEFAULT } "
      "RAW_VALUE_DOCS pub const fn raw_value(&self) -> u12 { "
      "u12::extract_u16(self.raw_value, 0) } "
      "NEW_DOCS pub const fn new_with_raw_value(value: u12) -> S { "
      "S { raw_value: value.value() } } "
      "BUILDER_FN "
      "} "
      "impl Default for S { fn default() -> Self { Self::DEFAULT } } "
      "BUILDER_ITEMS";
  expected = replace_all(expected, "RAW_VALUE_DOCS", kRawValueDocs);
  expected = replace_all(expected, "NEW_DOCS", kNewWithRawValueDocs);
  // The generated texts go in last, so the earlier replacements cannot alter anything inside them.
  expected = replace_all(expected, "BUILDER_FN",
                         platform::to_string(builder->builder_fn));
  expected = replace_all(expected, "BUILDER_ITEMS", builder_items);
  EXPECT_TRUE(tokens_equal(out.tokens, expected));
}

// The brace group that follows the first `word` at the top of `tokens`.
const platform::TokenStream* braces_after(const platform::TokenStream& tokens,
                                          std::string_view word) {
  size_t i = 0;
  while (i < tokens.size() && !tokens[i].is_ident(word)) ++i;
  // The scan steps over everything that is not a brace group, such as a parameter list or return
  // type. If the word was not found, i already equals the size and the result is null. The
  // returned pointer refers into `tokens`, so the expansion it came from must outlive it.
  for (; i < tokens.size(); ++i) {
    if (tokens[i].is_group() &&
        tokens[i].delimiter == platform::Delimiter::Brace) {
      return &tokens[i].stream;
    }
  }
  return nullptr;
}

// The pieces that differ between the forms, for the widest odd base and a
// regular base with a default.
TEST(BitfieldSkeleton, FormsOfTheRawValue) {
  Expanded odd = expand_bitfield("u127", "struct W;");
  ASSERT_FALSE(odd.aborted) << odd.message;
  const platform::TokenStream* storage = braces_after(odd.tokens, "struct");
  ASSERT_TRUE(storage);
  EXPECT_TRUE(tokens_equal(*storage, "raw_value: u128,"));
  const platform::TokenStream* odd_impl = braces_after(odd.tokens, "impl");
  ASSERT_TRUE(odd_impl);
  // The search runs inside the impl body, where `raw_value` first appears as the method's name:
  // `new_with_raw_value` is a different identifier. The next brace group is then the method's
  // body.
  const platform::TokenStream* odd_body = braces_after(*odd_impl, "raw_value");
  ASSERT_TRUE(odd_body);
  EXPECT_TRUE(tokens_equal(*odd_body, "u127::extract_u128(self.raw_value, 0)"));

  Expanded regular = expand_bitfield("u16, default = 7", "struct R;");
  ASSERT_FALSE(regular.aborted) << regular.message;
  const platform::TokenStream* body = braces_after(regular.tokens, "impl");
  ASSERT_TRUE(body);
  size_t end = 0;
  while (end < body->size() && !(*body)[end].is_ident("raw_value")) ++end;
  // Cuts the body just before the name `raw_value`, so the expected text ends in `pub const fn`.
  // Everything before that point depends on the default; the methods after it are left out of this
  // comparison.
  platform::TokenStream head(body->begin(), body->begin() + end);
  EXPECT_TRUE(tokens_equal(
      head,
      "pub const ZERO: Self = Self::new_with_raw_value(0); "
      "const DEFAULT_RAW_VALUE: u16 = 7; "
      "#[doc = \"An instance that uses the default value 7\"] #[inline] "
      "pub const DEFAULT: Self = "
      "Self::new_with_raw_value(Self::DEFAULT_RAW_VALUE); "
      "#[deprecated(note = \"Use R::Default (or R::DEFAULT in const context) "
      "instead\")] "
      "pub const fn new() -> Self { Self::DEFAULT } "
      "#[doc = r\" Returns the underlying raw value of this bitfield\"] "
      "#[inline] pub const fn"));
}

// Tokens taken from the user keep their spans; the computed texts of the
// default are ordinary string literals.
TEST(BitfieldSkeleton, UserTokensKeepTheirSpans) {
  // Filled by the expansion, so that spans found in the output can be turned back into the text
  // they came from.
  SourceText source;
  Expanded out = expand_bitfield("u12, default = 0x1F",
                                 "#[allow(dead_code)] pub struct Named;",
                                 &source);
  ASSERT_FALSE(out.aborted) << out.message;
  std::vector<std::string> seen;
  // Walks the whole output and records the source text of every token that
  // does not carry the call-site span.
  std::vector<const platform::TokenStream*> pending{&out.tokens};
  // The pointers lead into `out.tokens`, which is not changed during the walk. Groups are visited
  // in stack order rather than source order, which is enough because `seen` is only searched for
  // members.
  while (!pending.empty()) {
    const platform::TokenStream* stream = pending.back();
    pending.pop_back();
    for (const platform::TokenTree& tree : *stream) {
      // An id of 0 marks the call site. Groups are not recorded themselves, because their span
      // would stand for the whole text between the delimiters; their contents are visited instead.
      if (tree.span.id != 0 && !tree.is_group()) {
        seen.push_back(source.covered(tree.span));
      }
      if (tree.is_group()) pending.push_back(&tree.stream);
    }
  }
  for (std::string user : {"u12", "0x1F", "allow", "dead_code", "pub",
                           "Named"}) {
    // First direction: each piece the user wrote must turn up at least once with its own span. It
    // may turn up several times, as the struct's name does.
    EXPECT_NE(std::find(seen.begin(), seen.end(), user), seen.end()) << user;
  }
  for (const std::string& text : seen) {
    // Second direction: no other output token may carry a source span. This catches generated code
    // that borrows a user's span by mistake. The hash sign is allowed because it belongs to the
    // user's attribute.
    EXPECT_TRUE(text == "u12" || text == "0x1F" || text == "allow" ||
                text == "dead_code" || text == "pub" || text == "Named" ||
                text == "#")
        << "unexpected source token in output: " << text;
  }
}

}  // namespace
