// Unsigned 128-bit integers (builder masks, bitenum counts and values) and
// their text forms.
#pragma once

#include <string>

namespace platform {

__extension__ typedef unsigned __int128 u128;

// Decimal, no separators.
std::string to_decimal(u128 value);
// Digits in base 16 (lower case), 2 or 8, without prefix or padding; zero
// is "0".
std::string to_hex(u128 value);
std::string to_binary(u128 value);
std::string to_octal(u128 value);

}  // namespace platform
