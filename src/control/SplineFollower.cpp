/*
 * Turns a ring of points into a curve that can be walked by distance. Rebuild copies the points
 * through the path node's transform and sums short chords into cumulative_; Evaluate searches that
 * table to turn a share of the length into a segment and a curve parameter; SetPercent adds the
 * offset and moves the node. Evaluate reads the copies, so moved points count only after another
 * Rebuild.
 */
#include "control/SplineFollower.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/scene/Node.h"
#include "round/SplinePath.h"

namespace td {
namespace {

// Turns -0.25 into 0.75. A tiny negative fraction can round up to exactly 1, which becomes 0 so
// that the result stays below 1.
float Wrap01(float fraction) {
  float f = fraction - std::floor(fraction);
  return f >= 1.0f ? 0.0f : f;
}

}  // namespace

void SplineFollower::SetSpline(const SplinePath* path) {
  path_ = path;
  Rebuild();
}

void SplineFollower::Rebuild() {
  points_.clear();
  cumulative_.clear();
  total_ = 0.0f;
  if (path_ == nullptr) return;
  // The points are kept in the path node's frame as it stands now: a level root stays put.
  for (const glm::vec3& p : path_->points) points_.push_back(path_->node().TransformPoint(p));
  const int n = static_cast<int>(points_.size());
  // Fewer than two points leave total_ at 0: Evaluate then returns the lone point or the origin,
  // and SetPercent leaves the node where it is.
  if (n < 2) return;
  cumulative_.reserve(static_cast<size_t>(n * kSamplesPerSegment + 1));
  cumulative_.push_back(0.0f);
  glm::vec3 last = points_[0];
  for (int s = 0; s < n; ++s) {
    for (int i = 1; i <= kSamplesPerSegment; ++i) {
      const glm::vec3 p = Curve(s, static_cast<float>(i) / kSamplesPerSegment);
      total_ += glm::length(p - last);
      cumulative_.push_back(total_);
      last = p;
    }
  }
}

glm::vec3 SplineFollower::Curve(int segment, float t) const {
  // Centripetal tension is not needed here: camera paths are even rings of points.
  const int n = static_cast<int>(points_.size());
  // Adding n keeps the index from going negative for segment 0. The curve runs from p1 at t = 0 to
  // p2 at t = 1, and the last segment leads back to the first point.
  const glm::vec3& p0 = points_[static_cast<size_t>((segment - 1 + n) % n)];
  const glm::vec3& p1 = points_[static_cast<size_t>(segment % n)];
  const glm::vec3& p2 = points_[static_cast<size_t>((segment + 1) % n)];
  const glm::vec3& p3 = points_[static_cast<size_t>((segment + 2) % n)];
  const float t2 = t * t, t3 = t2 * t;
  return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

glm::vec3 SplineFollower::Evaluate(float fraction) const {
  if (total_ <= 0.0f) return points_.empty() ? glm::vec3(0.0f) : points_.front();
  const float target = Wrap01(fraction) * total_;
  const auto it = std::lower_bound(cumulative_.begin(), cumulative_.end(), target);
  // A target of 0 finds entry 0; the clamp to 1 keeps an entry before it to interpolate from.
  const int index = std::clamp(static_cast<int>(it - cumulative_.begin()), 1, static_cast<int>(cumulative_.size()) - 1);
  const float a = cumulative_[static_cast<size_t>(index - 1)], b = cumulative_[static_cast<size_t>(index)];
  const float within = b > a ? (target - a) / (b - a) : 0.0f;
  const float sample = static_cast<float>(index - 1) + within;
  // A sample of 30.5 lies in segment 1 at t = 6.5 / 24, about 0.27.
  const int segment = static_cast<int>(sample / kSamplesPerSegment);
  const float t = (sample - static_cast<float>(segment * kSamplesPerSegment)) / kSamplesPerSegment;
  return Curve(segment, t);
}

glm::vec3 SplineFollower::Tangent(float fraction) const {
  constexpr float kStep = 0.001f;
  const glm::vec3 d = Evaluate(fraction + kStep) - Evaluate(fraction - kStep);
  const float len = glm::length(d);
  return len > 0.0f ? d / len : glm::vec3(0.0f, 0.0f, 1.0f);
}

void SplineFollower::SetPercent(float fraction) {
  percent_ = Wrap01(fraction);
  if (!enabled() || total_ <= 0.0f) return;
  glm::vec3 position = Evaluate(percent_);
  if (motionOffset.x != 0.0f) {
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    glm::vec3 side = glm::cross(up, Tangent(percent_));
    side.y = 0.0f;
    const float len = glm::length(side);
    // A path running straight up or down has no sideways direction, so the x offset is left out
    // there.
    if (len > 0.0f) position += side / len * motionOffset.x;
  }
  position.y += motionOffset.y;
  node().SetPosition(position);
}

}  // namespace td
