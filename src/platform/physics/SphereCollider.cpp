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

float SphereCollider::worldRadius() const { return std::max(kMinimumRadius, std::abs(radius_) * LargestAxis(ShapeScale())); }

void SphereCollider::CreateShape() { state().shape = std::make_unique<btSphereShape>(0.5f); }

void SphereCollider::SizeShape(const glm::vec3& scale) {
  static_cast<btSphereShape&>(*state().shape).setUnscaledRadius(std::max(kMinimumRadius, std::abs(radius_) * LargestAxis(scale)));
}

glm::vec3 SphereCollider::ClosestPointInFrame(const glm::vec3& local) const {
  const float r = worldRadius();
  const float distance = glm::length(local);
  if (distance <= r) return local;
  return local * (r / distance);
}

}  // namespace td
