// The two macro entries as the bridge calls them.
//
// `expand` never throws: a user error comes back as compile-error tokens
// inside `tokens`, an abort as `aborted` with its message, and any fault of
// the core itself (an exception, an exhausted allocation) as an abort whose
// message says so.
#pragma once

#include <cstdint>

#include "platform/error.h"
#include "platform/str.h"
#include "platform/token_tree.h"

enum class MacroKind : uint32_t { Bitfield = 0, Bitenum = 1 };

struct Expansion {
  bool aborted = false;
  platform::TokenStream tokens;
  platform::String message;
};

Expansion expand(MacroKind kind, const platform::TokenStream& args,
                 const platform::TokenStream& item) noexcept;

// The expansion that reports `error`: an abort ends the macro with its
// message, a user error becomes the compile-error tokens.
Expansion expansion_of(platform::Error error);

// A fault of the core itself: an abort saying so.
Expansion internal_error(const platform::String& what);
