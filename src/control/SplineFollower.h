// SplineFollower: places its node at a fraction 0..1 of the arc length along a level's
// closed camera path (a Catmull-Rom curve through the path's points), lifted by a motion
// offset. The arc-length table is built when a path is bound (level load), never per frame.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/scene/Component.h"

namespace td {

class SplinePath;

class SplineFollower : public Component {
 public:
  /// Samples per path segment in the arc-length table.
  static constexpr int kSamplesPerSegment = 24;

  /// Binds PATH (not owned; nullptr unbinds) and rebuilds the table at once.
  void SetSpline(const SplinePath* path);
  /// Rebuilds the table from the bound path's points (call after they change).
  void Rebuild();
  const SplinePath* spline() const { return path_; }
  bool hasPath() const { return total_ > 0.0f; }

  /// Moves the node to FRACTION (wrapped into 0..1) of the path, lifted by motionOffset.
  void SetPercent(float fraction);
  float percent() const { return percent_; }

  /// World point at FRACTION (wrapped) of the arc length, without the motion offset. The
  /// origin when no path is bound.
  glm::vec3 Evaluate(float fraction) const;
  /// Length of the closed path in world units.
  float length() const { return total_; }

  /// x: sideways (to the right of the direction of travel, on the ground plane); y: up.
  glm::vec2 motionOffset{0.0f};

 private:
  glm::vec3 Curve(int segment, float t) const;
  glm::vec3 Tangent(float fraction) const;

  const SplinePath* path_ = nullptr;
  std::vector<glm::vec3> points_;
  std::vector<float> cumulative_;  ///< arc length at each table sample; back() is the total
  float total_ = 0.0f;
  float percent_ = 0.0f;
};

}  // namespace td
