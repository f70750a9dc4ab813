#include "platform/physics/PhysicsAllocator.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace td {
namespace {

// Size classes 2^kMinShift .. 2^kMaxShift bytes, header included. Larger blocks (none in
// practice: Bullet's biggest arrays stay well below 64 MB) go straight to malloc and back.
constexpr int kMinShift = 5;
constexpr int kMaxShift = 26;
constexpr int kClassCount = kMaxShift - kMinShift + 1;
constexpr int kDirectClass = -1;
// Small blocks come from slabs: the objects of one kind (bodies, shapes) then lie side by
// side in creation order, as Bullet's loops over them like, instead of scattered between
// the game's own allocations.
constexpr size_t kSlabBytes = 64 * 1024;
constexpr size_t kLargestSlabBlock = 4096;
// The header keeps the payload 16-byte aligned, as malloc's own blocks are.
constexpr size_t kHeaderSize = 16;

struct BlockHeader {
  int sizeClass;
};

struct FreeBlock {
  FreeBlock* next;
};

FreeBlock* g_free[kClassCount] = {};
PhysicsAllocatorStats g_stats;
bool g_installed = false;

int ClassFor(size_t total) {
  int shift = kMinShift;
  while (shift <= kMaxShift && (size_t{1} << shift) < total) ++shift;
  return shift > kMaxShift ? kDirectClass : shift - kMinShift;
}

void* Allocate(size_t size) {
  ++g_stats.requests;
  const size_t total = size + kHeaderSize;
  const int sizeClass = ClassFor(total);
  char* block = nullptr;
  if (sizeClass != kDirectClass && g_free[sizeClass] != nullptr) {
    FreeBlock* head = g_free[sizeClass];
    g_free[sizeClass] = head->next;
    block = reinterpret_cast<char*>(head);
  } else if (sizeClass != kDirectClass && (size_t{1} << (sizeClass + kMinShift)) <= kLargestSlabBlock) {
    const size_t blockBytes = size_t{1} << (sizeClass + kMinShift);
    char* slab = static_cast<char*>(std::malloc(kSlabBytes));
    if (slab == nullptr) throw std::bad_alloc();
    ++g_stats.systemAllocations;
    g_stats.bytesFromSystem += kSlabBytes;
    // Hand out the first block; the rest go on the list in address order.
    for (size_t offset = kSlabBytes - blockBytes; offset >= blockBytes; offset -= blockBytes) {
      FreeBlock* spare = reinterpret_cast<FreeBlock*>(slab + offset);
      spare->next = g_free[sizeClass];
      g_free[sizeClass] = spare;
    }
    block = slab;
  } else {
    const size_t bytes = sizeClass == kDirectClass ? total : (size_t{1} << (sizeClass + kMinShift));
    block = static_cast<char*>(std::malloc(bytes));
    if (block == nullptr) throw std::bad_alloc();
    ++g_stats.systemAllocations;
    g_stats.bytesFromSystem += bytes;
  }
  reinterpret_cast<BlockHeader*>(block)->sizeClass = sizeClass;
  return block + kHeaderSize;
}

void Free(void* pointer) {
  if (pointer == nullptr) return;
  char* block = static_cast<char*>(pointer) - kHeaderSize;
  const int sizeClass = reinterpret_cast<BlockHeader*>(block)->sizeClass;
  if (sizeClass == kDirectClass) {
    std::free(block);
    return;
  }
  FreeBlock* freed = reinterpret_cast<FreeBlock*>(block);
  freed->next = g_free[sizeClass];
  g_free[sizeClass] = freed;
}

}  // namespace

void PhysicsAllocator::Install() {
  if (g_installed) return;
  g_installed = true;
  btAlignedAllocSetCustom(&Allocate, &Free);
}

bool PhysicsAllocator::installed() { return g_installed; }

PhysicsAllocatorStats PhysicsAllocator::stats() { return g_stats; }

}  // namespace td
