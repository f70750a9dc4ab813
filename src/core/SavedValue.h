// SavedValue: a scalar of the game state that carries its own change flag. Reads and writes
// look like a plain value; every write that changes the value raises the flag, and only the
// game state (which saves and clears it) can see or lower it.
#pragma once

#include <limits>
#include <type_traits>

namespace td {

class GameData;

/// T is the value type; HOLDER what keeps it in memory (T itself, or a protected value).
template <class T, class Holder = T>
class SavedValue {
 public:
  SavedValue() = default;
  explicit SavedValue(T value) : value_(value) {}
  /// Copies the value through the setter, never the other value's flag.
  SavedValue(const SavedValue&) = delete;
  SavedValue& operator=(const SavedValue& other) { return *this = other.Get(); }

  /// The setter. A write that changes the value raises the flag; a write of the same value
  /// leaves the flag as it was, so an earlier unsaved change is never forgotten.
  SavedValue& operator=(T value) {
    const T old = value_;
    value_ = value;
    if (!(value == old)) changed_ = true;
    return *this;
  }
  operator T() const { return Get(); }  // NOLINT: reads like a plain value
  T Get() const { return static_cast<T>(value_); }

  // Integer arithmetic stops at the type's limits instead of overflowing: a count that wrapped
  // would turn a player's progress negative.
  template <class U = T, class = std::enable_if_t<!std::is_same_v<U, bool>>>
  SavedValue& operator+=(T delta) {
    return *this = Sum(Get(), delta);
  }
  template <class U = T, class = std::enable_if_t<!std::is_same_v<U, bool>>>
  SavedValue& operator-=(T delta) {
    if constexpr (std::is_integral_v<T>) {
      T result{};
      if (__builtin_sub_overflow(Get(), delta, &result)) {
        result = delta > 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
      }
      return *this = result;
    } else {
      return *this = static_cast<T>(Get() - delta);
    }
  }
  template <class U = T, class = std::enable_if_t<!std::is_same_v<U, bool>>>
  SavedValue& operator++() {
    return *this += T{1};
  }
  template <class U = T, class = std::enable_if_t<!std::is_same_v<U, bool>>>
  SavedValue& operator--() {
    return *this -= T{1};
  }

 private:
  friend class GameData;
  static T Sum(T a, T b) {
    if constexpr (std::is_integral_v<T>) {
      T result{};
      if (__builtin_add_overflow(a, b, &result)) {
        result = b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
      }
      return result;
    } else {
      return static_cast<T>(a + b);
    }
  }
  Holder value_{};
  bool changed_ = false;
};

}  // namespace td
