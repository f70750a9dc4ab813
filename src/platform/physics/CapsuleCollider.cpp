#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "platform/physics/bullet/ColliderState.h"
#include "platform/physics/bullet/Convert.h"

namespace td {
namespace {

constexpr float kMinimumRadius = 0.001f;
// Bullet's capsule keeps its size as a scaling of a unit capsule; a zero segment would
// make the next rescale divide by zero, so a sphere-like capsule keeps a hair of segment.
constexpr float kMinimumHalfSegment = 0.0001f;

}  // namespace

CapsuleCollider::CapsuleCollider(float radius, float height, int direction, const glm::vec3& center)
    : radius_(radius), height_(height), direction_(direction >= 0 && direction <= 2 ? direction : 1) {
  SetCenter(center);
}

void CapsuleCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  height_ = height;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int direction) {
  direction_ = direction >= 0 && direction <= 2 ? direction : 1;
  ShapeChanged();
}

float CapsuleCollider::worldRadius() const { return RadiusAt(ShapeScale()); }
float CapsuleCollider::worldHalfSegment() const { return HalfSegmentAt(ShapeScale()); }

float CapsuleCollider::RadiusAt(const glm::vec3& scale) const {
  const float across = direction_ == 0   ? std::max(scale.y, scale.z)
                       : direction_ == 1 ? std::max(scale.x, scale.z)
                                         : std::max(scale.x, scale.y);
  return std::max(kMinimumRadius, std::abs(radius_) * across);
}

float CapsuleCollider::HalfSegmentAt(const glm::vec3& scale) const {
  return std::max(0.0f, std::abs(height_) * scale[direction_] * 0.5f - RadiusAt(scale));
}

glm::quat CapsuleCollider::FrameRotation() const {
  // The frame's y axis is the capsule's axis.
  if (direction_ == 0) return glm::angleAxis(-glm::half_pi<float>(), glm::vec3(0.0f, 0.0f, 1.0f));
  if (direction_ == 2) return glm::angleAxis(glm::half_pi<float>(), glm::vec3(1.0f, 0.0f, 0.0f));
  return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

void CapsuleCollider::CreateShape() {
  // A unit capsule (radius 1, half segment 1) that SizeShape scales.
  state().shape = std::make_unique<btCapsuleShape>(1.0f, 2.0f);
}

void CapsuleCollider::SizeShape(const glm::vec3& scale) {
  const float r = RadiusAt(scale);
  const float half = std::max(kMinimumHalfSegment, HalfSegmentAt(scale));
  state().shape->setLocalScaling(btVector3(r, half, r));
}

glm::vec3 CapsuleCollider::ClosestPointInFrame(const glm::vec3& local, const glm::vec3& scale) const {
  const float half = HalfSegmentAt(scale);
  const glm::vec3 onAxis(0.0f, glm::clamp(local.y, -half, half), 0.0f);
  const glm::vec3 away = local - onAxis;
  const float r = RadiusAt(scale);
  const float distance = glm::length(away);
  if (distance <= r) return local;
  return onAxis + away * (r / distance);
}

}  // namespace td
