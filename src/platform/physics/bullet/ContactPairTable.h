// A fixed-capacity table of touching collider pairs, keyed by the two colliders, with a
// dense list for the per-step sweep. Open addressing with backward-shift deletion: no
// allocation after construction. Implementation detail of the physics world.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace td {

class Collider;

namespace detail {

struct ContactPair {
  Collider* a = nullptr;  ///< the lower address of the two
  Collider* b = nullptr;
  int manifolds = 0;  ///< Bullet manifolds with points between the two (compounds may have several)
  bool trigger = false;
};

class ContactPairTable {
 public:
  explicit ContactPairTable(int capacity);

  /// The pair's index in the dense list; -1 when absent.
  int Find(Collider* a, Collider* b) const;
  /// Adds the pair (A, B in any order) and returns its index; -1 when the table is full.
  int Insert(Collider* a, Collider* b);
  /// Removes the pair at dense INDEX; the last pair moves into its place.
  void RemoveAt(int index);

  int size() const { return static_cast<int>(pairs_.size()); }
  int capacity() const { return capacity_; }
  ContactPair& at(int index) { return pairs_[static_cast<size_t>(index)]; }

 private:
  static constexpr int32_t kEmpty = -1;
  size_t Slot(const Collider* a, const Collider* b) const;
  size_t FindSlot(const Collider* a, const Collider* b) const;  ///< slot holding the pair, or an empty one

  int capacity_;
  size_t mask_;
  std::vector<int32_t> slots_;  ///< dense index, or kEmpty
  std::vector<ContactPair> pairs_;
};

}  // namespace detail
}  // namespace td
