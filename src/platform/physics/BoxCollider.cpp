/*
 * Keeps a Bullet box in step with a node-local size, a centre and the node's scale. Bullet shape,
 * world extents and closest-point clamp share HalfExtents, so they agree on size.
 */
#include "platform/physics/BoxCollider.h"

#include <algorithm>
#include <glm/common.hpp>

#include "platform/physics/bullet/ColliderState.h"
#include "platform/physics/bullet/Convert.h"

namespace td {
namespace {

// Bullet's default margin, shrunk for small boxes so that the margin never exceeds them.
constexpr float kDefaultMargin = 0.04f;
constexpr float kMinimumHalfExtent = 0.001f;

}  // namespace

BoxCollider::BoxCollider(const glm::vec3& size, const glm::vec3& center) : size_(size) { SetCenter(center); }

void BoxCollider::SetSize(const glm::vec3& size) {
  size_ = size;
  ShapeChanged();
}

glm::vec3 BoxCollider::worldHalfExtents() const { return HalfExtents(ShapeScale()); }

// A negative size counts as its absolute value, and a flat or zero edge still gets a small
// thickness.
glm::vec3 BoxCollider::HalfExtents(const glm::vec3& scale) const {
  return glm::max(glm::abs(size_) * 0.5f * scale, glm::vec3(kMinimumHalfExtent));
}

void BoxCollider::CreateShape() { state().shape = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)); }

void BoxCollider::SizeShape(const glm::vec3& scale) {
  const glm::vec3 half = HalfExtents(scale);
  auto& box = static_cast<btBoxShape&>(*state().shape);
  const float margin = std::min(kDefaultMargin, std::min(half.x, std::min(half.y, half.z)) * 0.1f);
  box.setMargin(margin);
  // Bullet adds the margin back around these dimensions: half extents 0.5, 0.1, 0.5 give margin
  // 0.01 and stored 0.49, 0.09, 0.49. This must follow setMargin, which adjusts the stored
  // dimensions itself.
  box.setImplicitShapeDimensions(detail::ToBt(half) - btVector3(margin, margin, margin));
}

glm::vec3 BoxCollider::ClosestPointInFrame(const glm::vec3& local, const glm::vec3& scale) const {
  const glm::vec3 half = HalfExtents(scale);
  return glm::clamp(local, -half, half);
}

}  // namespace td
