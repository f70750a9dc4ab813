// Game time: scaled and unscaled frame time, the time scale, the fixed step and clocks.
// Game timing comes from the frame clock; the wall clock is for profiling only.
#pragma once

#include <cstdint>

namespace td {

/// The clock state a Scene owns and advances; Time reads the current scene's one.
struct TimeState {
  float deltaTime = 0.0f;          ///< scaled seconds of this frame (fixed step inside FixedUpdate)
  float unscaledDeltaTime = 0.0f;  ///< real seconds of this frame
  float timeScale = 1.0f;          ///< 0 pauses game time; 0.5 is half speed
  float fixedDeltaTime = 1.0f / 60.0f;
  float maximumDeltaTime = 1.0f / 3.0f;  ///< a longer frame counts as this long (no spiral of death)
  double time = 0.0;                     ///< scaled seconds since the scene started
  double unscaledTime = 0.0;
  double fixedTime = 0.0;  ///< scaled time of the last fixed step
  int64_t frameCount = 0;
  bool inFixedStep = false;
  /// Below 0 effects follow game time; else they run on real time at this speed, whatever the
  /// time scale (an instant replay pauses the game and plays its effects in slow motion).
  float effectTimeScale = -1.0f;
};

/// Static access to the live scene's clock, as game code expects it. Main thread only.
class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static float timeScale();
  static void SetTimeScale(float scale);  ///< negative values are taken as 0
  static float fixedDeltaTime();
  static double time();
  /// Real seconds since the scene started, unaffected by the time scale and never clamped:
  /// the scene's uptime clock. The network time measures on it, so tests step it with frames.
  static double unscaledTime();
  static int64_t frameCount();
  /// Seconds this frame for effects: the scaled frame time, unless effectTimeScale says otherwise.
  static float effectDeltaTime();
  static void SetEffectTimeScale(float scale);  ///< below 0: effects follow game time again
  /// Seconds since the process started, from the monotonic wall clock (profiling only: tests
  /// cannot step it).
  static double realtimeSinceStartup();

  static TimeState& State();
  static void SetCurrent(TimeState* state);
};

}  // namespace td
