/*
 * Plays looping clips of keyframed colours and writes the blended result into the WeatherManager
 * on the same node. Play chooses a state and a time, Update advances that time, and both end in
 * Write, which samples the keys. Until a Play succeeds state_ is -1, and Update leaves the
 * manager's colours alone.
 */
#include "media/WeatherAnimator.h"

#include <cmath>

#include "media/WeatherManager.h"
#include "platform/scene/Node.h"
#include "platform/scene/Time.h"
#include "platform/system/Log.h"

namespace td {
namespace {

WeatherAnimator::Pose Mix(const WeatherAnimator::Pose& a, const WeatherAnimator::Pose& b, float f) {
  return {a.sky + (b.sky - a.sky) * f, a.equator + (b.equator - a.equator) * f, a.ground + (b.ground - a.ground) * f,
          a.sun + (b.sun - a.sun) * f};
}

}  // namespace

void WeatherAnimator::Awake() { target_ = node().GetComponent<WeatherManager>(); }

void WeatherAnimator::Play(std::string_view state, int layer, float normalizedTime) {
  if (layer != 0) Log::Warning("weather animator: layer %d does not exist; playing on the first", layer);
  for (size_t i = 0; i < states.size(); ++i) {
    if (states[i].name != state) continue;
    state_ = static_cast<int>(i);
    // Only the fraction counts: on an 8-second clip 2.25 starts at 2 seconds, while 1.0 wraps to
    // the start. Negative values count as 0.
    time_ = std::fmod(std::max(normalizedTime, 0.0f), 1.0f) * states[i].length;
    Write();
    return;
  }
  Log::Warning("weather animator: no state \"%.*s\"", static_cast<int>(state.size()), state.data());
}

const std::string& WeatherAnimator::currentState() const {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string kNone;
  return state_ >= 0 ? states[static_cast<size_t>(state_)].name : kNone;
}

float WeatherAnimator::normalizedTime() const {
  if (state_ < 0) return 0.0f;
  const float length = states[static_cast<size_t>(state_)].length;
  // A clip without length counts as finished, which also avoids dividing by zero.
  return length > 0.0f ? time_ / length : 1.0f;
}

WeatherAnimator::Pose WeatherAnimator::Sample() const {
  if (state_ < 0 || states[static_cast<size_t>(state_)].keys.empty()) return {};
  const std::vector<Key>& keys = states[static_cast<size_t>(state_)].keys;
  // Before the first key its pose holds, and after the last key that one's does. Nothing blends
  // across the loop's seam, so a clip loops smoothly only if its end and start poses match.
  if (time_ <= keys.front().time) return keys.front().pose;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (time_ <= keys[i].time) {
      const float span = keys[i].time - keys[i - 1].time;
      // With keys at 2 and 6 seconds, a time of 3 gives (3 - 2) / 4 = 0.25, a quarter of the way
      // to the later pose.
      return Mix(keys[i - 1].pose, keys[i].pose, span > 0.0f ? (time_ - keys[i - 1].time) / span : 1.0f);
    }
  }
  return keys.back().pose;
}

void WeatherAnimator::Update() {
  if (state_ < 0) return;
  const float length = states[static_cast<size_t>(state_)].length;
  time_ += Time::deltaTime();
  // The remainder carries over, so the loop keeps its pace: 8.2 seconds on an 8-second clip
  // becomes 0.2, and a frame longer than the clip still lands inside it.
  if (length > 0.0f && time_ >= length) time_ = std::fmod(time_, length);
  Write();
}

void WeatherAnimator::Write() {
  // Looks again when Awake found none, so a manager added to the node later is picked up.
  if (target_ == nullptr) target_ = node().GetComponent<WeatherManager>();
  if (target_ == nullptr) return;
  const Pose pose = Sample();
  target_->skyColor = pose.sky;
  target_->equatorColor = pose.equator;
  target_->groundColor = pose.ground;
  target_->sunColor = pose.sun;
}

}  // namespace td
