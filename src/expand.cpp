// The two macro entries behind the C ABI: each runs its driver and turns
// the driver's Result into an Expansion (see expand.h).
#include "expand.h"

#include <exception>
#include <utility>

#include "bitenum.h"
#include "bitfield/mod.h"
#include "platform/error.h"
#include "platform/str.h"

Expansion expansion_of(platform::Error error) {
  Expansion expansion;
  if (error.abort) {
    expansion.aborted = true;
    expansion.message = std::move(error.message);
  } else {
    expansion.tokens = platform::to_compile_error(error);
  }
  return expansion;
}

Expansion internal_error(const platform::String& what) {
  Expansion expansion;
  expansion.aborted = true;
  expansion.message = "bitweave internal error: " + what;
  return expansion;
}

namespace {

Expansion from_result(platform::Result<platform::TokenStream> result) {
  if (!result.ok()) return expansion_of(std::move(result).error());
  Expansion expansion;
  expansion.tokens = std::move(result).value();
  return expansion;
}

// Building the message allocates; if even that fails, an abort without a
// message still ends the expansion cleanly.
Expansion internal_error_noexcept(const char* what) noexcept {
  try {
    return internal_error(what);
  } catch (...) {
    Expansion expansion;
    expansion.aborted = true;
    return expansion;
  }
}

}  // namespace

Expansion expand(MacroKind kind, const platform::TokenStream& args,
                 const platform::TokenStream& item) noexcept {
  try {
    switch (kind) {
      case MacroKind::Bitfield:
        return from_result(bitfield::bitfield(args, item));
      case MacroKind::Bitenum:
        return from_result(bitenum::entry(args, item));
    }
    return internal_error("unknown macro kind");
  } catch (const std::exception& e) {
    return internal_error_noexcept(e.what());
  } catch (...) {
    return internal_error_noexcept("unknown exception");
  }
}
