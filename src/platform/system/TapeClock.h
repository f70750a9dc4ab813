// TapeClock: the device's clock as a recorded run saw it. Recording, it reads the system's
// clock and time zone and writes every reading to the run's tape; playing, it answers each
// reading with the recorded one, so a replay on another day counts the same days.
#pragma once

#include "platform/system/DeviceClock.h"

namespace td {

class RunTape;

class TapeClock : public DeviceClock {
 public:
  /// TAPE (recording or playing) must outlive the clock. Main thread only, unlike the system's.
  explicit TapeClock(RunTape& tape) : tape_(tape) {}

  double UtcNow() const override;
  int64_t LocalOffset(int64_t utcSeconds) const override;

 private:
  RunTape& tape_;
};

}  // namespace td
