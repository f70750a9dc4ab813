#include "control/CameraShakeSource.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/scene/Node.h"

namespace td {

void CameraShakeSource::Awake() {
  // Each source shakes on its own phases so two at once do not move in step. They come from the
  // source's place among its siblings, not from the game's random numbers: a shake is only seen,
  // and drawing for it would change what falls where in a round (and every seeded outcome).
  const float n = static_cast<float>(node().siblingIndex() + 1);
  phase_ = glm::vec3(std::fmod(n * 2.399963f, 6.28f), std::fmod(n * 4.18879f, 6.28f), std::fmod(n * 1.618034f, 6.28f));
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
