#include "platform/int128.h"

#include <cstdint>

namespace platform {

namespace {

// Digits are produced least significant first, into a buffer that holds
// the longest number (128 binary digits). Values that fit in 64 bits,
// which is nearly every one, divide in 64 bits: a 128-bit division is a
// library call.
String to_base(u128 value, unsigned base) {
  static constexpr char kDigits[] = "0123456789abcdef";
  char digits[128];
  char* first = digits + sizeof digits;
  while (value > UINT64_MAX) {
    *--first = kDigits[static_cast<unsigned>(value % base)];
    value /= base;
  }
  uint64_t low = static_cast<uint64_t>(value);
  do {
    *--first = kDigits[low % base];
    low /= base;
  } while (low != 0);
  return String(first, static_cast<size_t>(digits + sizeof digits - first));
}

}  // namespace

String to_decimal(u128 value) { return to_base(value, 10); }
String to_hex(u128 value) { return to_base(value, 16); }
String to_binary(u128 value) { return to_base(value, 2); }
String to_octal(u128 value) { return to_base(value, 8); }

}  // namespace platform
