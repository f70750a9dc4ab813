/*
 * Hands game code the clock values of one current TimeState through static accessors. SetCurrent
 * stores a borrowed pointer, so the state must outlive its use, and the accessors assert until it
 * is set.
 */
#include "platform/scene/Time.h"

#include <algorithm>
#include <chrono>

#include "platform/system/Assert.h"

namespace td {
namespace {

TimeState* g_time = nullptr;
const auto g_processStart = std::chrono::steady_clock::now();

}  // namespace

TimeState& Time::State() {
  TD_ASSERT(g_time != nullptr);
  return *g_time;
}

void Time::SetCurrent(TimeState* state) { g_time = state; }

float Time::deltaTime() { return State().deltaTime; }
float Time::unscaledDeltaTime() { return State().unscaledDeltaTime; }
float Time::timeScale() { return State().timeScale; }
// A NaN also becomes 0, since std::max keeps its first argument when the comparison is false.
void Time::SetTimeScale(float scale) { State().timeScale = std::max(0.0f, scale); }
float Time::fixedDeltaTime() { return State().fixedDeltaTime; }
double Time::time() { return State().time; }
double Time::unscaledTime() { return State().unscaledTime; }
int64_t Time::frameCount() { return State().frameCount; }
float Time::effectDeltaTime() {
  const TimeState& state = State();
  // With 0.02 real seconds and a scale of 0.5 this gives 0.01; a scale of 0 freezes effects.
  return state.effectTimeScale < 0.0f ? state.deltaTime : state.unscaledDeltaTime * state.effectTimeScale;
}
void Time::SetEffectTimeScale(float scale) { State().effectTimeScale = scale; }

double Time::realtimeSinceStartup() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_processStart).count();
}

}  // namespace td
