// Protected values: integers, floats, booleans and 64-bit integers held XOR-masked with a
// per-process random key, with a check value and a masked copy. They read and write like
// plain values; an edit from outside is logged and the last good value kept.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

namespace td {

namespace protection {

/// The masks of this process, drawn once from the system's random source.
struct Keys {
  uint64_t mask;
  uint64_t check;
  uint64_t copy;
};
const Keys& ProcessKeys();

/// Logs that a protected value was found edited; WHAT says which part disagreed.
void ReportTampering(const char* what);

}  // namespace protection

/// T is int32_t, float, bool or int64_t. Copies carry the masked form (same process key).
/// Main thread only, as the game state it holds.
template <class T>
class Protected {
  static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, float> || std::is_same_v<T, bool> ||
                    std::is_same_v<T, int64_t>,
                "protected values hold int32_t, float, bool or int64_t");
  using Bits = std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>;
  static constexpr int kCopyRotation = 11;

 public:
  Protected(T value = T{}) { Store(ToBits(value)); }  // NOLINT: reads like a plain value
  Protected& operator=(T value) {
    Store(ToBits(value));
    return *this;
  }
  operator T() const { return Get(); }  // NOLINT

  T Get() const {
    const Bits bits = masked_ ^ Mask();
    if (check_ == Check(bits) && Uncopy(copy_) == bits) return FromBits(bits);
    return FromBits(Repair(bits));
  }

  template <class U = T, class = std::enable_if_t<!std::is_same_v<U, bool>>>
  Protected& operator+=(T delta) {
    return *this = static_cast<T>(Get() + delta);
  }
  template <class U = T, class = std::enable_if_t<!std::is_same_v<U, bool>>>
  Protected& operator-=(T delta) {
    return *this = static_cast<T>(Get() - delta);
  }
  template <class U = T, class = std::enable_if_t<!std::is_same_v<U, bool>>>
  Protected& operator++() {
    return *this = static_cast<T>(Get() + 1);
  }
  template <class U = T, class = std::enable_if_t<!std::is_same_v<U, bool>>>
  Protected& operator--() {
    return *this = static_cast<T>(Get() - 1);
  }

 private:
  static Bits Mask() { return static_cast<Bits>(protection::ProcessKeys().mask); }
  // A keyed multiply-xorshift: editing the masked word without the keys cannot produce a
  // matching check value.
  static Bits Check(Bits bits) {
    uint64_t x = (static_cast<uint64_t>(bits) ^ protection::ProcessKeys().check) * 0x9E3779B97F4A7C15ull;
    x ^= x >> 29;
    return static_cast<Bits>(x);
  }
  static Bits Copy(Bits bits) {
    return std::rotl(bits, kCopyRotation) ^ static_cast<Bits>(protection::ProcessKeys().copy);
  }
  static Bits Uncopy(Bits copy) {
    return std::rotr(static_cast<Bits>(copy ^ static_cast<Bits>(protection::ProcessKeys().copy)), kCopyRotation);
  }
  static Bits ToBits(T value) {
    if constexpr (std::is_same_v<T, bool>) {
      return value ? 1u : 0u;
    } else {
      return std::bit_cast<Bits>(value);
    }
  }
  static T FromBits(Bits bits) {
    if constexpr (std::is_same_v<T, bool>) {
      return bits != 0;
    } else {
      return std::bit_cast<T>(bits);
    }
  }
  void Store(Bits bits) const {
    masked_ = bits ^ Mask();
    check_ = Check(bits);
    copy_ = Copy(bits);
  }
  // Rare path: two of the three forms that still agree name the last good value; when none
  // agree, the copy (written with the last good write) wins.
  Bits Repair(Bits masked) const {
    const Bits copied = Uncopy(copy_);
    if (check_ == Check(copied)) {
      protection::ReportTampering("value");
    } else if (check_ == Check(masked)) {
      protection::ReportTampering("copy");
      Store(masked);
      return masked;
    } else if (copied == masked) {
      protection::ReportTampering("check value");
    } else {
      protection::ReportTampering("value and check value");
    }
    Store(copied);
    return copied;
  }

  // In this order (the tamper tests edit the words by offset). Mutable: a read of a const
  // value may repair an edited word.
  mutable Bits masked_ = 0;
  mutable Bits check_ = 0;
  mutable Bits copy_ = 0;
};

using ProtectedInt = Protected<int32_t>;
using ProtectedFloat = Protected<float>;
using ProtectedBool = Protected<bool>;
using ProtectedInt64 = Protected<int64_t>;

}  // namespace td
