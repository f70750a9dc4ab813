/*
 * Turns a set of vertices into a Bullet shape: an exact box when they are the corners of their own
 * bounds, otherwise a convex hull. SetMesh picks the kind and stores extents or points relative to
 * the centre of the bounds; CreateShape builds that kind, SizeShape fits it to a scale, and
 * ClosestPointInFrame measures against it. The casts rely on isBox_, so the flag and the shape
 * must change together.
 */
#include "platform/physics/MeshCollider.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <glm/common.hpp>

#include "platform/physics/bullet/ColliderState.h"
#include "platform/physics/bullet/Convert.h"
#include "platform/scene/Node.h"
#include "platform/system/Log.h"

namespace td {
namespace {

constexpr float kDefaultMargin = 0.04f;
constexpr float kMinimumHalfExtent = 0.005f;
constexpr int kBoxCorners = 8;

}  // namespace

MeshCollider::MeshCollider(std::span<const glm::vec3> vertices) { SetMesh(vertices); }

void MeshCollider::SetMesh(std::span<const glm::vec3> vertices) {
  glm::vec3 low(0.0f);
  glm::vec3 high(0.0f);
  if (!vertices.empty()) {
    low = high = vertices[0];
    for (const glm::vec3& v : vertices) {
      low = glm::min(low, v);
      high = glm::max(high, v);
    }
  }
  // With no vertices both corners stay at the origin, so the result is a box of minimum size
  // there.
  boxCentre_ = (low + high) * 0.5f;
  const glm::vec3 half = (high - low) * 0.5f;
  const bool hasVolume = vertices.size() >= 4 && half.x > 0.0f && half.y > 0.0f && half.z > 0.0f;
  if (!hasVolume) {
    Log::Warning("physics: a mesh collider's %zu vertices span no volume; it becomes a tiny box", vertices.size());
  }

  // A box: every vertex sits on a corner of the bounds, and all eight corners are there.
  bool box = true;
  unsigned corners = 0;
  const glm::vec3 tolerance = glm::max(half * 1e-4f, glm::vec3(1e-6f));
  for (const glm::vec3& v : vertices) {
    unsigned corner = 0;
    for (int axis = 0; axis < 3 && box; ++axis) {
      if (std::abs(v[axis] - low[axis]) <= tolerance[axis]) {
        continue;
      } else if (std::abs(v[axis] - high[axis]) <= tolerance[axis]) {
        // One bit per axis, set on the high side: high x, low y, high z gives 1 + 4 = 5, so bit 5
        // of corners gets set.
        corner |= 1u << axis;
      } else {
        box = false;
      }
    }
    if (!box) break;
    corners |= 1u << corner;
  }
  isBox_ = !hasVolume || (box && corners == (1u << kBoxCorners) - 1);
  // Clamped per axis: a flat sheet with half extents (2, 0, 3) becomes (2, 0.005, 3).
  boxHalfExtents_ = glm::max(half, glm::vec3(kMinimumHalfExtent));
  vertices_.clear();
  if (!isBox_) {
    vertices_.reserve(vertices.size());
    for (const glm::vec3& v : vertices) vertices_.push_back(v - boxCentre_);
  }
  // Bullet may hold the old shape: leave the world, swap it, come back.
  const bool wasRegistered = registered();
  if (wasRegistered) Unregister();
  // The old shape may be of the other kind, so it must not outlive the change of isBox_.
  state().shape.reset();
  SetCenter(boxCentre_);
  if (wasRegistered) Register();
}

void MeshCollider::CreateShape() {
  if (isBox_) {
    state().shape = std::make_unique<btBoxShape>(detail::ToBt(boxHalfExtents_));
    return;
  }
  auto hull = std::make_unique<btConvexHullShape>();
  for (const glm::vec3& v : vertices_) hull->addPoint(detail::ToBt(v), false);
  hull->recalcLocalAabb();
  hull->optimizeConvexHull();
  hull->setMargin(kDefaultMargin);
  state().shape = std::move(hull);
}

void MeshCollider::SizeShape(const glm::vec3& scale) {
  if (isBox_) {
    const glm::vec3 half = glm::max(boxHalfExtents_ * scale, glm::vec3(0.001f));
    auto& box = static_cast<btBoxShape&>(*state().shape);
    const float margin = std::min(kDefaultMargin, std::min(half.x, std::min(half.y, half.z)) * 0.1f);
    // Bullet's setMargin adjusts the stored dimensions, so they are written after it, less the
    // margin that Bullet adds back. A smallest half extent of 0.2 gives a margin of 0.02 and
    // stores 0.18 on that axis.
    box.setMargin(margin);
    box.setImplicitShapeDimensions(detail::ToBt(half) - btVector3(margin, margin, margin));
  } else {
    state().shape->setLocalScaling(detail::ToBt(scale));
  }
}

glm::vec3 MeshCollider::ClosestPointInFrame(const glm::vec3& local, const glm::vec3& scale) const {
  if (isBox_ || !state().shape) {
    const glm::vec3 half = glm::max(boxHalfExtents_ * scale, glm::vec3(0.001f));
    return glm::clamp(local, -half, half);
  }
  const auto& hull = static_cast<const btConvexHullShape&>(*state().shape);
  btGjkEpaSolver2::sResults results;
  btTransform identity;
  identity.setIdentity();
  const btScalar distance = btGjkEpaSolver2::SignedDistance(detail::ToBt(local), 0.0f, &hull, identity, results);
  // Zero or less: the point is within the hull grown by its margin and counts as its own closest
  // point.
  if (distance <= 0.0f) return local;
  // The solver reports the point on the hull grown by its margin; step back onto the hull.
  const btVector3 onHull = results.witnesses[0] - results.normal * hull.getMargin();
  return detail::ToGlm(onHull);
}

}  // namespace td
