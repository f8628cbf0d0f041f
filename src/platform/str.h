// Text: a view of characters (`Str`) and an owned string (`String`),
// `std::string_view`'s and `std::string`'s interfaces as the core uses
// them, in a header that costs next to nothing to compile. `<string>` and
// `<string_view>` bring character traits, allocators, streams' hooks and
// the numeric conversions to every file, and every file instantiates
// their inline code again; these are two plain classes.
//
// Like `std::string`, a String of up to 15 characters holds them inside
// the object (identifiers and punctuation, which are most of what the core
// holds, never allocate), the characters are always followed by a NUL,
// and the object is 32 bytes: a token tree stays 64.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace platform {

// Characters that someone else owns: valid only while that text lives and
// is not changed.
class Str {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  constexpr Str() noexcept = default;
  constexpr Str(const char* text) noexcept : data_(text), size_(__builtin_strlen(text)) {}
  constexpr Str(const char* text, size_t size) noexcept : data_(text), size_(size) {}
  // A view of anything that holds its characters in one run: a String, or
  // in the tests a standard string or view.
  template <typename Text>
    requires requires(const Text& text) {
      static_cast<const char*>(text.data());
      static_cast<size_t>(text.size());
    }
  constexpr Str(const Text& text) noexcept : data_(text.data()), size_(text.size()) {}

  constexpr size_t size() const noexcept { return size_; }
  constexpr bool empty() const noexcept { return size_ == 0; }
  constexpr const char* data() const noexcept { return data_; }
  constexpr const char* begin() const noexcept { return data_; }
  constexpr const char* end() const noexcept { return data_ + size_; }
  // Only within the size.
  constexpr char operator[](size_t index) const noexcept { return data_[index]; }
  constexpr char front() const noexcept { return data_[0]; }
  constexpr char back() const noexcept { return data_[size_ - 1]; }

  // The characters from `at`, at most `count` of them; `at` at most the
  // size.
  constexpr Str substr(size_t at, size_t count = npos) const noexcept {
    const size_t rest = size_ - at;
    return Str(data_ + at, count < rest ? count : rest);
  }
  constexpr void remove_prefix(size_t count) noexcept {
    data_ += count;
    size_ -= count;
  }
  constexpr void remove_suffix(size_t count) noexcept { size_ -= count; }
  constexpr bool starts_with(char c) const noexcept { return size_ != 0 && data_[0] == c; }
  constexpr bool starts_with(Str prefix) const noexcept {
    return prefix.size_ <= size_ && substr(0, prefix.size_) == prefix;
  }
  constexpr bool ends_with(Str suffix) const noexcept {
    return suffix.size_ <= size_ && substr(size_ - suffix.size_) == suffix;
  }
  // The first position from `from` on where `c` (or `text`) occurs, or
  // npos.
  size_t find(char c, size_t from = 0) const noexcept {
    if (from >= size_) return npos;
    const void* found = std::memchr(data_ + from, c, size_ - from);
    return found == nullptr ? npos : static_cast<size_t>(static_cast<const char*>(found) - data_);
  }
  size_t find(Str text, size_t from = 0) const noexcept;

  friend constexpr bool operator==(Str a, Str b) noexcept {
    if (a.size_ != b.size_) return false;
    if (std::is_constant_evaluated()) {
      for (size_t i = 0; i < a.size_; ++i) {
        if (a.data_[i] != b.data_[i]) return false;
      }
      return true;
    }
    return a.size_ == 0 || std::memcmp(a.data_, b.data_, a.size_) == 0;
  }

  // To a standard string or view, for the tests.
  template <typename Text>
    requires requires { typename Text::traits_type; }
  explicit operator Text() const {
    return Text(data_, size_);
  }

 private:
  const char* data_ = nullptr;
  size_t size_ = 0;
};

class String {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);
  // Characters held without allocating.
  static constexpr size_t kInline = 15;

  String() noexcept : data_(local_) { local_[0] = '\0'; }
  String(const char* text) : String(text, std::strlen(text)) {}
  String(const char* text, size_t size) : String() { append(text, size); }
  // Explicit, as `std::string`'s is: a view does not silently become a
  // copy.
  explicit String(Str text) : String(text.data(), text.size()) {}
  String(size_t count, char c) : String() { append(count, c); }
  String(const String& other) : String(other.data_, other.size_) {}
  String(String&& other) noexcept : data_(local_), size_(other.size_) {
    if (other.is_local()) {
      std::memcpy(local_, other.local_, sizeof local_);
    } else {
      data_ = other.data_;
      capacity_ = other.capacity_;
      other.data_ = other.local_;
    }
    other.size_ = 0;
    other.local_[0] = '\0';
  }
  ~String() {
    if (!is_local()) ::operator delete(data_);
  }

  String& operator=(const String& other) { return assign(other.data_, other.size_); }
  String& operator=(String&& other) noexcept {
    if (this == &other) return *this;
    if (other.is_local()) {
      // Fits in any buffer this one has.
      std::memcpy(data_, other.local_, other.size_ + 1);
      size_ = other.size_;
    } else {
      if (!is_local()) ::operator delete(data_);
      data_ = other.data_;
      size_ = other.size_;
      capacity_ = other.capacity_;
      other.data_ = other.local_;
    }
    other.size_ = 0;
    other.local_[0] = '\0';
    return *this;
  }
  String& operator=(const char* text) { return assign(text, std::strlen(text)); }
  String& operator=(Str text) { return assign(text.data(), text.size()); }
  String& assign(const char* text, size_t size) {
    // `text` may lie within this string.
    if (size <= capacity()) {
      if (size != 0) std::memmove(data_, text, size);
      set_size(size);
      return *this;
    }
    String copy(text, size);
    return *this = std::move(copy);
  }
  String& assign(Str text) { return assign(text.data(), text.size()); }

  size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  size_t capacity() const noexcept { return is_local() ? kInline : capacity_; }
  char* data() noexcept { return data_; }
  const char* data() const noexcept { return data_; }
  const char* c_str() const noexcept { return data_; }
  char* begin() noexcept { return data_; }
  const char* begin() const noexcept { return data_; }
  char* end() noexcept { return data_ + size_; }
  const char* end() const noexcept { return data_ + size_; }
  // Only within the size.
  char& operator[](size_t index) noexcept { return data_[index]; }
  const char& operator[](size_t index) const noexcept { return data_[index]; }
  char& front() noexcept { return data_[0]; }
  const char& front() const noexcept { return data_[0]; }
  char& back() noexcept { return data_[size_ - 1]; }
  const char& back() const noexcept { return data_[size_ - 1]; }

  Str view() const noexcept { return {data_, size_}; }
  // To a standard string or view, for the tests: a copy, or a view of
  // this text.
  template <typename Text>
    requires requires { typename Text::traits_type; }
  operator Text() const {
    return Text(data_, size_);
  }

  void reserve(size_t wanted) {
    if (wanted > capacity()) reallocate(wanted);
  }
  void clear() noexcept { set_size(0); }
  void pop_back() noexcept { set_size(size_ - 1); }
  // The first `size` characters, or `c` appended up to `size`.
  void resize(size_t size, char c = '\0') {
    if (size <= size_) {
      set_size(size);
    } else {
      append(size - size_, c);
    }
  }

  // `text` may lie within this string.
  String& append(const char* text, size_t size) {
    if (size > capacity() - size_) return append_grown(text, size);
    if (size != 0) std::memcpy(data_ + size_, text, size);
    set_size(size_ + size);
    return *this;
  }
  String& append(Str text) { return append(text.data(), text.size()); }
  String& append(size_t count, char c) {
    reserve_more(count);
    if (count != 0) std::memset(data_ + size_, c, count);
    set_size(size_ + count);
    return *this;
  }
  void push_back(char c) {
    if (size_ == capacity()) {
      append_grown(&c, 1);
      return;
    }
    data_[size_] = c;
    set_size(size_ + 1);
  }
  String& operator+=(const String& text) { return append(text.data_, text.size_); }
  String& operator+=(Str text) { return append(text.data(), text.size()); }
  String& operator+=(const char* text) { return append(text, std::strlen(text)); }
  String& operator+=(char c) {
    push_back(c);
    return *this;
  }

  size_t find(char c, size_t from = 0) const noexcept { return view().find(c, from); }
  size_t find(Str text, size_t from = 0) const noexcept {
    return view().find(text, from);
  }
  bool starts_with(char c) const noexcept { return size_ != 0 && data_[0] == c; }
  bool starts_with(Str prefix) const noexcept { return view().starts_with(prefix); }
  bool ends_with(Str suffix) const noexcept { return view().ends_with(suffix); }
  // The characters from `at`, at most `count` of them; `at` at most the
  // size.
  String substr(size_t at, size_t count = npos) const {
    return String(view().substr(at, count));
  }

  friend bool operator==(const String& a, const String& b) noexcept {
    return equal(a.data_, a.size_, b.data_, b.size_);
  }
  friend bool operator==(const String& a, Str b) noexcept {
    return equal(a.data_, a.size_, b.data(), b.size());
  }
  friend bool operator==(const String& a, const char* b) noexcept {
    return equal(a.data_, a.size_, b, std::strlen(b));
  }
  // With a standard string or view, in the tests: without this, the
  // standard view's own comparison, reached through the conversion above,
  // would be as good a match as the one through Str.
  template <typename Text>
    requires requires { typename Text::traits_type; }
  friend bool operator==(const String& a, const Text& b) noexcept {
    return equal(a.data_, a.size_, b.data(), b.size());
  }

  // Joins: the rvalue forms append to the left text's buffer.
  friend String operator+(const String& a, const String& b) {
    return joined(a.data_, a.size_, b.data_, b.size_);
  }
  friend String operator+(const String& a, Str b) {
    return joined(a.data_, a.size_, b.data(), b.size());
  }
  friend String operator+(const String& a, const char* b) {
    return joined(a.data_, a.size_, b, std::strlen(b));
  }
  friend String operator+(const String& a, char b) { return joined(a.data_, a.size_, &b, 1); }
  friend String operator+(Str a, const String& b) {
    return joined(a.data(), a.size(), b.data_, b.size_);
  }
  friend String operator+(const char* a, const String& b) {
    return joined(a, std::strlen(a), b.data_, b.size_);
  }
  friend String operator+(char a, const String& b) { return joined(&a, 1, b.data_, b.size_); }
  friend String operator+(String&& a, const String& b) {
    return std::move(a.append(b.data_, b.size_));
  }
  friend String operator+(String&& a, Str b) {
    return std::move(a.append(b.data(), b.size()));
  }
  friend String operator+(String&& a, const char* b) {
    return std::move(a.append(b, std::strlen(b)));
  }
  friend String operator+(String&& a, char b) {
    a.push_back(b);
    return std::move(a);
  }

 private:
  bool is_local() const noexcept { return data_ == local_; }
  void set_size(size_t size) noexcept {
    size_ = size;
    data_[size] = '\0';
  }
  void reserve_more(size_t count) {
    if (count > capacity() - size_) reallocate(grown_capacity(count));
  }
  static bool equal(const char* a, size_t a_size, const char* b, size_t b_size) noexcept {
    return a_size == b_size && (a_size == 0 || std::memcmp(a, b, a_size) == 0);
  }
  // The rest is compiled once, in str.cpp.
  //
  // The capacity that makes room for `count` more characters: at least
  // double the current one, so that appending one at a time stays linear.
  size_t grown_capacity(size_t count) const noexcept;
  // Moves the text into a buffer of `capacity` (at least the size).
  void reallocate(size_t capacity);
  // `append` past the capacity: the old buffer is freed only after the
  // text (which may lie within it) is copied.
  String& append_grown(const char* text, size_t size);
  static String joined(const char* a, size_t a_size, const char* b, size_t b_size);

  char* data_;
  size_t size_ = 0;
  union {
    size_t capacity_;  // while on the heap, not counting the NUL
    char local_[kInline + 1];
  };
};

}  // namespace platform
