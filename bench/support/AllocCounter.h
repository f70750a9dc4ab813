// Counts heap allocations through a replacement global operator new (linked into each
// benchmark), so a benchmark can report allocations per frame or step.
#pragma once

#include <cstdint>

namespace td::bench {

/// Allocations made through operator new since the process started.
uint64_t AllocationCount();
/// Bytes requested through operator new since the process started.
uint64_t AllocatedBytes();

}  // namespace td::bench
