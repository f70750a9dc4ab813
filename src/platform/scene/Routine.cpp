#include "platform/scene/Routine.h"

#include <cstdlib>
#include <new>

#include "platform/system/Log.h"

namespace td {
namespace {

// Coroutine frames come from fixed blocks on a free list. The blocks are carved from
// slabs made the first time they are needed (at start-up or level load in practice);
// freed blocks go back to the list, so a level that starts routines reuses them.
constexpr std::size_t kBlockSize = 512;
constexpr std::size_t kBlocksPerSlab = 256;

struct FreeBlock {
  FreeBlock* next;
};

FreeBlock* g_free = nullptr;

void AddSlab() {
  auto* slab = static_cast<unsigned char*>(::operator new(kBlockSize* kBlocksPerSlab));
  for (std::size_t i = 0; i < kBlocksPerSlab; ++i) {
    auto* block = reinterpret_cast<FreeBlock*>(slab + i * kBlockSize);
    block->next = g_free;
    g_free = block;
  }
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  if (size > kBlockSize) return ::operator new(size);
  if (g_free == nullptr) AddSlab();
  FreeBlock* block = g_free;
  g_free = block->next;
  return block;
}

void Routine::promise_type::operator delete(void* pointer, std::size_t size) {
  if (size > kBlockSize) {
    ::operator delete(pointer);
    return;
  }
  auto* block = static_cast<FreeBlock*>(pointer);
  block->next = g_free;
  g_free = block;
}

void Routine::promise_type::unhandled_exception() {
  Log::Error("a routine threw an exception; stopping the game");
  std::abort();
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

Routine::Handle Routine::Release() {
  Handle handle = handle_;
  handle_ = nullptr;
  return handle;
}

}  // namespace td
