// An optional value: `std::optional`'s interface as the core uses it, in a
// header that costs next to nothing to compile. `<optional>` instantiates
// half a dozen layers of base classes for every value type, in every file
// that holds one, and the core holds dozens of kinds; this is one class
// and one storage struct.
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

// Where an Optional keeps its value. A value of a trivial type is always
// there (zeroed while empty), so copies are plain copies of bytes that
// read nothing unset; any other value lives in a union and is made and
// destroyed by hand.
template <typename T, bool trivial = std::is_trivially_copyable_v<T> &&
                                     std::is_trivially_default_constructible_v<T>>
struct OptionalStorage {
  T value{};
  bool has_value = false;

  template <typename... Args>
  void make(Args&&... args) {
    new (&value) T(std::forward<Args>(args)...);
    has_value = true;
  }
  void reset() noexcept { has_value = false; }
};

template <typename T>
struct OptionalStorage<T, false> {
  union {
    T value;
  };
  bool has_value = false;

  OptionalStorage() noexcept {}
  OptionalStorage(const OptionalStorage& other) {
    if (other.has_value) make(other.value);
  }
  OptionalStorage(OptionalStorage&& other) noexcept {
    if (other.has_value) make(std::move(other.value));
  }
  OptionalStorage& operator=(const OptionalStorage& other) {
    if (this != &other) {
      reset();
      if (other.has_value) make(other.value);
    }
    return *this;
  }
  OptionalStorage& operator=(OptionalStorage&& other) noexcept {
    if (this != &other) {
      reset();
      if (other.has_value) make(std::move(other.value));
    }
    return *this;
  }
  ~OptionalStorage() { reset(); }

  template <typename... Args>
  void make(Args&&... args) {
    new (&value) T(std::forward<Args>(args)...);
    has_value = true;
  }
  void reset() noexcept {
    if (has_value) {
      value.~T();
      has_value = false;
    }
  }
};

template <typename T>
class Optional {
  // Whether `U` is a value for the Optional rather than another Optional
  // or `none`, which have constructors of their own.
  template <typename U>
  static constexpr bool is_value =
      !std::is_same_v<std::remove_cvref_t<U>, Optional> &&
      !std::is_same_v<std::remove_cvref_t<U>, NoneType>;

 public:
  Optional() noexcept = default;
  Optional(NoneType) noexcept {}
  template <typename U = T>
    requires is_value<U>
  Optional(U&& value) {
    storage_.make(std::forward<U>(value));
  }

  Optional& operator=(NoneType) noexcept {
    reset();
    return *this;
  }
  template <typename U = T>
    requires is_value<U>
  Optional& operator=(U&& value) {
    storage_.reset();
    storage_.make(std::forward<U>(value));
    return *this;
  }

  template <typename... Args>
  T& emplace(Args&&... args) {
    storage_.reset();
    storage_.make(std::forward<Args>(args)...);
    return storage_.value;
  }
  void reset() noexcept { storage_.reset(); }

  bool has_value() const noexcept { return storage_.has_value; }
  explicit operator bool() const noexcept { return storage_.has_value; }

  // Only on an Optional that holds a value.
  T& operator*() & { return storage_.value; }
  const T& operator*() const& { return storage_.value; }
  T&& operator*() && { return std::move(storage_.value); }
  T* operator->() { return &storage_.value; }
  const T* operator->() const { return &storage_.value; }
  T& value() & { return storage_.value; }
  const T& value() const& { return storage_.value; }
  T&& value() && { return std::move(storage_.value); }

  template <typename U>
  T value_or(U&& fallback) const& {
    return storage_.has_value ? storage_.value : T(std::forward<U>(fallback));
  }

  friend bool operator==(const Optional& a, const Optional& b) {
    return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
  }
  friend bool operator==(const Optional& a, NoneType) { return !a.has_value(); }
  template <typename U>
    requires is_value<U>
  friend bool operator==(const Optional& a, const U& b) {
    return a.has_value() && *a == b;
  }

 private:
  OptionalStorage<T> storage_;
};

}  // namespace platform
