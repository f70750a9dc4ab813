/*
 * Replaces the global operator new and delete with versions over malloc and free that tally each
 * request. The throwing and nothrow forms share the same two helpers, which count first and then
 * allocate; the throwing ones turn a null result into std::bad_alloc. Two atomics hold the totals
 * of the whole process, and a thread-local counter holds the calling thread's share.
 */
#include "platform/system/CountingAllocator.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> g_count{0};
std::atomic<uint64_t> g_bytes{0};
// Touched by its own thread alone, so it needs no atomic.
thread_local uint64_t t_count = 0;

// Runs inside operator new, so it must not allocate: that would call back into itself. Relaxed
// order is enough because the counters guard no other data. Requests are counted before malloc
// answers, so failed ones are included.
void Note(std::size_t size) {
  g_count.fetch_add(1, std::memory_order_relaxed);
  g_bytes.fetch_add(size, std::memory_order_relaxed);
  ++t_count;
}

void* TryAllocate(std::size_t size) noexcept {
  Note(size);
  // malloc(0) may return null, which would look like a failure; operator new has to give a real
  // pointer for size 0.
  return std::malloc(size == 0 ? 1 : size);
}

void* TryAllocateAligned(std::size_t size, std::align_val_t align) noexcept {
  Note(size);
  const std::size_t alignment = static_cast<std::size_t>(align);
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
  // With alignment 16, a request of 20 bytes becomes 32; one of 0 stays 0 after rounding and takes
  // a full 16 instead.
  return std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
}

void* Allocate(std::size_t size) {
  if (void* p = TryAllocate(size)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  if (void* p = TryAllocateAligned(size, align)) return p;
  throw std::bad_alloc();
}

}  // namespace

namespace td::allocations {

uint64_t Count() { return g_count.load(std::memory_order_relaxed); }
uint64_t Bytes() { return g_bytes.load(std::memory_order_relaxed); }
uint64_t ThisThreadCount() { return t_count; }

}  // namespace td::allocations

// Every form is replaced, the nothrow ones too: memory from one allocator must never be given
// back to another (the standard library's temporary buffers use the nothrow form).
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return TryAllocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return TryAllocate(size); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return TryAllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return TryAllocateAligned(size, align);
}
// free takes memory from both malloc and aligned_alloc, so every form of delete can ignore its
// size and alignment arguments.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
