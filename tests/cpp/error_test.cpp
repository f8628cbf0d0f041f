// Results and their boxed errors: what a failed step hands up must arrive
// whole (message, spans, abort flag) through copies, assignments and the
// propagation macros, whatever the value types along the way.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "platform/error.h"
#include "test_support.h"

namespace {

using platform::Error;
using platform::Result;
using platform::Span;
using platform::Status;

// Spans are compared by id. The abort flag is checked as well, because an ordinary error and an
// abort may carry the same message.
void expect_error(const Error& error, const std::string& message, Span first,
                  Span last, bool abort) {
  EXPECT_EQ(error.message, message);
  EXPECT_EQ(error.first.id, first.id);
  EXPECT_EQ(error.last.id, last.id);
  EXPECT_EQ(error.abort, abort);
}

Result<int> fail_at(uint32_t first, uint32_t last) {
  return platform::error_range(Span{first}, Span{last}, "bad range");
}

// On failure an error from a Result<int> has to leave as a Result<std::string>, so only the error
// can cross over, not the value type. On success a is 1 and b is 2, which gives "12".
Result<std::string> parse_twice(bool fail_second) {
  ASSIGN_OR_RETURN(int a, Result<int>(1));
  if (fail_second) RETURN_IF_ERROR(fail_at(3, 7));
  ASSIGN_OR_RETURN(int b, Result<int>(a + 1));
  return std::to_string(a) + std::to_string(b);
}

Status abort_through_two_levels() {
  ASSIGN_OR_RETURN(std::string text, Result<std::string>(
                                         platform::abort_error("stop here")));
  // This error differs from the abort in span and flag, so if the macro above failed to return,
  // the caller's check would show it.
  return platform::error_at(Span{1}, platform::String(text));  // not reached
}

TEST(ResultTest, ErrorsPassUpWholeThroughOtherValueTypes) {
  Result<std::string> failed = parse_twice(true);
  ASSERT_FALSE(failed.ok());
  expect_error(failed.error(), "bad range", Span{3}, Span{7}, false);

  Status aborted = abort_through_two_levels();
  ASSERT_FALSE(aborted.ok());
  // An abort has no place in the user's source: both ends of its range are the call site.
  expect_error(aborted.error(), "stop here", platform::call_site,
               platform::call_site, true);

  Result<std::string> passed = parse_twice(false);
  ASSERT_TRUE(passed.ok());
  EXPECT_EQ(*passed, "12");
}

TEST(ResultTest, CopiesOwnTheirErrorAndAssignmentsReplaceIt) {
  Result<int> original = fail_at(2, 4);
  Result<int> copy = original;
  // The original's error moves away; the copy keeps its own.
  Error taken = std::move(original).error();
  expect_error(taken, "bad range", Span{2}, Span{4}, false);
  expect_error(copy.error(), "bad range", Span{2}, Span{4}, false);

  Result<int> target = 5;
  // Covers an error assigned over a value. The next assignment puts a value over an error, and the
  // one from from_value does the same by move; each time the former content must be gone.
  target = copy;
  ASSERT_FALSE(target.ok());
  expect_error(target.error(), "bad range", Span{2}, Span{4}, false);

  target = Result<int>(9);
  ASSERT_TRUE(target.ok());
  EXPECT_EQ(*target, 9);

  Result<int> from_value = 3;
  copy = std::move(from_value);
  ASSERT_TRUE(copy.ok());
  EXPECT_EQ(*copy, 3);
}

TEST(ConcatTest, JoinsThePartsInOrder) {
  EXPECT_EQ(platform::concat({}), "");
  // Empty parts add nothing, not even a separator.
  EXPECT_EQ(platform::concat({"", ""}), "");
  std::string middle = "u12";
  EXPECT_EQ(platform::concat({"extract_", middle, "", " of ", "u16"}),
            "extract_u12 of u16");
}

}  // namespace
