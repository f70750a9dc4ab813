#include "platform/physics/bullet/ContactPairTable.h"

#include <bit>
#include <utility>

#include "platform/system/Assert.h"

namespace td::detail {

ContactPairTable::ContactPairTable(int capacity) : capacity_(capacity) {
  // Twice the capacity, rounded up to a power of two, keeps probe runs short.
  const size_t slotCount = std::bit_ceil(static_cast<size_t>(capacity) * 2 + 2);
  mask_ = slotCount - 1;
  slots_.assign(slotCount, kEmpty);
  pairs_.reserve(static_cast<size_t>(capacity));
}

size_t ContactPairTable::Slot(const Collider* a, const Collider* b) const {
  const uint64_t x = reinterpret_cast<uintptr_t>(a) >> 3;
  const uint64_t y = reinterpret_cast<uintptr_t>(b) >> 3;
  uint64_t h = x * 0x9E3779B97F4A7C15ull ^ (y + 0x632BE59BD9B4E019ull + (x << 6) + (x >> 2));
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return static_cast<size_t>(h) & mask_;
}

size_t ContactPairTable::FindSlot(const Collider* a, const Collider* b) const {
  size_t slot = Slot(a, b);
  while (slots_[slot] != kEmpty) {
    const ContactPair& pair = pairs_[static_cast<size_t>(slots_[slot])];
    if (pair.a == a && pair.b == b) return slot;
    slot = (slot + 1) & mask_;
  }
  return slot;
}

int ContactPairTable::Find(Collider* a, Collider* b) const {
  if (b < a) std::swap(a, b);
  return slots_[FindSlot(a, b)];
}

int ContactPairTable::Insert(Collider* a, Collider* b) {
  if (b < a) std::swap(a, b);
  const size_t slot = FindSlot(a, b);
  if (slots_[slot] != kEmpty) return slots_[slot];
  if (size() >= capacity_) return -1;
  slots_[slot] = static_cast<int32_t>(pairs_.size());
  ContactPair pair;
  pair.a = a;
  pair.b = b;
  pairs_.push_back(pair);
  return slots_[slot];
}

void ContactPairTable::RemoveAt(int index) {
  TD_ASSERT(index >= 0 && index < size());
  const ContactPair removed = pairs_[static_cast<size_t>(index)];
  size_t hole = FindSlot(removed.a, removed.b);
  TD_ASSERT(slots_[hole] == index);
  // Backward-shift deletion: pull later entries of the probe run into the hole.
  size_t next = (hole + 1) & mask_;
  while (slots_[next] != kEmpty) {
    const ContactPair& moved = pairs_[static_cast<size_t>(slots_[next])];
    const size_t home = Slot(moved.a, moved.b);
    // The entry may fill the hole if its home is not in the cyclic range (hole, next].
    const bool homeInRange = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
    if (!homeInRange) {
      slots_[hole] = slots_[next];
      hole = next;
    }
    next = (next + 1) & mask_;
  }
  slots_[hole] = kEmpty;

  // Keep the dense list compact: the last pair takes the removed one's index.
  const int last = size() - 1;
  if (index != last) {
    const ContactPair& tail = pairs_[static_cast<size_t>(last)];
    slots_[FindSlot(tail.a, tail.b)] = index;
    pairs_[static_cast<size_t>(index)] = tail;
  }
  pairs_.pop_back();
}

}  // namespace td::detail
