// CameraShakeSource: one kind of camera shake. GenerateImpulse starts it; while it lasts it
// offers a position and roll jolt that dies away, which the follow camera adds to its pose.
#pragma once

#include <glm/vec3.hpp>

#include "platform/scene/Component.h"

namespace td {

class CameraShakeSource : public Component {
 public:
  float amplitude = 0.6f;    ///< world units of the strongest jolt
  float rollDegrees = 1.5f;  ///< strongest roll jolt
  float frequency = 14.0f;   ///< jolts a second
  float duration = 0.6f;     ///< seconds until it has died away

  /// Starts the shake (again, from full strength, if it is running).
  void GenerateImpulse();
  /// Ends the shake now: the next Advance leaves the camera still.
  void Stop() { elapsed_ = 1e9f; }
  bool active() const { return elapsed_ < duration; }

  void Awake() override;
  /// Advances by SECONDS; the follow camera calls it once a frame.
  void Advance(float seconds);
  /// The jolt now (zero when not active): position offset in the camera's frame and roll.
  glm::vec3 offset() const { return offset_; }
  float roll() const { return roll_; }

 private:
  float elapsed_ = 1e9f;
  glm::vec3 phase_{0.0f};
  glm::vec3 offset_{0.0f};
  float roll_ = 0.0f;
};

}  // namespace td
