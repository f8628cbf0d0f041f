#include "platform/error.h"

namespace platform {

TokenStream to_compile_error(const Error& error) {
  // rustc underlines from the span of the path to the span of the braces,
  // which is how an error covers a range of the user's tokens.
  const Span first = error.first;
  const Span last = error.last;
  TokenStream out;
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
