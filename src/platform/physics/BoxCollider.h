// BoxCollider: an oriented box of `size` around `center`, scaled with its node.
#pragma once

#include "platform/physics/Collider.h"

namespace td {

class BoxCollider : public Collider {
 public:
  explicit BoxCollider(const glm::vec3& size = glm::vec3(1.0f), const glm::vec3& center = glm::vec3(0.0f));

  /// Full edge lengths in the node's local units.
  const glm::vec3& size() const { return size_; }
  void SetSize(const glm::vec3& size);
  /// Half edge lengths in world units (node scale applied).
  glm::vec3 worldHalfExtents() const;

 protected:
  void CreateShape() override;
  void SizeShape(const glm::vec3& scale) override;
  glm::vec3 ClosestPointInFrame(const glm::vec3& local, const glm::vec3& scale) const override;

 private:
  glm::vec3 HalfExtents(const glm::vec3& scale) const;

  glm::vec3 size_;
};

}  // namespace td
