/*
 * Plays short keyed clips on a node by working out one pose per step and writing it as the node's
 * local position, rotation and scale. AddState fills the table and links the clips; SetTrigger,
 * Play and the end of a clip all go through Enter, which sets the state, its clock and the fade.
 * Step moves clock and fade on, then Apply blends Sample's result with the stored starting pose.
 * Until a state is added, Step and Apply do nothing.
 */
#include "control/PoseAnimator.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/gtc/constants.hpp>

#include "platform/scene/Node.h"
#include "platform/scene/Time.h"
#include "platform/system/Log.h"

namespace td {
namespace {

// Eases a fraction so that motion starts and stops gently: 0.25 gives 0.15625, 0.5 stays 0.5. The
// clamp lets callers pass values outside 0..1.
float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

}  // namespace

void PoseAnimator::AddState(State state) {
  state.keyCount = std::clamp(state.keyCount, 1, kMaxKeys);
  states_.push_back(std::move(state));
  // Next-state links are resolved again with every addition: a state may name one added later.
  nextIndex_.assign(states_.size(), -1);
  for (size_t i = 0; i < states_.size(); ++i) {
    if (!states_[i].next.empty()) nextIndex_[i] = Find(states_[i].next);
  }
  if (state_ < 0) {
    state_ = 0;
    time_ = 0.0f;
    fade_ = 1.0f;
  }
}

int PoseAnimator::Find(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i) {
    if (states_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

float PoseAnimator::Length(int state) const {
  const State& s = states_[static_cast<size_t>(state)];
  return s.keys[static_cast<size_t>(s.keyCount - 1)].time;
}

PoseAnimator::Pose PoseAnimator::Sample(int state, float time) const {
  const State& s = states_[static_cast<size_t>(state)];
  // Finds the last key already reached. With keys at 0, 0.2 and 0.5 s, a time of 0.35 gives key 1
  // and a fraction of 0.15 / 0.3 = 0.5. Past the last key a and b are the same key, so the span is
  // 0 and the pose holds there.
  int k = 0;
  while (k + 1 < s.keyCount && s.keys[static_cast<size_t>(k + 1)].time <= time) ++k;
  const Key& a = s.keys[static_cast<size_t>(k)];
  const Key& b = s.keys[static_cast<size_t>(std::min(k + 1, s.keyCount - 1))];
  const float span = b.time - a.time;
  const float t = span > 0.0f ? Smooth((time - a.time) / span) : 0.0f;
  Pose pose;
  pose.position = glm::mix(a.position, b.position, t);
  pose.rotation = glm::slerp(glm::quat(glm::radians(a.eulerDegrees)), glm::quat(glm::radians(b.eulerDegrees)), t);
  pose.scale = glm::mix(a.scale, b.scale, t);
  // Time keeps running after the last key, so the sway goes on while the pose holds. The x part
  // has half the rate and half the size of the y part, so the whole figure repeats after two
  // periods.
  if (s.swayAmplitude > 0.0f && s.swayPeriod > 0.0f) {
    const float phase = glm::two_pi<float>() * time / s.swayPeriod;
    pose.position += glm::vec3(0.5f * std::sin(0.5f * phase), std::sin(phase), 0.0f) * s.swayAmplitude;
  }
  return pose;
}

void PoseAnimator::Enter(int state, float time, bool fade) {
  if (fade && state_ >= 0) {
    // Fade from what is on screen now, which may itself be the middle of a fade.
    const Pose target = Sample(state_, time_);
    // With no fade running the weight is 1, and from_ becomes the current pose outright.
    const float w = Smooth(fade_);
    from_.position = glm::mix(from_.position, target.position, w);
    from_.rotation = glm::slerp(from_.rotation, target.rotation, w);
    from_.scale = glm::mix(from_.scale, target.scale, w);
    fade_ = 0.0f;
  } else {
    fade_ = 1.0f;
  }
  state_ = state;
  time_ = time;
}

void PoseAnimator::SetTrigger(std::string_view name) {
  const int state = Find(name);
  if (state < 0) return;
  Enter(state, 0.0f, fadeSeconds > 0.0f);
  Apply();
}

void PoseAnimator::Play(std::string_view name, int layer, float normalizedTime) {
  const int state = Find(name);
  if (state < 0 || layer > 0) {
    Log::Warning("PoseAnimator '%s': no state '%.*s' on layer %d", node().name().c_str(), static_cast<int>(name.size()),
                 name.data(), layer);
    return;
  }
  Enter(state, std::clamp(normalizedTime, 0.0f, 1.0f) * Length(state), false);
  Apply();
}

bool PoseAnimator::IsInTransition(int layer) const { return layer == 0 && fade_ < 1.0f; }

std::string_view PoseAnimator::currentState() const {
  return state_ >= 0 ? std::string_view(states_[static_cast<size_t>(state_)].name) : std::string_view();
}

void PoseAnimator::Start() { Apply(); }

void PoseAnimator::LateUpdate() { Step(Time::deltaTime()); }

void PoseAnimator::Step(float seconds) {
  if (state_ < 0) return;
  time_ += seconds;
  if (fade_ < 1.0f) fade_ = fadeSeconds > 0.0f ? std::min(1.0f, fade_ + seconds / fadeSeconds) : 1.0f;
  const int next = nextIndex_[static_cast<size_t>(state_)];
  // Time past the clip's end is dropped, not carried over: the next state starts at 0.
  if (next >= 0 && time_ >= Length(state_)) Enter(next, 0.0f, true);
  Apply();
}

void PoseAnimator::Apply() {
  if (state_ < 0) return;
  Pose pose = Sample(state_, time_);
  if (fade_ < 1.0f) {
    const float w = Smooth(fade_);
    pose.position = glm::mix(from_.position, pose.position, w);
    pose.rotation = glm::slerp(from_.rotation, pose.rotation, w);
    pose.scale = glm::mix(from_.scale, pose.scale, w);
  }
  node().SetLocalPose(pose.position, pose.rotation);
  node().SetLocalScale(pose.scale);
}

}  // namespace td
