// Unsigned integers of up to 128 bits (builder masks, bitenum counts and
// values) and their text forms: the core's one number formatter, for every
// unsigned count, offset and width it writes into a message or a literal.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/str.h"

namespace platform {

__extension__ typedef unsigned __int128 u128;

// Decimal, no separators.
String to_decimal(u128 value);
// Digits in base 16 (lower case), 2 or 8, without prefix or padding; zero
// is "0".
String to_hex(u128 value);
String to_binary(u128 value);
String to_octal(u128 value);

// For a writer that sizes its text first: the number of decimal digits of
// `value`, and those digits written at `to`, returning the end of them.
size_t decimal_digits(uint64_t value);
char* write_decimal(uint64_t value, char* to);

}  // namespace platform
