/*
 * Answers clock and time zone reads from the tape when playing; when recording, it asks the system
 * clock and writes the result to the tape before returning it. Readings are matched by order
 * alone.
 */
#include "platform/system/TapeClock.h"

#include "platform/system/Log.h"
#include "platform/system/RunTape.h"

namespace td {

double TapeClock::UtcNow() const {
  if (tape_.playing()) {
    if (std::optional<double> recorded = tape_.NextClock()) return *recorded;
    // Past the record the replay has left the recorded run; the system's clock keeps it going.
    Log::Warning("replay: the game read the clock more often than the recorded run did");
    return DeviceClock::System().UtcNow();
  }
  const double now = DeviceClock::System().UtcNow();
  tape_.RecordClock(now);
  return now;
}

int64_t TapeClock::LocalOffset(int64_t utcSeconds) const {
  if (tape_.playing()) {
    // The recorded offset is returned whatever utcSeconds is; when playing, the argument matters
    // only to the fallback below.
    if (std::optional<int64_t> recorded = tape_.NextZone()) return *recorded;
    Log::Warning("replay: the game read the time zone more often than the recorded run did");
    return DeviceClock::System().LocalOffset(utcSeconds);
  }
  const int64_t offset = DeviceClock::System().LocalOffset(utcSeconds);
  tape_.RecordZone(offset);
  return offset;
}

}  // namespace td
