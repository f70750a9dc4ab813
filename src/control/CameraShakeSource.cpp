#include "control/CameraShakeSource.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/system/Random.h"

namespace td {

void CameraShakeSource::Awake() {
  // Each source shakes on its own phases so two at once do not move in step.
  Random& random = Random::Current();
  phase_ = glm::vec3(random.Range(0.0f, 6.28f), random.Range(0.0f, 6.28f), random.Range(0.0f, 6.28f));
}

void CameraShakeSource::GenerateImpulse() { elapsed_ = 0.0f; }

void CameraShakeSource::Advance(float seconds) {
  if (!active()) {
    offset_ = glm::vec3(0.0f);
    roll_ = 0.0f;
    return;
  }
  elapsed_ += seconds;
  const float left = duration > 0.0f ? std::clamp(1.0f - elapsed_ / duration, 0.0f, 1.0f) : 0.0f;
  const float strength = left * left;  // a hard jolt that settles quickly
  const float w = glm::two_pi<float>() * frequency * elapsed_;
  offset_ = amplitude * strength *
            glm::vec3(std::sin(w + phase_.x), std::sin(1.31f * w + phase_.y), 0.5f * std::sin(0.77f * w + phase_.z));
  roll_ = rollDegrees * strength * std::sin(1.13f * w + phase_.x);
}

}  // namespace td
