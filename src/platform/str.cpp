/*
 * Substring search by comparing at each position in turn, and the heap growth a String falls back
 * on when its buffer is too small.
 */
#include "platform/str.h"

#include <new>

namespace platform {

size_t Str::find(Str text, size_t from) const noexcept {
  if (text.size_ > size_) return npos;
  // The check above keeps this subtraction from wrapping; an empty `text` matches at `from`
  // itself, up to and including the end.
  for (size_t at = from; at <= size_ - text.size_; ++at) {
    if (substr(at, text.size_) == text) return at;
  }
  return npos;
}

size_t String::grown_capacity(size_t count) const noexcept {
  const size_t wanted = size_ + count;
  const size_t doubled = 2 * capacity();
  // A full inline string (15) gaining one character gets 30, not 16; gaining 40, it gets exactly
  // 55.
  return wanted > doubled ? wanted : doubled;
}

void String::reallocate(size_t capacity) {
  char* grown = static_cast<char*>(::operator new(capacity + 1));
  std::memcpy(grown, data_, size_ + 1);
  if (!is_local()) ::operator delete(data_);
  data_ = grown;
  // Shares its bytes with `local_`, so it is set only after the inline text has been copied out.
  capacity_ = capacity;
}

String& String::append_grown(const char* text, size_t size) {
  const size_t capacity = grown_capacity(size);
  char* grown = static_cast<char*>(::operator new(capacity + 1));
  std::memcpy(grown, data_, size_);
  std::memcpy(grown + size_, text, size);
  if (!is_local()) ::operator delete(data_);
  data_ = grown;
  capacity_ = capacity;
  // Writes the NUL too, which neither copy above brought along.
  set_size(size_ + size);
  return *this;
}

String String::joined(const char* a, size_t a_size, const char* b, size_t b_size) {
  String out;
  out.reserve(a_size + b_size);
  out.append(a, a_size);
  out.append(b, b_size);
  return out;
}

}  // namespace platform
