// A growable array and a view of consecutive elements: `std::vector`'s
// and `std::span`'s interfaces as the core uses them, in a header that
// costs next to nothing to compile. `<vector>` brings the
// allocator machinery and half a dozen layers of helpers that every file
// instantiates again for each element type; this is one class over one
// buffer.
//
// The element type must have moves that do not throw (every type in the
// core has): growing moves the elements into the new buffer. A copy that
// throws (`std::bad_alloc`) leaves the array as it was.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

namespace platform {

// Throws a `std::exception` for `Vec::at`; out of line, so that this
// header needs no exception classes.
[[noreturn]] void vec_index_fault(size_t index, size_t size);

// Unchecked accesses (`[]`, `front`, `back`, `pop_back`, `first`) are
// checked too where the standard library's own assertions are on (the
// sanitized builds define `_GLIBCXX_ASSERTIONS`): a bad index there prints
// what it was and aborts, as the standard containers' checks do.
#ifdef _GLIBCXX_ASSERTIONS
inline constexpr bool kCheckBounds = true;
#else
inline constexpr bool kCheckBounds = false;
#endif
[[noreturn]] void vec_bounds_fault(size_t index, size_t size);
inline void check_bounds(size_t index, size_t size) {
  if constexpr (kCheckBounds) {
    if (index >= size) vec_bounds_fault(index, size);
  }
}

template <typename T>
class Vec {
 public:
  using value_type = T;
  using size_type = size_t;
  using reference = T&;
  using const_reference = const T&;
  using iterator = T*;
  using const_iterator = const T*;

  Vec() noexcept = default;
  // `count` copies of `value`.
  explicit Vec(size_t count, const T& value = T()) {
    reserve(count);
    for (; size_ < count; ++size_) new (data_ + size_) T(value);
  }
  Vec(std::initializer_list<T> items) { copy_from(items.begin(), items.size()); }
  // Copies of the elements from `first` up to `last`.
  template <typename Iterator>
    requires(!std::is_integral_v<Iterator>)
  Vec(Iterator first, Iterator last) {
    if constexpr (std::is_same_v<Iterator, T*> || std::is_same_v<Iterator, const T*>) {
      copy_from(first, static_cast<size_t>(last - first));
      return;
    } else if constexpr (requires { last - first; }) {
      reserve(static_cast<size_t>(last - first));
    }
    for (; first != last; ++first) emplace_back(*first);
  }
  Vec(const Vec& other) { copy_from(other.data_, other.size_); }
  Vec(Vec&& other) noexcept
      : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
    other.data_ = nullptr;
    other.size_ = 0;
    other.capacity_ = 0;
  }
  ~Vec() { release(); }

  Vec& operator=(const Vec& other) {
    if (this != &other) {
      Vec copy(other);
      swap(copy);
    }
    return *this;
  }
  Vec& operator=(Vec&& other) noexcept {
    if (this != &other) {
      release();
      data_ = other.data_;
      size_ = other.size_;
      capacity_ = other.capacity_;
      other.data_ = nullptr;
      other.size_ = 0;
      other.capacity_ = 0;
    }
    return *this;
  }
  void swap(Vec& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

  size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  size_t capacity() const noexcept { return capacity_; }
  T* data() noexcept { return data_; }
  const T* data() const noexcept { return data_; }
  T* begin() noexcept { return data_; }
  const T* begin() const noexcept { return data_; }
  T* end() noexcept { return data_ + size_; }
  const T* end() const noexcept { return data_ + size_; }
  // Only within the size.
  T& operator[](size_t index) noexcept {
    check_bounds(index, size_);
    return data_[index];
  }
  const T& operator[](size_t index) const noexcept {
    check_bounds(index, size_);
    return data_[index];
  }
  // Checked: an index past the end throws.
  T& at(size_t index) {
    if (index >= size_) vec_index_fault(index, size_);
    return data_[index];
  }
  const T& at(size_t index) const {
    if (index >= size_) vec_index_fault(index, size_);
    return data_[index];
  }
  T& front() noexcept { return (*this)[0]; }
  const T& front() const noexcept { return (*this)[0]; }
  T& back() noexcept { return (*this)[size_ - 1]; }
  const T& back() const noexcept { return (*this)[size_ - 1]; }

  void reserve(size_t wanted) {
    if (wanted > capacity_) move_to(allocate(wanted), wanted);
  }
  // Room for `count` more elements; repeated calls grow the buffer
  // geometrically rather than by `count` each time.
  void reserve_more(size_t count) {
    if (size_ + count > capacity_) {
      size_t doubled = 2 * capacity_;
      reserve(size_ + count > doubled ? size_ + count : doubled);
    }
  }
  void push_back(const T& value) { emplace_back(value); }
  void push_back(T&& value) { emplace_back(std::move(value)); }
  template <typename... Args>
  T& emplace_back(Args&&... args) {
    if (size_ == capacity_) return emplace_back_grown(std::forward<Args>(args)...);
    new (data_ + size_) T(std::forward<Args>(args)...);
    return data_[size_++];
  }
  void pop_back() noexcept {
    check_bounds(0, size_);
    data_[--size_].~T();
  }
  void clear() noexcept {
    destroy(data_, data_ + size_);
    size_ = 0;
  }
  // Default-made elements up to `size`, or the first `size` kept.
  void resize(size_t size) {
    if (size < size_) {
      destroy(data_ + size, data_ + size_);
      size_ = size;
      return;
    }
    reserve(size);
    while (size_ < size) {
      new (data_ + size_) T();
      ++size_;
    }
  }
  // Copies (or, from move iterators, moves) of the elements from `first`
  // up to `last`, at the end; the only place the core inserts.
  template <typename Iterator>
  void append(Iterator first, Iterator last) {
    reserve_more(static_cast<size_t>(last - first));
    for (; first != last; ++first) {
      new (data_ + size_) T(*first);
      ++size_;
    }
  }

  friend bool operator==(const Vec& a, const Vec& b) {
    if (a.size_ != b.size_) return false;
    for (size_t i = 0; i < a.size_; ++i) {
      if (!(a.data_[i] == b.data_[i])) return false;
    }
    return true;
  }

 private:
  // The new element is made before any element moves, so `args` may refer
  // into this array. Kept out of `emplace_back`, so that its common path
  // is small enough to be inlined.
  template <typename... Args>
  [[gnu::noinline]] T& emplace_back_grown(Args&&... args) {
    size_t capacity = capacity_ == 0 ? 4 : 2 * capacity_;
    T* grown = allocate(capacity);
    try {
      new (grown + size_) T(std::forward<Args>(args)...);
    } catch (...) {
      ::operator delete(grown);
      throw;
    }
    move_to(grown, capacity);
    return data_[size_++];
  }
  static T* allocate(size_t capacity) {
    return static_cast<T*>(::operator new(capacity * sizeof(T)));
  }
  static void destroy(T* first, T* last) noexcept {
    if constexpr (!std::is_trivially_destructible_v<T>) {
      for (; first != last; ++first) first->~T();
    }
  }
  // Moves the elements into `grown` (of `capacity`) and frees the old
  // buffer.
  void move_to(T* grown, size_t capacity) noexcept {
    static_assert(std::is_nothrow_move_constructible_v<T>);
    for (size_t i = 0; i < size_; ++i) {
      new (grown + i) T(std::move(data_[i]));
      data_[i].~T();
    }
    if (data_ != nullptr) ::operator delete(data_);
    data_ = grown;
    capacity_ = capacity;
  }
  void copy_from(const T* items, size_t count) {
    if (count == 0) return;
    data_ = allocate(count);
    capacity_ = count;
    if constexpr (std::is_trivially_copyable_v<T>) {
      std::memcpy(data_, items, count * sizeof(T));
      size_ = count;
      return;
    }
    try {
      for (; size_ < count; ++size_) new (data_ + size_) T(items[size_]);
    } catch (...) {
      release();
      throw;
    }
  }
  void release() noexcept {
    if (data_ == nullptr) return;
    destroy(data_, data_ + size_);
    ::operator delete(data_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
  }

  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Consecutive elements of an array, not owned: `std::span`'s interface as
// the core uses it.
template <typename T>
class Slice {
 public:
  using value_type = T;
  using size_type = size_t;
  using iterator = const T*;
  using const_iterator = const T*;

  Slice() noexcept = default;
  Slice(const T* data, size_t size) noexcept : data_(data), size_(size) {}
  Slice(const T* first, const T* last) noexcept
      : data_(first), size_(static_cast<size_t>(last - first)) {}
  Slice(const Vec<T>& items) noexcept : data_(items.data()), size_(items.size()) {}

  size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  const T* data() const noexcept { return data_; }
  const T* begin() const noexcept { return data_; }
  const T* end() const noexcept { return data_ + size_; }
  // Only within the size.
  const T& operator[](size_t index) const noexcept {
    check_bounds(index, size_);
    return data_[index];
  }
  const T& front() const noexcept { return (*this)[0]; }
  const T& back() const noexcept { return (*this)[size_ - 1]; }
  // The first `count` elements.
  Slice first(size_t count) const noexcept {
    if (count != 0) check_bounds(count - 1, size_);
    return Slice(data_, count);
  }

 private:
  const T* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace platform
