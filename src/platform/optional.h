// An optional value: `std::optional`'s interface as the core uses it, in a
// header that costs next to nothing to compile. `<optional>` instantiates
// half a dozen layers of base classes for every value type, in every file
// that holds one, and the core holds dozens of kinds; this is one class
// with the value in a union.
#pragma once

#include <new>
#include <type_traits>
#include <utility>

namespace platform {

// The empty value: `Optional<T> x = none;`.
struct NoneType {
  explicit constexpr NoneType(int) {}
};
inline constexpr NoneType none{0};

template <typename T>
class Optional {
  // Whether `U` is a value for the Optional rather than another Optional
  // or `none`, which have constructors of their own.
  template <typename U>
  static constexpr bool is_value =
      !std::is_same_v<std::remove_cvref_t<U>, Optional> &&
      !std::is_same_v<std::remove_cvref_t<U>, NoneType>;

 // A value of a trivial type is copied as bytes and its room is zeroed
  // while empty, so that a copy of an empty Optional reads nothing unset.
  static constexpr bool trivial =
      std::is_trivially_copyable_v<T> &&
      std::is_trivially_default_constructible_v<T>;

 public:
  Optional() noexcept {
    if constexpr (trivial) new (&value_) T();
  }
  Optional(NoneType) noexcept : Optional() {}
  template <typename U = T>
    requires is_value<U>
  Optional(U&& value) : has_value_(true) {
    new (&value_) T(std::forward<U>(value));
  }
  Optional(const Optional&)
    requires trivial
  = default;
  Optional(const Optional& other)
    requires(!trivial)
      : has_value_(other.has_value_) {
    if (has_value_) new (&value_) T(other.value_);
  }
  Optional(Optional&&)
    requires trivial
  = default;
  Optional(Optional&& other) noexcept
    requires(!trivial)
      : has_value_(other.has_value_) {
    if (has_value_) new (&value_) T(std::move(other.value_));
  }
  ~Optional()
    requires trivial
  = default;
  ~Optional()
    requires(!trivial)
  {
    reset();
  }

  Optional& operator=(const Optional&)
    requires trivial
  = default;
  Optional& operator=(const Optional& other)
    requires(!trivial)
  {
    if (this != &other) {
      reset();
      if (other.has_value_) emplace(other.value_);
    }
    return *this;
  }
  Optional& operator=(Optional&&)
    requires trivial
  = default;
  Optional& operator=(Optional&& other) noexcept
    requires(!trivial)
  {
    if (this != &other) {
      reset();
      if (other.has_value_) emplace(std::move(other.value_));
    }
    return *this;
  }
  Optional& operator=(NoneType) noexcept {
    reset();
    return *this;
  }
  template <typename U = T>
    requires is_value<U>
  Optional& operator=(U&& value) {
    reset();
    emplace(std::forward<U>(value));
    return *this;
  }

  template <typename... Args>
  T& emplace(Args&&... args) {
    reset();
    new (&value_) T(std::forward<Args>(args)...);
    has_value_ = true;
    return value_;
  }
  void reset() noexcept {
    if (has_value_) {
      value_.~T();
      has_value_ = false;
    }
  }

  bool has_value() const noexcept { return has_value_; }
  explicit operator bool() const noexcept { return has_value_; }

  // Only on an Optional that holds a value.
  T& operator*() & { return value_; }
  const T& operator*() const& { return value_; }
  T&& operator*() && { return std::move(value_); }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }
  T& value() & { return value_; }
  const T& value() const& { return value_; }
  T&& value() && { return std::move(value_); }

  template <typename U>
  T value_or(U&& fallback) const& {
    return has_value_ ? value_ : T(std::forward<U>(fallback));
  }

  friend bool operator==(const Optional& a, const Optional& b) {
    return a.has_value_ == b.has_value_ && (!a.has_value_ || a.value_ == b.value_);
  }
  friend bool operator==(const Optional& a, NoneType) { return !a.has_value_; }
  template <typename U>
    requires is_value<U>
  friend bool operator==(const Optional& a, const U& b) {
    return a.has_value_ && a.value_ == b;
  }

 private:
  union {
    T value_;
  };
  bool has_value_ = false;
};

}  // namespace platform
