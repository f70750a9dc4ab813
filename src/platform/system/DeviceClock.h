// DeviceClock: the device's own calendar clock (UTC now) and its local time zone. Only the
// network-time code reads it: game timing comes from the frame clock, and days are counted
// from network time alone. Tests hand in a clock of their own.
#pragma once

#include <cstdint>

namespace td {

class DeviceClock {
 public:
  virtual ~DeviceClock() = default;
  /// Seconds since 1970-01-01 00:00 UTC by the device's clock (it may be set wrong).
  virtual double UtcNow() const = 0;
  /// Seconds the local time zone is ahead of UTC at UTCSECONDS (negative west of Greenwich;
  /// daylight saving included).
  virtual int64_t LocalOffset(int64_t utcSeconds) const = 0;

  /// The system's clock and time zone (the TZ setting). Safe from any thread.
  static const DeviceClock& System();
};

}  // namespace td
