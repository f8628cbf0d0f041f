// The core's own growable array, slice and optional value.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/optional.h"
#include "platform/vec.h"

namespace {

using platform::none;
using platform::Optional;
using platform::Slice;
using platform::Vec;

// Counts the live objects, and throws from the copy that makes the
// `throw_at`-th copy, to check that nothing leaks or is destroyed twice.
struct Counted {
  // Static, so one count covers the objects of the running test; SetUp sets it back to zero, along
  // with the other two.
  static inline int live = 0;
  static inline int copies = 0;
  static inline int throw_at = 0;

  explicit Counted(int v) : value(v) { ++live; }
  Counted(const Counted& other) : value(other.value) {
    // The throw comes before live goes up, because an object whose constructor throws never gets a
    // destructor call to bring it down again. With throw_at at 0 nothing throws, since copies is
    // at least 1 once raised.
    if (++copies == throw_at) throw std::runtime_error("copy");
    ++live;
  }
  // Moves leave copies alone, so growth that moves its elements cannot use up the countdown to
  // throw_at. The source still counts as live until its own destructor runs.
  Counted(Counted&& other) noexcept : value(other.value) { ++live; }
  Counted& operator=(const Counted&) = default;
  ~Counted() { --live; }
  bool operator==(const Counted& other) const { return value == other.value; }

  int value;
};

class ContainersTest : public testing::Test {
 protected:
  void SetUp() override {
    Counted::live = 0;
    Counted::copies = 0;
    Counted::throw_at = 0;
  }
  // Runs after the test body's locals are gone, so a count above 0 means a leaked object and one
  // below 0 an object destroyed twice.
  void TearDown() override { EXPECT_EQ(Counted::live, 0); }
};

TEST_F(ContainersTest, VecGrowsAndKeepsItsElements) {
  Vec<std::string> words;
  for (int i = 0; i < 100; ++i) words.push_back("word number " + std::to_string(i));
  ASSERT_EQ(words.size(), 100u);
  EXPECT_GE(words.capacity(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(words[i], "word number " + std::to_string(i));
  EXPECT_EQ(words.front(), "word number 0");
  EXPECT_EQ(words.back(), "word number 99");
}

TEST_F(ContainersTest, VecEmplaceBackMayReferToItsOwnElement) {
  Vec<std::string> words{"a long string that does not fit inline"};
  // The argument refers into the array's own buffer. When the push has to grow, the new element
  // must be made before the old buffer goes, or it would be read after its release.
  for (int i = 0; i < 10; ++i) words.push_back(words.front());
  for (const std::string& word : words) EXPECT_EQ(word, words.front());
  EXPECT_EQ(words.size(), 11u);
}

TEST_F(ContainersTest, VecCopiesMovesAndCompares) {
  Vec<Counted> a;
  for (int i = 0; i < 5; ++i) a.emplace_back(i);
  Vec<Counted> b = a;
  EXPECT_EQ(a, b);
  b.pop_back();
  EXPECT_FALSE(a == b);
  Vec<Counted> c = std::move(a);
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(c.size(), 5u);
  a = c;
  EXPECT_EQ(a, c);
  a = std::move(b);
  EXPECT_EQ(a.size(), 4u);
  // c holds 5 and a holds 4. The five elements a had before the last assignment must be gone, and
  // b must have handed its four over: 5 + 4 = 9.
  EXPECT_EQ(Counted::live, 9);
}

TEST_F(ContainersTest, VecThrowingCopyLeavesNothingBehind) {
  Vec<Counted> a;
  for (int i = 0; i < 5; ++i) a.emplace_back(i);
  // The elements of a were built from ints, so no copy has been counted for them. The third copy
  // throws with two already made, and both must be destroyed to come back to 5.
  Counted::throw_at = 3;
  EXPECT_THROW({ Vec<Counted> b = a; }, std::runtime_error);
  EXPECT_EQ(Counted::live, 5);
  // copies has already passed 1, so without this reset the next copy would not match throw_at and
  // nothing would throw.
  Counted::copies = 0;
  Counted::throw_at = 1;
  // At capacity, so the new element is made in a new buffer that the
  // throw must free, with the old elements untouched.
  while (a.size() < a.capacity()) a.emplace_back(0);
  const size_t size = a.size();
  EXPECT_THROW(a.push_back(a.front()), std::runtime_error);
  EXPECT_EQ(a.size(), size);
  EXPECT_EQ(a.front().value, 0);
}

TEST_F(ContainersTest, VecResizeClearAppendAndAt) {
  Vec<int> numbers(3, 7);
  EXPECT_EQ(numbers, (Vec<int>{7, 7, 7}));
  // New elements are value-initialised, so the added ints are 0 and not a repeat of the 7 given to
  // the constructor.
  numbers.resize(5);
  EXPECT_EQ(numbers, (Vec<int>{7, 7, 7, 0, 0}));
  numbers.resize(1);
  EXPECT_EQ(numbers, (Vec<int>{7}));
  const int more[] = {1, 2, 3};
  numbers.append(more, more + 3);
  EXPECT_EQ(numbers, (Vec<int>{7, 1, 2, 3}));
  EXPECT_EQ(Vec<int>(more, more + 3), (Vec<int>{1, 2, 3}));
  EXPECT_EQ(numbers.at(3), 3);
  try {
    (void)numbers.at(4);
    ADD_FAILURE() << "at(4) on a Vec of 4 did not throw";
  } catch (const std::exception& fault) {
    EXPECT_STREQ(fault.what(), "index 4 out of range for a Vec of 4");
  }
  numbers.clear();
  EXPECT_TRUE(numbers.empty());
}

TEST_F(ContainersTest, VecReserveMoreGrowsGeometrically) {
  Vec<int> numbers;
  size_t reallocations = 0;
  const int* buffer = nullptr;
  for (int i = 0; i < 1000; ++i) {
    numbers.reserve_more(1);
    // A changed data pointer stands for a reallocation. buffer starts as null, so the first
    // allocation counts too. Doubling from 1 up to 1024, for instance, takes 11 buffers, which is
    // within the limit of 12.
    if (numbers.data() != buffer) ++reallocations;
    buffer = numbers.data();
    numbers.push_back(i);
  }
  EXPECT_LE(reallocations, 12u);  // about log2(1000), not 1000
}

TEST(ContainersDeathTest, UncheckedAccessIsCheckedUnderAssertions) {
  // Without the checks these accesses would be undefined behaviour and need not die, so the test
  // is skipped.
  if (!platform::kCheckBounds) GTEST_SKIP() << "only with _GLIBCXX_ASSERTIONS";
  Vec<int> numbers{1, 2, 3};
  EXPECT_DEATH(numbers[3], "index 3 out of range for an array of 3");
  Vec<int> empty;
  EXPECT_DEATH(empty.back(), "out of range");
  EXPECT_DEATH(empty.pop_back(), "out of range");
  Slice<int> slice = numbers;
  // The failure names index 3, the last element that first(4) would need, and not the count 4.
  EXPECT_DEATH(slice.first(4), "index 3 out of range");
}

TEST_F(ContainersTest, SliceViewsPartOfAnArray) {
  Vec<int> numbers{1, 2, 3, 4};
  Slice<int> all = numbers;
  EXPECT_EQ(all.size(), 4u);
  // The end pointer is exclusive: from offset 1 up to but not including offset 3 gives the
  // elements 2 and 3.
  Slice<int> middle(numbers.data() + 1, numbers.data() + 3);
  EXPECT_EQ(middle.front(), 2);
  EXPECT_EQ(middle.back(), 3);
  EXPECT_EQ(all.first(2).back(), 2);
  EXPECT_TRUE(Slice<int>().empty());
}

TEST_F(ContainersTest, OptionalHoldsCopiesAndResets) {
  Optional<Counted> a;
  EXPECT_FALSE(a.has_value());
  EXPECT_TRUE(a == none);
  a = Counted(5);
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->value, 5);
  Optional<Counted> b = a;
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(b == Counted(5));
  Optional<Counted> c = std::move(b);
  EXPECT_EQ(c->value, 5);
  // emplace on a full optional must destroy the old 5 before making the 6; otherwise the count at
  // the end would be 2 and not 1.
  c.emplace(6);
  EXPECT_FALSE(a == c);
  c = none;
  EXPECT_FALSE(c.has_value());
  a.reset();
  EXPECT_EQ(Counted::live, 1);  // the moved-from value left in `b`
}

TEST_F(ContainersTest, OptionalOfTrivialType) {
  Optional<size_t> empty;
  Optional<size_t> copy = empty;
  EXPECT_FALSE(copy.has_value());
  EXPECT_EQ(copy.value_or(3), 3u);
  copy = 4;
  EXPECT_EQ(*copy, 4u);
  EXPECT_TRUE(copy == 4u);
  // An empty optional differs from every plain value, so the comparison must look at the flag
  // before the stored number.
  EXPECT_FALSE(empty == 4u);
}

}  // namespace
