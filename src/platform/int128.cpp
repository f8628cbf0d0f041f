#include "platform/int128.h"


namespace platform {

namespace {

// Digits are produced least significant first and reversed once, which
// keeps the loop free of 128-bit division by anything but the base.
std::string to_base(u128 value, unsigned base) {
  static constexpr char kDigits[] = "0123456789abcdef";
  if (value == 0) return "0";
  std::string out;
  while (value != 0) {
    out.push_back(kDigits[static_cast<unsigned>(value % base)]);
    value /= base;
  }
  for (size_t i = 0, j = out.size() - 1; i < j; ++i, --j) {
    char digit = out[i];
    out[i] = out[j];
    out[j] = digit;
  }
  return out;
}

}  // namespace

std::string to_decimal(u128 value) { return to_base(value, 10); }
std::string to_hex(u128 value) { return to_base(value, 16); }
std::string to_binary(u128 value) { return to_base(value, 2); }
std::string to_octal(u128 value) { return to_base(value, 8); }

}  // namespace platform
