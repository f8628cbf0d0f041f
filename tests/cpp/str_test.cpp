// The core's own text view, owned text and number formatter.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/int128.h"
#include "platform/str.h"
#include "test_support.h"

namespace {

using platform::Str;
using platform::String;

// Longer than the inline room, so it lives on the heap.
constexpr std::string_view kLong = "a text of well over fifteen characters";

// Whether the characters are those of `expected`, NUL-terminated.
::testing::AssertionResult holds(const String& text, std::string_view expected) {
  // Comparing through size() makes an embedded NUL count as a character; a comparison by C string
  // would stop at the first one.
  if (std::string_view(text.data(), text.size()) != expected) {
    return ::testing::AssertionFailure() << "holds `" << text << "`, not `" << expected << "`";
  }
  // Reads the byte just past the last character. The comparison above covers size() characters and
  // cannot notice a missing terminator, so each call also proves that growing, shrinking and
  // moving wrote one.
  if (text.c_str()[text.size()] != '\0') {
    return ::testing::AssertionFailure() << "no NUL after `" << text << "`";
  }
  return ::testing::AssertionSuccess();
}

// Views are made from literals at compile time (the lexical tables are).
constexpr Str kPunct = "+-*";
// Being evaluated by the compiler, these lines also prove that the constructors, indexing and
// comparison are constexpr. The size of 3 shows that the NUL ending the literal is left out of the
// view.
static_assert(kPunct.size() == 3 && kPunct[1] == '-' && kPunct == Str("+-*", 3));
static_assert(kPunct.substr(1) == "-*" && kPunct.starts_with("+-") && kPunct.ends_with("-*"));

TEST(StrTest, ViewsSeeTheCharactersOfWhatTheyAreMadeFrom) {
  const String owned(kLong);
  const std::string standard(kLong);
  const Str of_owned = owned;
  const Str of_standard = standard;
  const Str of_view = std::string_view(standard);
  // Equal addresses, not just equal text, prove that a view copies nothing. It therefore depends
  // on its owner staying alive and unchanged.
  EXPECT_EQ(of_owned.data(), owned.data());
  EXPECT_EQ(of_standard.data(), standard.data());
  EXPECT_EQ(of_view.data(), standard.data());
  EXPECT_EQ(of_owned.size(), kLong.size());
  EXPECT_EQ(of_owned, of_standard);
  EXPECT_EQ(Str(), "");
  EXPECT_TRUE(Str().empty());
  // The explicit length carries the view past the NUL: three characters, where measuring the
  // literal as a C string would give one. The next line differs only after the NUL, so comparison
  // must go past it too.
  EXPECT_EQ(Str("a\0b", 3).size(), 3u);
  EXPECT_NE(Str("a\0b", 3), Str("a\0c", 3));
  EXPECT_NE(Str("ab"), Str("abc"));
  EXPECT_EQ(std::string_view(of_owned), kLong);
  EXPECT_EQ(std::string(of_owned), kLong);
}

TEST(StrTest, ViewsCutAndSearch) {
  // Offsets used below: `name` starts at 3, the first `u8` at 13, `->` at 17 and the last `u8` at
  // 20, in a text of 22 characters.
  Str text = "fn name(arg: u8) -> u8";
  EXPECT_EQ(text.front(), 'f');
  EXPECT_EQ(text.back(), '8');
  EXPECT_EQ(text.substr(3, 4), "name");
  // A count past the end stops at the end.
  EXPECT_EQ(text.substr(17, 100), "-> u8");
  // A start equal to the size is valid and gives an empty view.
  EXPECT_EQ(text.substr(text.size()), "");
  EXPECT_TRUE(text.starts_with("fn "));
  EXPECT_TRUE(text.starts_with('f'));
  EXPECT_FALSE(text.starts_with("fn name(arg: u8) -> u8 and more"));
  EXPECT_TRUE(text.ends_with("u8"));
  EXPECT_TRUE(text.ends_with(""));
  EXPECT_FALSE(Str("8").ends_with("u8"));

  EXPECT_EQ(text.find('u'), 13u);
  EXPECT_EQ(text.find('u', 14), 20u);
  EXPECT_EQ(text.find('#'), Str::npos);
  // A start of 100 lies beyond the 22 characters and has to give npos without reading there.
  EXPECT_EQ(text.find('f', 100), Str::npos);
  EXPECT_EQ(text.find("u8"), 13u);
  EXPECT_EQ(text.find("u8", 14), 20u);
  // From 21 just the final `8` is left, too little room for a match of two characters.
  EXPECT_EQ(text.find("u8", 21), Str::npos);
  EXPECT_EQ(text.find("u9"), Str::npos);
  // An empty needle matches at the position where the search starts, so the result follows the
  // second argument.
  EXPECT_EQ(text.find(""), 0u);
  EXPECT_EQ(text.find("", 5), 5u);
  // The needle is longer than the text. Sizes are unsigned, so a plain `size - needle size` would
  // wrap to a huge bound here.
  EXPECT_EQ(Str("u").find("u8"), Str::npos);
  EXPECT_EQ(Str().find('x'), Str::npos);

  // Drops `fn ` (3 characters) from the front and ` -> u8` (6) from the back. The 13 left hold 4 +
  // 3 + 1 = 8 lowercase letters, from `name`, `arg` and `u`.
  text.remove_prefix(3);
  text.remove_suffix(6);
  EXPECT_EQ(text, "name(arg: u8)");
  size_t letters = 0;
  for (char c : text) letters += (c >= 'a' && c <= 'z') ? 1 : 0;
  EXPECT_EQ(letters, 8u);
}

TEST(StrTest, ShortTextsStayInlineUpToFifteenCharacters) {
  EXPECT_TRUE(holds(String(), ""));
  EXPECT_TRUE(String().empty());
  const String fifteen = "fifteen chars!!";
  ASSERT_EQ(fifteen.size(), 15u);
  // Fifteen characters fit while the capacity is still the inline one, so the NUL needs a place
  // beyond the counted capacity.
  EXPECT_EQ(fifteen.capacity(), String::kInline);
  EXPECT_TRUE(holds(fifteen, "fifteen chars!!"));
  const String sixteen = "sixteen chars!!!";
  EXPECT_GE(sixteen.capacity(), 16u);
  EXPECT_TRUE(holds(sixteen, "sixteen chars!!!"));
  // Inline text lies within the object itself.
  const char* object = reinterpret_cast<const char*>(&fifteen);
  EXPECT_TRUE(fifteen.data() >= object && fifteen.data() < object + sizeof(String));
  // Pins the object size: adding a member or widening the inline room fails here.
  EXPECT_EQ(sizeof(String), 32u);
}

TEST(StrTest, GrowsOneCharacterAtATimeAcrossTheInlineLimit) {
  String text;
  std::string expected;
  // Counts changes of data(), the step from inline to heap included. Doubling from 15, for
  // instance, passes 1000 after seven new buffers: 30, 60, 120, 240, 480, 960, 1920. Growing by a
  // fixed small amount would break the limit of 8.
  size_t reallocations = 0;
  for (int i = 0; i < 1000; ++i) {
    const char c = static_cast<char>('a' + i % 26);
    const char* before = text.data();
    text.push_back(c);
    expected.push_back(c);
    if (text.data() != before) ++reallocations;
    ASSERT_TRUE(holds(text, expected)) << "after " << i + 1 << " characters";
  }
  // Geometric growth: a handful of buffers for a thousand characters.
  EXPECT_LE(reallocations, 8u);
}

TEST(StrTest, AppendsResizesAndClears) {
  String text = "ab";
  text += 'c';
  text += "de";
  text += std::string_view("fg");
  text += String("hi");
  // Count first, then character. Swapped arguments would still compile, since char and integer
  // convert to each other.
  text.append(3, '-');
  EXPECT_TRUE(holds(text, "abcdefghi---"));
  text.append(kLong);
  EXPECT_TRUE(holds(text, std::string("abcdefghi---") + std::string(kLong)));
  // Shrinking keeps the first 4 characters and has to write a new NUL after them; growing to 6
  // then fills the 2 new places with `x`, so old characters do not reappear.
  text.resize(4);
  EXPECT_TRUE(holds(text, "abcd"));
  text.resize(6, 'x');
  EXPECT_TRUE(holds(text, "abcdxx"));
  text.pop_back();
  EXPECT_EQ(text.back(), 'x');
  EXPECT_EQ(text.front(), 'a');
  text[0] = 'A';
  EXPECT_TRUE(holds(text, "Abcdx"));
  text.clear();
  EXPECT_TRUE(holds(text, ""));
  // The buffer is kept for the next text.
  EXPECT_GE(text.capacity(), kLong.size());
  String counted(3, 'z');
  EXPECT_TRUE(holds(counted, "zzz"));
}

TEST(StrTest, ReserveKeepsTheTextAndMakesRoom) {
  String text = "short";
  text.reserve(100);
  EXPECT_GE(text.capacity(), 100u);
  EXPECT_TRUE(holds(text, "short"));
  const char* buffer = text.data();
  // 5 + 19 * 5 = 100 characters fill the reserved room exactly. The unchanged address shows that
  // reserve(100) means 100 characters with the NUL on top.
  for (int i = 0; i < 19; ++i) text += "12345";
  EXPECT_EQ(text.data(), buffer);
  EXPECT_EQ(text.size(), 100u);
}

TEST(StrTest, AppendingItselfCopiesBeforeTheBufferMoves) {
  // Inline, growing onto the heap, then on the heap with and without
  // room left.
  String text = "abcdefgh";
  // 8 + 8 = 16 characters pass the inline limit, so the source lies in the very storage that is
  // being replaced. It must be copied before that storage is reused or released.
  text.append(text.data(), text.size());
  EXPECT_TRUE(holds(text, "abcdefghabcdefgh"));
  text += text;
  EXPECT_TRUE(holds(text, "abcdefghabcdefghabcdefghabcdefgh"));
  text.reserve(1000);
  // With room for 1000 nothing moves; the source is characters 8 to 15 of the same buffer and the
  // text grows from 32 to 40.
  text.append(text.data() + 8, 8);
  EXPECT_TRUE(holds(text, "abcdefghabcdefghabcdefghabcdefghabcdefgh"));
  String tail = "0123456789";
  // 10 + 5 = 15 characters, exactly the inline limit.
  tail.append(tail.data() + 5, 5);
  EXPECT_TRUE(holds(tail, "012345678956789"));
  // The new text is the old text's own tail, characters 10 to 14. Clearing or ending the text
  // before reading them would lose it.
  tail.assign(tail.data() + 10, 5);
  EXPECT_TRUE(holds(tail, "56789"));
}

// Copies and moves for both inline and heap texts: the source keeps its
// text after a copy, is empty and reusable after a move, and the two never
// share a buffer.
TEST(StrTest, CopiesAndMovesOfInlineAndHeapTexts) {
  // `ident` has 5 characters and stays inline; kLong has 38 and needs the heap. Each step below
  // therefore runs once for either storage.
  for (std::string_view value : {std::string_view("ident"), kLong}) {
    SCOPED_TRACE(value);
    String original(value);
    String copy = original;
    EXPECT_TRUE(holds(copy, value));
    EXPECT_NE(copy.data(), original.data());
    copy[0] = '#';
    EXPECT_TRUE(holds(original, value));

    // The move must leave the source empty, for inline text as well, where the characters have to
    // be copied and the source then reset. std::string promises merely a valid, unspecified value.
    String moved = std::move(original);
    EXPECT_TRUE(holds(moved, value));
    EXPECT_TRUE(holds(original, ""));
    original += "again";
    EXPECT_TRUE(holds(original, "again"));

    String assigned = "previous text that is on the heap already";
    assigned = moved;
    EXPECT_TRUE(holds(assigned, value));
    String move_assigned = "x";
    move_assigned = std::move(moved);
    EXPECT_TRUE(holds(move_assigned, value));
    EXPECT_TRUE(holds(moved, ""));
    // The target already owns a heap buffer, while the incoming text is inline in one round and on
    // the heap in the other.
    String heap_target(kLong);
    heap_target = std::move(move_assigned);
    EXPECT_TRUE(holds(heap_target, value));

    // The reference names the same object, so both assignments below are to itself. Releasing the
    // target's buffer before taking the source's would destroy the text, and emptying the source
    // after the move would too.
    String& alias = heap_target;
    heap_target = alias;
    EXPECT_TRUE(holds(heap_target, value));
    heap_target = std::move(alias);
    EXPECT_TRUE(holds(heap_target, value));
  }
}

TEST(StrTest, ComparesWithTextsOfEveryKind) {
  const String ident = "ident";
  EXPECT_EQ(ident, "ident");
  EXPECT_EQ("ident", ident);
  EXPECT_EQ(ident, std::string_view("ident"));
  EXPECT_EQ(ident, std::string("ident"));
  EXPECT_EQ(ident, String("ident"));
  // `iden` and `identt` share a prefix with the text, so the lengths must take part in the
  // comparison.
  EXPECT_NE(ident, "iden");
  EXPECT_NE(ident, "identt");
  EXPECT_NE(ident, "Ident");
  EXPECT_NE(ident, String());
  EXPECT_EQ(String(), "");
  EXPECT_EQ(String(), std::string_view());
  // Embedded NULs count as characters.
  const String with_nul("a\0b", 3);
  EXPECT_EQ(with_nul.size(), 3u);
  EXPECT_NE(with_nul, "a");
  EXPECT_EQ(with_nul, std::string_view("a\0b", 3));
}

TEST(StrTest, SearchesAndPrefixes) {
  const String text(kLong);
  EXPECT_TRUE(text.starts_with("a text"));
  EXPECT_TRUE(text.starts_with('a'));
  // An empty text has no first character to compare, so the size has to be looked at first.
  EXPECT_FALSE(String().starts_with('a'));
  EXPECT_TRUE(text.ends_with("characters"));
  EXPECT_FALSE(text.ends_with("character"));
  EXPECT_EQ(text.find("over"), 15u);
  EXPECT_EQ(text.find('t'), 2u);
  EXPECT_EQ(text.find('t', 3), 5u);
  EXPECT_EQ(text.find('#'), String::npos);
  EXPECT_TRUE(holds(text.substr(7), "of well over fifteen characters"));
  EXPECT_TRUE(holds(text.substr(2, 4), "text"));
  EXPECT_TRUE(holds(text.substr(text.size()), ""));
}

TEST(StrTest, JoinsKeepBothSidesAndReuseAnRvalueBuffer) {
  const String left = "left";
  EXPECT_TRUE(holds(left + "-" + left, "left-left"));
  EXPECT_TRUE(holds("<" + left + '>', "<left>"));
  EXPECT_TRUE(holds('[' + left, "[left"));
  EXPECT_TRUE(holds(std::string_view("view ") + left, "view left"));
  EXPECT_TRUE(holds(left + std::string_view(" view"), "left view"));
  EXPECT_TRUE(holds(left + String(kLong), std::string("left") + std::string(kLong)));
  EXPECT_TRUE(holds(left, "left"));

  String owner(kLong);
  // Room for 200 keeps the 38 + 6 = 44 joined characters from forcing a new buffer. Each `+` on an
  // rvalue appends to it and hands it on, so the address survives the whole chain.
  owner.reserve(200);
  const char* buffer = owner.data();
  String joined = std::move(owner) + "!" + '?' + left;
  EXPECT_EQ(joined.data(), buffer);
  EXPECT_TRUE(holds(joined, std::string(kLong) + "!?left"));
}

TEST(StrTest, ConvertsToStandardTextsForTheTests) {
  const String text(kLong);
  const std::string copy = text;
  EXPECT_EQ(copy, kLong);
  const std::string_view view = text;
  EXPECT_EQ(view.data(), text.data());
  EXPECT_EQ(view.size(), text.size());
  std::string assigned;
  // Assigning to an existing std::string goes through other overloads than constructing one, so
  // the conversions must stay unambiguous here as well.
  assigned = text;
  EXPECT_EQ(assigned, kLong);
}

TEST(StrTest, FormatsNumbersInEveryBase) {
  using platform::u128;
  struct Row {
    u128 value;
    const char* decimal;
    const char* hex;
    const char* binary;
    const char* octal;
  };
  // All 128 bits set. In octal that is 43 digits: 128 = 42 * 3 + 2, so a leading 3 for the two top
  // bits and then 42 sevens. The rows around UINT64_MAX cross the 64-bit border, where the zeros
  // of the low half must still be written.
  const u128 max = ~u128(0);
  const Row rows[] = {
      {0, "0", "0", "0", "0"},
      {9, "9", "9", "1001", "11"},
      {255, "255", "ff", "11111111", "377"},
      {UINT64_MAX, "18446744073709551615", "ffffffffffffffff",
       "1111111111111111111111111111111111111111111111111111111111111111",
       "1777777777777777777777"},
      {u128(UINT64_MAX) + 1, "18446744073709551616", "10000000000000000",
       "10000000000000000000000000000000000000000000000000000000000000000",
       "2000000000000000000000"},
      {max, "340282366920938463463374607431768211455",
       "ffffffffffffffffffffffffffffffff", "",
       "3777777777777777777777777777777777777777777"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.decimal);
    EXPECT_EQ(platform::to_decimal(row.value), row.decimal);
    EXPECT_EQ(platform::to_hex(row.value), row.hex);
    // The 128 digits of the largest value are checked below.
    if (row.value != max) {
      EXPECT_EQ(platform::to_binary(row.value), row.binary);
    }
    EXPECT_EQ(platform::to_octal(row.value), row.octal);
  }
  EXPECT_EQ(platform::to_binary(max), String(128, '1'));
}

TEST(StrTest, WritesDecimalsIntoRoomSizedFirst) {
  for (uint64_t value : {uint64_t{0}, uint64_t{9}, uint64_t{10}, uint64_t{4096}, UINT64_MAX}) {
    const String expected = platform::to_decimal(value);
    // A caller sizes its buffer by decimal_digits(), so it must agree with the formatter at the
    // edges: 0 takes one digit, 9 one, 10 two and UINT64_MAX twenty.
    ASSERT_EQ(platform::decimal_digits(value), expected.size());
    char room[21] = {};
    // The return value points past the last digit, and the length comes from it: 4 for 4096. The
    // test does not rely on a NUL being written.
    char* end = platform::write_decimal(value, room);
    EXPECT_EQ(String(room, static_cast<size_t>(end - room)), expected);
  }
}

}  // namespace
