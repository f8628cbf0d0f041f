#include "platform/int128.h"

#include <cstdint>

namespace platform {

namespace {

constexpr char kDigits[] = "0123456789abcdef";

// Writes the digits of `value` in `base`, least significant first, so
// that they end at `end`; returns where they begin.
char* digits_ending_at(uint64_t value, unsigned base, char* end) {
  do {
    *--end = kDigits[value % base];
    value /= base;
  } while (value != 0);
  return end;
}

// Digits are produced into a buffer that holds the longest number (128
// binary digits). Values that fit in 64 bits, which is nearly every one,
// divide in 64 bits: a 128-bit division is a library call.
String to_base(u128 value, unsigned base) {
  char digits[128];
  char* first = digits + sizeof digits;
  while (value > UINT64_MAX) {
    *--first = kDigits[static_cast<unsigned>(value % base)];
    value /= base;
  }
  first = digits_ending_at(static_cast<uint64_t>(value), base, first);
  return String(first, static_cast<size_t>(digits + sizeof digits - first));
}

}  // namespace

size_t decimal_digits(uint64_t value) {
  size_t digits = 1;
  for (; value >= 10; value /= 10) ++digits;
  return digits;
}

char* write_decimal(uint64_t value, char* to) {
  char* const end = to + decimal_digits(value);
  digits_ending_at(value, 10, end);
  return end;
}

String to_decimal(u128 value) { return to_base(value, 10); }
String to_hex(u128 value) { return to_base(value, 16); }
String to_binary(u128 value) { return to_base(value, 2); }
String to_octal(u128 value) { return to_base(value, 8); }

}  // namespace platform
