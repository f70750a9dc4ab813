// MeshCollider: the convex hull of a mesh's vertices (node-local). A mesh whose vertices
// are the corners of an axis-aligned box (most fragment cells) becomes an exact box,
// which is cheaper and sleeps better than a hull.
#pragma once

#include <span>
#include <vector>

#include "platform/physics/Collider.h"

namespace td {

class MeshCollider : public Collider {
 public:
  MeshCollider() = default;
  explicit MeshCollider(std::span<const glm::vec3> vertices);

  /// Replaces the mesh (node-local vertices). Builds the hull: call at load, not per frame.
  /// Fewer than 4 vertices, or vertices that span no volume, give a tiny box and a warning.
  void SetMesh(std::span<const glm::vec3> vertices);
  /// True when the mesh was recognised as a box.
  bool isBox() const { return isBox_; }

 protected:
  void CreateShape() override;
  void SizeShape(const glm::vec3& scale) override;
  glm::vec3 ClosestPointInFrame(const glm::vec3& local, const glm::vec3& scale) const override;

 private:
  std::vector<glm::vec3> vertices_;
  bool isBox_ = true;
  glm::vec3 boxCentre_{0.0f};
  glm::vec3 boxHalfExtents_{0.005f};
};

}  // namespace td
