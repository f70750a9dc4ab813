// The free-list allocator behind Bullet's btAlignedAllocSetCustom: blocks of power-of-two
// size classes are kept when Bullet frees them and handed out again, so a warmed-up world
// steps without touching the system heap.
#pragma once

#include <cstdint>

namespace td {

struct PhysicsAllocatorStats {
  uint64_t requests = 0;           ///< allocations Bullet asked for
  uint64_t systemAllocations = 0;  ///< of those, the ones that had to reach malloc
  uint64_t bytesFromSystem = 0;    ///< bytes obtained from malloc so far (never returned)
};

class PhysicsAllocator {
 public:
  /// Installs the allocator into Bullet. Idempotent. It must run before Bullet allocates
  /// anything (a block from malloc must never reach the free lists), so every physics
  /// object calls it before it creates Bullet objects. Installed for the rest of the
  /// process. Bullet runs on the main thread only, so the lists take no lock.
  static void Install();
  static bool installed();
  static PhysicsAllocatorStats stats();
};

}  // namespace td
