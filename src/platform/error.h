// Span-carrying errors and the Result type every fallible step returns.
//
// An `Error` is either a user error, shown by rustc at a span range, or an
// abort: the expansion ends with the message and the bridge turns it into
// a panic of the macro ("custom attribute panicked"). Both travel the same
// way, so a deep check can abort without exceptions.
#pragma once

#include <initializer_list>
#include <utility>

#include "platform/optional.h"
#include "platform/str.h"
#include "platform/token_tree.h"

namespace platform {

struct Error {
  String message;
  Span first = call_site;
  Span last = call_site;
  bool abort = false;
};

// The makers of errors are compiled once, in error.cpp, and each also
// takes a plain literal: an error site then passes a pointer instead of
// building and destroying a string inline, which every one of the core's
// error sites would otherwise pay in code size and so in compile time.
//
// A compile error at one span.
Error error_at(Span span, String message);
Error error_at(Span span, const char* message);
// A compile error over a range of tokens, from the first to the last.
Error error_spanned(TokenSlice tokens, String message);
Error error_spanned(TokenSlice tokens, const char* message);
Error error_range(Span first, Span last, String message);
Error error_range(Span first, Span last, const char* message);
// The aborting route.
Error abort_error(String message);
Error abort_error(const char* message);

// The parts one after another, for messages: one call in place of a chain
// of `+`, each of which would be inlined string code on a cold path.
String concat(std::initializer_list<Str> parts);

// `::core::compile_error! { "message" }`: the path and `!` carry the first
// span, the brace group and the string the last, so rustc underlines the
// whole range.
TokenStream to_compile_error(const Error& error);

// The error of a failed Result, kept on the heap. A Result that succeeded,
// which is what nearly every step returns, then carries one null pointer
// rather than an empty Error, and an error passed up the call chain is a
// pointer move rather than a string move. The allocating and destroying
// members are compiled once, in error.cpp: every `Result` in every file
// would otherwise inline a string's construction, move and destruction at
// each of its hundreds of propagation sites, which made up much of the
// core's generated code and so of its compile time.
class Failure {
 public:
  // No error: the Failure of a Result that succeeded.
  Failure() = default;
  explicit Failure(Error&& error);
  explicit Failure(const Error& error);
  Failure(const Failure& other);
  Failure(Failure&& other) noexcept : error_(other.error_) {
    other.error_ = nullptr;
  }
  Failure& operator=(const Failure& other);
  Failure& operator=(Failure&& other) noexcept;
  ~Failure() {
    if (error_ != nullptr) destroy(error_);
  }

  // Null when there is no error (or it was moved away).
  Error* get() const { return error_; }

 private:
  static void destroy(Error* error) noexcept;
  Error* error_ = nullptr;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  // A value is moved or copied straight into place: a by-value parameter
  // would leave every return site destroying a moved-from copy inline.
  Result(T&& value) : value_(std::move(value)) {}
  Result(const T& value) : value_(value) {}
  Result(Error&& error) : failure_(std::move(error)) {}
  Result(const Error& error) : failure_(error) {}
  Result(Failure&& failure) : failure_(std::move(failure)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T& operator*() & { return *value_; }
  T&& operator*() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  // Only on a failed Result.
  const Error& error() const& { return *failure_.get(); }
  Error&& error() && { return std::move(*failure_.get()); }
  // The error as it is boxed, for passing it up unchanged (below).
  Failure&& failure() && { return std::move(failure_); }

 private:
  Optional<T> value_;
  Failure failure_;
};

// Success without a value.
struct Ok {};
using Status = Result<Ok>;
inline Status ok_status() { return Ok{}; }

}  // namespace platform

#define PLATFORM_CONCAT_INNER(a, b) a##b
#define PLATFORM_CONCAT(a, b) PLATFORM_CONCAT_INNER(a, b)

// Propagates the error of a Result; otherwise continues.
#define RETURN_IF_ERROR(expr)                              \
  do {                                                     \
    auto&& platform_result_ = (expr);                      \
    if (!platform_result_.ok())                            \
      return std::move(platform_result_).failure();        \
  } while (false)

// `ASSIGN_OR_RETURN(auto x, f());` binds the value or propagates the error.
#define ASSIGN_OR_RETURN(lhs, expr)                                        \
  auto PLATFORM_CONCAT(platform_result_, __LINE__) = (expr);               \
  if (!PLATFORM_CONCAT(platform_result_, __LINE__).ok())                   \
    return std::move(PLATFORM_CONCAT(platform_result_, __LINE__)).failure(); \
  lhs = std::move(PLATFORM_CONCAT(platform_result_, __LINE__)).value()
