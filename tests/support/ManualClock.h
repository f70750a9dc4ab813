// A device clock and time zone that a test sets, for the network-time code.
#pragma once

#include "platform/system/DeviceClock.h"

namespace td::test {

class ManualClock : public DeviceClock {
 public:
  double UtcNow() const override { return utc; }
  int64_t LocalOffset(int64_t) const override { return offset; }
  double utc = 1700000000.0;  ///< seconds since 1970 UTC (2023-11-14 22:13:20)
  int64_t offset = 0;         ///< seconds the local zone is ahead of UTC
};

}  // namespace td::test
