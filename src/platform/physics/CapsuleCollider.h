// CapsuleCollider: a capsule of `radius` and total `height` (caps included) along the
// node's local axis `direction` (0 x, 1 y, 2 z), around `center`.
#pragma once

#include "platform/physics/Collider.h"

namespace td {

class CapsuleCollider : public Collider {
 public:
  explicit CapsuleCollider(float radius = 0.5f, float height = 2.0f, int direction = 1,
                           const glm::vec3& center = glm::vec3(0.0f));

  float radius() const { return radius_; }
  float height() const { return height_; }
  int direction() const { return direction_; }
  void SetRadius(float radius);
  void SetHeight(float height);
  void SetDirection(int direction);  ///< 0, 1 or 2; other values are taken as 1

  /// World radius and the half length of the inner segment (world units).
  float worldRadius() const;
  float worldHalfSegment() const;

 protected:
  void CreateShape() override;
  void SizeShape(const glm::vec3& scale) override;
  glm::vec3 ClosestPointInFrame(const glm::vec3& local, const glm::vec3& scale) const override;
  glm::quat FrameRotation() const override;

 private:
  float RadiusAt(const glm::vec3& scale) const;
  float HalfSegmentAt(const glm::vec3& scale) const;

  float radius_;
  float height_;
  int direction_;
};

}  // namespace td
