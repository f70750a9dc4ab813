/*
 * Reads UTC from std::chrono's system clock and the zone offset from the C library's local time
 * conversion.
 */
#include "platform/system/DeviceClock.h"

#include <chrono>
#include <ctime>

namespace td {
namespace {

class SystemClock : public DeviceClock {
 public:
  double UtcNow() const override {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  }
  int64_t LocalOffset(int64_t utcSeconds) const override {
    const std::time_t when = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
    // A time that cannot be converted is treated as UTC.
    if (localtime_r(&when, &local) == nullptr) return 0;
    return static_cast<int64_t>(local.tm_gmtoff);
  }
};

}  // namespace

const DeviceClock& DeviceClock::System() {
  // Built on first use; C++ makes that initialization thread-safe.
  static const SystemClock clock;
  return clock;
}

}  // namespace td
