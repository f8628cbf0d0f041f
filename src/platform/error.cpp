/*
 * Boxes errors on the heap for `Failure`, builds `Error` values and renders user errors as tokens.
 * The makers differ in where the spans come from and in whether `abort` is set; a `Result` then
 * boxes the error in a `Failure`, which is the sole owner of its box.
 */
#include "platform/error.h"

#include "platform/str.h"

namespace platform {

Failure::Failure(Error&& error) : error_(new Error(std::move(error))) {}
Failure::Failure(const Error& error) : error_(new Error(error)) {}
// Copies the `Error` itself, not the pointer, since both destructors will delete their own box;
// null stays null.
Failure::Failure(const Failure& other)
    : error_(other.error_ == nullptr ? nullptr : new Error(*other.error_)) {}

Failure& Failure::operator=(const Failure& other) {
  // The copy is made before the old error is released, so a throwing allocation leaves `*this`
  // unchanged.
  if (this != &other) *this = Failure(other);
  return *this;
}

Failure& Failure::operator=(Failure&& other) noexcept {
  // Without this check a self-move would destroy the error and end up null.
  if (this != &other) {
    if (error_ != nullptr) destroy(error_);
    error_ = other.error_;
    // Ownership has moved; a pointer left here would be deleted twice.
    other.error_ = nullptr;
  }
  return *this;
}

void Failure::destroy(Error* error) noexcept { delete error; }

String concat(std::initializer_list<Str> parts) {
  size_t size = 0;
  for (Str part : parts) size += part.size();
  String out;
  out.reserve(size);
  for (Str part : parts) out.append(part);
  return out;
}

Error error_at(Span span, String message) {
  return Error{std::move(message), span, span, false};
}
Error error_at(Span span, const char* message) {
  return Error{message, span, span, false};
}
Error error_spanned(TokenSlice tokens, String message) {
  return Error{std::move(message), first_span(tokens), last_span(tokens), false};
}
Error error_spanned(TokenSlice tokens, const char* message) {
  return Error{message, first_span(tokens), last_span(tokens), false};
}
Error error_range(Span first, Span last, String message) {
  return Error{std::move(message), first, last, false};
}
Error error_range(Span first, Span last, const char* message) {
  return Error{message, first, last, false};
}
Error abort_error(String message) {
  // `expansion_of` takes just the message of an abort, so the spans are placeholders.
  return Error{std::move(message), call_site, call_site, true};
}
Error abort_error(const char* message) {
  return Error{message, call_site, call_site, true};
}

TokenStream to_compile_error(const Error& error) {
  // rustc underlines from the span of the path to the span of the braces,
  // which is how an error covers a range of the user's tokens.
  const Span first = error.first;
  const Span last = error.last;
  TokenStream out;
  // `Joint` ties this colon to the next, so the pair reads as one `::`.
  out.push_back(make_punct(':', Spacing::Joint, first));
  out.push_back(make_punct(':', Spacing::Alone, first));
  out.push_back(make_ident("core", first));
  out.push_back(make_punct(':', Spacing::Joint, first));
  out.push_back(make_punct(':', Spacing::Alone, first));
  out.push_back(make_ident("compile_error", first));
  out.push_back(make_punct('!', Spacing::Alone, first));
  TokenStream message;
  message.push_back(
      make_literal("\"" + escape_debug(error.message) + "\"", last));
  out.push_back(make_group(Delimiter::Brace, std::move(message), last));
  return out;
}

}  // namespace platform
