// The counting global allocator: a replacement operator new and delete over malloc and free
// that count every allocation, for the game's run report and the benchmarks. Linked into
// those programs only (target td_counting_allocator), never into a library.
#pragma once

#include <cstdint>

namespace td::allocations {

/// Allocations made through operator new by every thread since the process started.
uint64_t Count();
/// Bytes requested through operator new by every thread since the process started.
uint64_t Bytes();
/// Allocations made by the calling thread: a frame's own, whatever a loader thread does
/// beside it.
uint64_t ThisThreadCount();

}  // namespace td::allocations
