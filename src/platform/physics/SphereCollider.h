// SphereCollider: a sphere of `radius` around `center`; the radius scales with the
// largest axis of its node's scale and may change while it plays.
#pragma once

#include "platform/physics/Collider.h"

namespace td {

class SphereCollider : public Collider {
 public:
  explicit SphereCollider(float radius = 0.5f, const glm::vec3& center = glm::vec3(0.0f));

  float radius() const { return radius_; }
  /// In the node's local units; takes effect at once (contacts and queries).
  void SetRadius(float radius);
  float worldRadius() const;

 protected:
  void CreateShape() override;
  void SizeShape(const glm::vec3& scale) override;
  glm::vec3 ClosestPointInFrame(const glm::vec3& local, const glm::vec3& scale) const override;

 private:
  float RadiusAt(const glm::vec3& scale) const;

  float radius_;
};

}  // namespace td
