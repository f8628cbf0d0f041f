// The lexical facts of Rust that more than one part of the core needs:
// which characters are spaces, start or continue a word, or are
// punctuation; when punctuation is joint; which words are keywords; the
// message for delimiters nested too deep. Each is written once here; the
// lexer, the template reader, the printer, the parser and the wire decoder
// all ask these tables.
#pragma once

#include <array>
#include <cstdint>

#include "platform/str.h"

namespace platform {

// Every character a punctuation token can be, `'` (a lifetime's tick)
// included.
inline constexpr Str kPunctChars = "=<>!~+-*/%^&|@.,;:#$?'";

// The classes of a byte, as bits: a byte has at most one.
enum CharClass : uint8_t {
  kCharOther = 0,
  kCharSpace = 1,
  kCharWordStart = 2,  // ASCII letter or `_`; continues a word too
  kCharDigit = 4,      // continues a word
  kCharPunct = 8,      // one of kPunctChars
  kCharNonAscii = 16,  // any byte from 0x80: taken as part of a word
};

namespace lexical_detail {

constexpr std::array<uint8_t, 256> make_char_classes() {
  std::array<uint8_t, 256> classes{};
  for (char c : Str(" \t\n\r\f\v")) {
    classes[static_cast<unsigned char>(c)] = kCharSpace;
  }
  for (int c = 'a'; c <= 'z'; ++c) classes[c] = kCharWordStart;
  for (int c = 'A'; c <= 'Z'; ++c) classes[c] = kCharWordStart;
  classes['_'] = kCharWordStart;
  for (int c = '0'; c <= '9'; ++c) classes[c] = kCharDigit;
  for (char c : kPunctChars) classes[static_cast<unsigned char>(c)] = kCharPunct;
  for (int c = 0x80; c < 0x100; ++c) classes[c] = kCharNonAscii;
  return classes;
}

inline constexpr std::array<uint8_t, 256> kCharClasses = make_char_classes();

}  // namespace lexical_detail

// Looked up rather than compared: scanning text is most of the cost of
// reading it.
inline uint8_t char_class(char c) {
  return lexical_detail::kCharClasses[static_cast<unsigned char>(c)];
}
inline bool is_space_char(char c) { return char_class(c) == kCharSpace; }
inline bool is_digit_char(char c) { return char_class(c) == kCharDigit; }
inline bool is_punct_char(char c) { return char_class(c) == kCharPunct; }
// Any non-ASCII byte counts as part of an identifier: the core never needs
// to tell Unicode letters apart, and the compiler has already refused what
// is not XID by the time a macro sees the tokens.
inline bool is_ident_start_char(char c) {
  return (char_class(c) & (kCharWordStart | kCharNonAscii)) != 0;
}
inline bool is_ident_continue_char(char c) {
  return (char_class(c) & (kCharWordStart | kCharNonAscii | kCharDigit)) != 0;
}

// Whether a punctuation character followed at once by `next`, then
// `after`, is joint: another punctuation token follows, and it is no quote
// (which starts a lifetime or a character) and no start of a comment
// (`//`, `/*`).
inline bool punct_joins(char next, char after) {
  const bool comment_follows = next == '/' && (after == '/' || after == '*');
  return is_punct_char(next) && next != '\'' && !comment_follows;
}

// A keyword of any edition, strict or reserved, and the weak `union`.
// `operand` marks those that can stand where a value does (`self`, `true`):
// after the others, `-`, `&` and `*` are prefix operators (`return -1`,
// `for &T`, `mut *p`). A weak keyword is a keyword only in some places and
// an identifier everywhere else.
struct Keyword {
  Str word;
  bool operand;
  bool weak = false;
};

// The entry of `word`, or null when it is no keyword (the table is in
// lexer.cpp).
const Keyword* find_keyword(Str word);
// A word that cannot be an identifier: a keyword that is not weak.
bool is_keyword(Str word);

// The message for a group nested deeper than `kMaxNesting` (256), wherever
// such input is refused.
inline constexpr Str kNestingMessage =
    "nesting of delimiters is deeper than 256 levels";

}  // namespace platform
