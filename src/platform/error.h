// Span-carrying errors and the Result type every fallible step returns.
//
// An `Error` is either a user error, shown by rustc at a span range, or an
// abort: the expansion ends with the message and the bridge turns it into
// a panic of the macro ("custom attribute panicked"). Both travel the same
// way, so a deep check can abort without exceptions.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/token_tree.h"

namespace platform {

struct Error {
  std::string message;
  Span first = call_site;
  Span last = call_site;
  bool abort = false;
};

// A compile error at one span.
inline Error error_at(Span span, std::string message) {
  return Error{std::move(message), span, span, false};
}
// A compile error over a range of tokens, from the first to the last.
inline Error error_spanned(TokenSlice tokens, std::string message) {
  return Error{std::move(message), first_span(tokens), last_span(tokens), false};
}
inline Error error_range(Span first, Span last, std::string message) {
  return Error{std::move(message), first, last, false};
}
// The aborting route.
inline Error abort_error(std::string message) {
  return Error{std::move(message), call_site, call_site, true};
}

// `::core::compile_error! { "message" }`: the path and `!` carry the first
// span, the brace group and the string the last, so rustc underlines the
// whole range.
TokenStream to_compile_error(const Error& error);

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Error error) : error_(std::move(error)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T& operator*() & { return *value_; }
  T&& operator*() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  const Error& error() const& { return error_; }
  Error&& error() && { return std::move(error_); }

 private:
  std::optional<T> value_;
  Error error_;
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
      return std::move(platform_result_).error();          \
  } while (false)

// `ASSIGN_OR_RETURN(auto x, f());` binds the value or propagates the error.
#define ASSIGN_OR_RETURN(lhs, expr)                                        \
  auto PLATFORM_CONCAT(platform_result_, __LINE__) = (expr);               \
  if (!PLATFORM_CONCAT(platform_result_, __LINE__).ok())                   \
    return std::move(PLATFORM_CONCAT(platform_result_, __LINE__)).error(); \
  lhs = std::move(PLATFORM_CONCAT(platform_result_, __LINE__)).value()
