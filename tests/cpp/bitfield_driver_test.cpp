// The `bitfield` driver: its argument list, the base widths, the setter
// names, its error routes and the spans of the skeleton it emits (whose
// code the golden expansion files in tests/expand show).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "bitfield/mod.h"
#include "platform/optional.h"
#include "platform/vec.h"
#include "test_support.h"

namespace {

using testing_support::Expanded;
using testing_support::expand_text;
using testing_support::find_compile_error;
using testing_support::FoundError;
using testing_support::SourceText;
using testing_support::tokens_equal;

// Checks the `bitfield` attribute at two levels. The width and name helpers are called directly
// with small tables, while the argument, item and skeleton tests expand source text and look at
// what comes back. An expansion can end in three ways that the tests keep apart: an abort with a
// message, a lone compile error whose span is turned back into source text, or generated code.
// Generated code is examined as a tree of tokens, so the search helpers walk its groups by hand.
Expanded expand_bitfield(const std::string& args, const std::string& item,
                         SourceText* source = nullptr) {
  return expand_text(MacroKind::Bitfield, args, item, source);
}

// The number of top-level trees of one compile error: an output of that
// length that holds a compile error holds nothing else.
size_t compile_error_length() {
  // The braces and all they hold are a single tree, so the length is the same for every message.
  return platform::to_compile_error(platform::error_at(platform::call_site, "x"))
      .size();
}

bool contains_compile_error(const platform::TokenStream& tokens) {
  // Looks at the top level only, where the name of the macro stands in an emitted error; one
  // nested inside a group would not be found.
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
  // Both sides of each boundary are listed: 8 bits still fit in 8, while 9 bits already take 16.
  const Case cases[] = {{1, 8},    {8, 8},    {9, 16},   {16, 16},
                        {17, 32},  {32, 32},  {33, 64},  {64, 64},
                        {65, 128}, {127, 128}, {128, 128}};
  for (const Case& c : cases) {
    platform::Result<bitfield::BaseDataSize> sizes =
        bitfield::BaseDataSize::make(c.size);
    ASSERT_TRUE(sizes.ok()) << c.size;
    EXPECT_EQ(sizes->built_in_size, c.built_in_size) << c.size;
    EXPECT_EQ(sizes->size, c.size) << c.size;
  }
  // 129 is the first width that no plain integer can hold. It must give an error marked as an
  // abort, not a size.
  platform::Result<bitfield::BaseDataSize> too_wide =
      bitfield::BaseDataSize::make(129);
  ASSERT_FALSE(too_wide.ok());
  EXPECT_TRUE(too_wide.error().abort);
  EXPECT_EQ(too_wide.error().message, "assertion failed: size <= built_in_size");
}

TEST(BitfieldBaseWidths, TellsPlainWidthsFromOddOnes) {
  // Zero counts as a regular width here, in line with the table below, where `u0` is not an
  // odd-width type name either.
  for (size_t width : {0, 8, 16, 32, 64, 128}) {
    EXPECT_TRUE(bitfield::is_int_size_regular_type(width)) << width;
  }
  // 24 and 256 show that being a multiple of eight is not enough.
  for (size_t width : {1, 7, 24, 127, 256}) {
    EXPECT_FALSE(bitfield::is_int_size_regular_type(width)) << width;
  }
}

TEST(BitfieldBaseWidths, RecognisesOddWidthTypeNames) {
  struct Case {
    std::string text;
    platform::Optional<size_t> width;
  };
  // A width is returned only for odd-width names, so the plain `u8` gives none, and so does `u08`,
  // whose number is also 8. Leading zeros and one plus sign are accepted before the digits: `u007`
  // and `u+7` both give 7. Numbers above 128 give none, including one too large for 64 bits.
  const Case cases[] = {
      {"u1", 1},           {"u7", 7},
      {"u12", 12},         {"u007", 7},
      {"u127", 127},       {"u+7", 7},
      {"u", platform::none}, {"u0", platform::none},
      {"u8", platform::none}, {"u08", platform::none},
      {"u16", platform::none}, {"u32", platform::none},
      {"u64", platform::none}, {"u128", platform::none},
      {"u200", platform::none}, {"U7", platform::none},
      {"i7", platform::none}, {"u-7", platform::none},
      {"u 7", platform::none}, {"u1_0", platform::none},
      {"u7u8", platform::none}, {"u+", platform::none},
      {"u++7", platform::none}, {"", platform::none},
      {"u99999999999999999999999", platform::none},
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
  // The prefix brings its own underscore, so a field that starts with one ends up with two in a
  // row.
  const Case cases[] = {
      {"speed", "with_speed", "set_speed"},
      {"r#type", "with_type", "set_type"},
      {"_reserved", "with__reserved", "set__reserved"},
  };
  for (const Case& c : cases) {
    // The span differs from the call site on purpose: if the new names copied it from the field,
    // the span checks below would fail.
    platform::TokenTree name = platform::make_ident(c.field, platform::Span{7});
    platform::Result<platform::TokenTree> with = bitfield::with_name(name);
    platform::Result<platform::TokenTree> set = bitfield::setter_name(name);
    ASSERT_TRUE(with.ok() && set.ok()) << c.field;
    EXPECT_EQ(platform::to_string(*with), c.with);
    EXPECT_EQ(platform::to_string(*set), c.set);
    // `type` needs its raw marker because it is a keyword; `with_type` and `set_type` are ordinary
    // names and must not carry one.
    EXPECT_FALSE(with->raw || set->raw) << c.field;
    EXPECT_EQ(with->span, platform::call_site);
    EXPECT_EQ(set->span, platform::call_site);
  }
}

// ------------------------------------------------------------ arguments

// The token after `DEFAULT_RAW_VALUE: <type> =` in the impl block, or none
// when the output has no default items.
platform::Optional<std::string> stored_default(const platform::TokenStream& out) {
  for (const platform::TokenTree& tree : out) {
    // Only brace groups at the top level are searched, which is where the body of an impl block
    // stands.
    if (!tree.is_group() || tree.delimiter != platform::Delimiter::Brace) {
      continue;
    }
    const platform::TokenStream& body = tree.stream;
    // The bound keeps `body[i + 4]` inside the body; a body of fewer than five trees is passed
    // over.
    for (size_t i = 0; i + 4 < body.size(); ++i) {
      // In `DEFAULT_RAW_VALUE: u32 = 0x1F` the name is at `i`, the colon at `i + 1`, the type at
      // `i + 2`, the equals sign at `i + 3` and the value at `i + 4`. This relies on the type
      // being one token. The colon tells the declaration from other uses of the name.
      if (body[i].is_ident("DEFAULT_RAW_VALUE") && body[i + 1].is_punct(':')) {
        return platform::to_string(body[i + 4]);
      }
    }
  }
  return platform::none;
}

// An `impl … Default for` at the top level.
bool has_default_impl(const platform::TokenStream& out) {
  for (size_t i = 0; i < out.size(); ++i) {
    if (!out[i].is_ident("impl")) continue;
    // Scans from `impl` to the first `for` or group. Stopping at a group keeps the scan of an impl
    // without a trait from running past its body into the `for` of a later one.
    size_t j = i + 1;
    while (j < out.size() && !out[j].is_ident("for") && !out[j].is_group()) ++j;
    // Only the token right before `for` is compared, so a trait written with its full path matches
    // as well. `j` is at least `i + 1`, so `j - 1` is a valid index.
    if (j < out.size() && out[j].is_ident("for") &&
        out[j - 1].is_ident("Default")) {
      return true;
    }
  }
  return false;
}

TEST(BitfieldArguments, KeepsTheLastValueBeforeTheNextComma) {
  struct Case {
    std::string args;
    platform::Optional<std::string> stored;
  };
  // Within one argument each new value replaces the one before, so `default = 1 2` stores 2. The
  // separators `=` and `:` are optional and may repeat, empty arguments are skipped, and a
  // `default` without a value stores nothing.
  const Case cases[] = {
      {"u32", platform::none},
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
      {"u32, default", platform::none},
      {"u32, default = 3,", "3"},
      {"u32, , default = 4", "4"},
  };
  for (const Case& c : cases) {
    Expanded out = expand_bitfield(c.args, "struct S;");
    ASSERT_FALSE(out.aborted) << c.args << ": " << out.message;
    EXPECT_FALSE(contains_compile_error(out.tokens)) << c.args;
    EXPECT_EQ(stored_default(out.tokens), c.stored) << c.args;
    // The `Default` impl must appear exactly when a value was stored.
    EXPECT_EQ(has_default_impl(out.tokens), c.stored.has_value()) << c.args;
  }
}

TEST(BitfieldArguments, AbortsOnMisuseOfTheArgumentList) {
  // Shared ending of the messages about an unexpected token; the other messages in the table do
  // not have it.
  const std::string example = ". Example of valid syntax: #[bitfield(u32, default = 0)]";
  struct Case {
    std::string args;
    std::string message;
  };
  // `-1` fails at its minus sign, before the number is reached, so a negative default cannot be
  // written. `r#default` is not taken for `default`, although both spell the same name.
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
    EXPECT_TRUE(out.aborted) << c.args;
    EXPECT_EQ(out.message, c.message) << c.args;
  }
}

TEST(BitfieldArguments, RefusesAnUnknownBaseDataTypeAsTheWholeOutput) {
  struct Case {
    std::string args;
    std::string item;
    std::string shown;
  };
  // `u129` is one past the widest base type. `(u8)` is refused because visible parentheses are
  // part of the argument, unlike the invisible delimiters in the next test.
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
    ASSERT_FALSE(out.aborted) << c.args << ": " << out.message;
    platform::Optional<FoundError> error = find_compile_error(out.tokens, source);
    ASSERT_TRUE(error) << c.args;
    EXPECT_EQ(error->message,
              "bitfield!: Supported values for base data type are u8, u16, "
              "u32, u64, u128. " + c.shown + " is invalid");
    // The span covers the base type argument alone, not the rest of the list: for `u129, default =
    // 1` it is just `u129`.
    EXPECT_EQ(error->covered, c.shown);
    // `::core::compile_error! { … }` and nothing else.
    EXPECT_EQ(out.tokens.size(), compile_error_length()) << c.args;
  }
}

// A fragment that `macro_rules!` forwards (`$base:ty`, `$count:expr`)
// arrives in invisible delimiters, which print as nothing: the base data
// type and an array length inside them read as they do without.
TEST(BitfieldArguments, InvisibleDelimitersReadAsTheirContents) {
  // Such a group cannot be written in source text, so this test builds its tokens by hand and
  // calls `bitfield::bitfield` directly, without going through `expand_bitfield`.
  auto invisible = [](platform::TokenStream inner) {
    return platform::make_group(platform::Delimiter::None, std::move(inner));
  };
  const std::string_view item =
      "struct S { #[bits(0..=3, rw)] lanes: [u4; 4] }";
  platform::TokenStream plain_item = testing_support::lex_or_die(item);
  platform::TokenStream grouped_item = plain_item;
  // `S { … }`: the field's type is the last tree of the braces, and the
  // length the last tree of the brackets.
  platform::TokenTree& length =
      grouped_item.back().stream.back().stream.back();
  // Guards the chain of `back()` calls above: if the item's text changes and the last tree is no
  // longer the array length, the test stops here and does not wrap the wrong token.
  ASSERT_EQ(platform::to_string(length), "4");
  // `length` refers into `grouped_item`, so this changes that stream in place and leaves
  // `plain_item` as it was. The old token is copied into the new group before the assignment
  // overwrites it.
  length = invisible(platform::TokenStream{length});

  for (std::string_view base : {"u16", "u12"}) {
    SCOPED_TRACE(base);
    platform::TokenStream plain_args = testing_support::lex_or_die(base);
    platform::TokenStream grouped_args{invisible(plain_args)};
    platform::Result<platform::TokenStream> plain =
        bitfield::bitfield(plain_args, plain_item);
    platform::Result<platform::TokenStream> grouped =
        bitfield::bitfield(grouped_args, grouped_item);
    ASSERT_TRUE(plain.ok()) << plain.error().message;
    ASSERT_TRUE(grouped.ok()) << grouped.error().message;
    // Compared as text, because invisible delimiters print as nothing and may remain in the
    // grouped output without counting as a difference.
    EXPECT_EQ(platform::to_string(*grouped), platform::to_string(*plain));
  }
}

// ------------------------------------------------------------ the item

TEST(BitfieldItem, AbortsOnEnumsAndUnions) {
  // Enums and unions parse as items but are refused with an abort, whereas an item the parser
  // rejects gives a compile error, as the next test shows.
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
  platform::Optional<FoundError> error = find_compile_error(out.tokens, source);
  ASSERT_TRUE(error);
  // The wording is the parser's and is not fixed here, only that there is some.
  EXPECT_FALSE(error->message.empty());
  EXPECT_EQ(out.tokens.size(), compile_error_length());
}

TEST(BitfieldItem, GivesOnlyTheFieldErrorWhenAFieldFails) {
  SourceText source;
  // Bits 0 to 3 make four, while `u8` has eight. The second field is valid, yet nothing may be
  // generated for it once the first one has failed.
  Expanded out = expand_bitfield(
      "u8", "struct S { #[bits(0..=3, rw)] a: u8, #[bit(4, rw)] b: bool }",
      &source);
  ASSERT_FALSE(out.aborted) << out.message;
  platform::Optional<FoundError> error = find_compile_error(out.tokens, source);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message,
            "bitfield!: Field a has type u8, which doesn't match the number of "
            "bits (4) that are being used for it");
  // The error points at the field's type, not at its attribute or name.
  EXPECT_EQ(error->covered, "u8");
  EXPECT_EQ(out.tokens.size(), compile_error_length());
}

TEST(BitfieldItem, AbortsOnATupleStruct) {
  // The field of a tuple struct has no name. The expected outcome is an abort with this exact
  // text, not a compile error.
  Expanded out = expand_bitfield("u8", "struct S(u8);");
  EXPECT_TRUE(out.aborted);
  EXPECT_EQ(out.message, "called `Option::unwrap()` on a `None` value");
}

// ------------------------------------------------------------ skeleton

// Tokens taken from the user keep their spans; the computed texts of the
// default are ordinary string literals.
TEST(BitfieldSkeleton, UserTokensKeepTheirSpans) {
  SourceText source;
  // An odd base width is used so that the user's `u12` differs from the plain integer that stores
  // it, and can be told apart in the output.
  Expanded out = expand_bitfield("u12, default = 0x1F",
                                 "#[allow(dead_code)] pub struct Named;",
                                 &source);
  ASSERT_FALSE(out.aborted) << out.message;
  platform::Vec<std::string> seen;
  // Walks the whole output and records the source text of every token that
  // does not carry the call-site span.
  platform::Vec<const platform::TokenStream*> pending{&out.tokens};
  // Uses an explicit stack of streams in place of recursion. The pointers lead into `out.tokens`,
  // which must not change during the walk. Streams are taken from the back, so `seen` is not in
  // source order and is only searched by value.
  while (!pending.empty()) {
    const platform::TokenStream* stream = pending.back();
    pending.pop_back();
    for (const platform::TokenTree& tree : *stream) {
      // Id 0 marks the call site. A group's own span is ignored, but its contents are queued and
      // checked later.
      if (tree.span.id != 0 && !tree.is_group()) {
        seen.push_back(source.covered(tree.span));
      }
      if (tree.is_group()) pending.push_back(&tree.stream);
    }
  }
  // First direction: each token the user wrote reaches the output at least once with its own span.
  for (std::string user : {"u12", "0x1F", "allow", "dead_code", "pub",
                           "Named"}) {
    EXPECT_NE(std::find(seen.begin(), seen.end(), user), seen.end()) << user;
  }
  // Other direction: no further token may carry a user span. Besides the listed words only the `#`
  // of the copied attribute is allowed, so a generated name that borrowed the struct's span would
  // be noticed if its span covered any other text.
  for (const std::string& text : seen) {
    EXPECT_TRUE(text == "u12" || text == "0x1F" || text == "allow" ||
                text == "dead_code" || text == "pub" || text == "Named" ||
                text == "#")
        << "unexpected source token in output: " << text;
  }
}

}  // namespace
