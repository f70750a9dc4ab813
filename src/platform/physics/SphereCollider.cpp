/*
 * Keeps one btSphereShape sized from the radius and the node's scale; the shape, worldRadius and
 * the closest-point query share RadiusAt, so they agree on the size.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "platform/physics/bullet/ColliderState.h"
#include "platform/physics/bullet/Convert.h"

namespace td {
namespace {

constexpr float kMinimumRadius = 0.001f;

float LargestAxis(const glm::vec3& v) { return std::max(v.x, std::max(v.y, v.z)); }

}  // namespace

SphereCollider::SphereCollider(float radius, const glm::vec3& center) : radius_(radius) { SetCenter(center); }

void SphereCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

float SphereCollider::worldRadius() const { return RadiusAt(ShapeScale()); }

float SphereCollider::RadiusAt(const glm::vec3& scale) const {
  // A negative radius counts by its size: -0.5 at scale (1, 3, 2) gives 1.5, and a radius of 0
  // gives 0.001.
  return std::max(kMinimumRadius, std::abs(radius_) * LargestAxis(scale));
}

void SphereCollider::CreateShape() { state().shape = std::make_unique<btSphereShape>(0.5f); }

void SphereCollider::SizeShape(const glm::vec3& scale) {
  static_cast<btSphereShape&>(*state().shape).setUnscaledRadius(RadiusAt(scale));
}

glm::vec3 SphereCollider::ClosestPointInFrame(const glm::vec3& local, const glm::vec3& scale) const {
  const float r = RadiusAt(scale);
  const float distance = glm::length(local);
  // A point inside is its own answer; past this line the distance exceeds r, which is at least
  // 0.001, so the division never meets zero.
  if (distance <= r) return local;
  return local * (r / distance);
}

}  // namespace td
