#include "control/CameraFraming.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace td {
namespace {

constexpr int kRimPoints = 24;      ///< points on each rim of the cylinder
constexpr int kSearchSteps = 24;    ///< halvings of each search
constexpr float kNearDepth = 0.5f;  ///< a point this close in front of the lens counts as cut off
constexpr float kSlack = 0.002f;    ///< share (and world units) added to the distance found
constexpr float kMaxAngle = 1.55f;  ///< radians off the aim a point may lie (just short of 90 degrees)

/// The cylinder's points as the camera sees them: each one's depth-plane angle off the aim
/// (radians, up positive), its length in the plane of aim and up, and its sideways distance.
struct Seen {
  float angle;
  float planeLength;
  float side;
};

using SeenPoints = std::array<Seen, 2 * kRimPoints>;

SeenPoints See(const glm::vec3& boxMin, const glm::vec3& boxMax, const glm::vec3& eye, const glm::quat& rotation) {
  float radius = 0.0f;
  for (const float x : {boxMin.x, boxMax.x}) {
    for (const float z : {boxMin.z, boxMax.z}) radius = std::max(radius, std::hypot(x, z));
  }
  const glm::vec3 right = rotation * glm::vec3(1.0f, 0.0f, 0.0f);
  const glm::vec3 up = rotation * glm::vec3(0.0f, 1.0f, 0.0f);
  const glm::vec3 forward = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
  SeenPoints seen{};
  for (int i = 0; i < kRimPoints; ++i) {
    const float a = glm::two_pi<float>() * static_cast<float>(i) / kRimPoints;
    for (int rim = 0; rim < 2; ++rim) {
      const glm::vec3 point(radius * std::cos(a), rim == 0 ? boxMin.y : boxMax.y, radius * std::sin(a));
      const glm::vec3 v = point - eye;
      const float along = glm::dot(v, forward), height = glm::dot(v, up);
      seen[static_cast<size_t>(2 * i + rim)] = {std::atan2(height, along), std::hypot(height, along),
                                                glm::dot(v, right)};
    }
  }
  return seen;
}

/// The middle of the points' vertical screen span (normalised, -1 bottom to 1 top) with the aim
/// tipped down by PITCH radians: tipping the aim down by an angle raises every point by it.
float MiddleAt(const SeenPoints& seen, float pitch, float tanHalf) {
  float low = 1e9f, high = -1e9f;
  for (const Seen& s : seen) {
    const float y = std::tan(std::clamp(s.angle + pitch, -kMaxAngle, kMaxAngle)) / tanHalf;
    low = std::min(low, y);
    high = std::max(high, y);
  }
  return 0.5f * (low + high);
}

bool Inside(const SeenPoints& seen, float pitch, float tanHalf, float aspect, const ScreenBand& band) {
  // Normalised screen heights of the band's edges, and the sideways reach.
  const float top = 1.0f - 2.0f * band.top, bottom = 1.0f - 2.0f * band.bottom;
  const float across = (1.0f - 2.0f * band.side) * tanHalf * aspect;
  for (const Seen& s : seen) {
    const float angle = s.angle + pitch;
    if (std::abs(angle) >= kMaxAngle) return false;
    const float depth = s.planeLength * std::cos(angle);
    if (depth < kNearDepth) return false;
    const float y = std::tan(angle) / tanHalf;
    if (y > top || y < bottom || std::abs(s.side) > across * depth) return false;
  }
  return true;
}

/// The pitch (radians) that puts the middle of the points' span on the middle of BAND.
float CentringPitch(const SeenPoints& seen, float tanHalf, const ScreenBand& band) {
  const float wanted = 1.0f - (band.top + band.bottom);
  float low = -glm::radians(CameraFraming::kMaxPitch), high = glm::radians(CameraFraming::kMaxPitch);
  for (int step = 0; step < kSearchSteps; ++step) {
    const float mid = 0.5f * (low + high);
    // The middle rises as the aim tips down.
    if (MiddleAt(seen, mid, tanHalf) < wanted) {
      low = mid;
    } else {
      high = mid;
    }
  }
  return 0.5f * (low + high);
}

glm::vec3 LevelForward(const glm::quat& rotation) {
  const glm::vec3 forward = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
  const glm::vec3 level(forward.x, 0.0f, forward.z);
  const float length = glm::length(level);
  return length > 1e-4f ? level / length : glm::vec3(0.0f, 0.0f, 1.0f);
}

}  // namespace

bool CameraFraming::Shows(const glm::vec3& boxMin, const glm::vec3& boxMax, const glm::vec3& eye,
                          const glm::quat& rotation, float pitchDown, float fovDegrees, float aspect,
                          const ScreenBand& band) {
  const float tanHalf = std::tan(glm::radians(0.5f * fovDegrees));
  return Inside(See(boxMin, boxMax, eye, rotation), glm::radians(pitchDown), tanHalf, aspect, band);
}

Framing CameraFraming::Fit(const glm::vec3& boxMin, const glm::vec3& boxMax, const glm::vec3& eye,
                           const glm::quat& rotation, float fovDegrees, float aspect, const ScreenBand& band) {
  const float tanHalf = std::tan(glm::radians(0.5f * fovDegrees));
  if (tanHalf <= 0.0f || aspect <= 0.0f || band.bottom <= band.top) return Framing{0.0f, 0.0f, false};
  if (Inside(See(boxMin, boxMax, eye, rotation), 0.0f, tanHalf, aspect, band)) return Framing{};
  const glm::vec3 back = -LevelForward(rotation);
  // At each distance the aim is centred on the band first; farther back, everything shrinks
  // toward the aim, so the smallest distance that fits is found by halving.
  const auto tryAt = [&](float pullBack, float& pitch) {
    const SeenPoints seen = See(boxMin, boxMax, eye + back * pullBack, rotation);
    pitch = CentringPitch(seen, tanHalf, band);
    return Inside(seen, pitch, tanHalf, aspect, band);
  };
  float pitch = 0.0f;
  if (!tryAt(kMaxPullBack, pitch)) return Framing{kMaxPullBack, glm::degrees(pitch), false};
  float near = 0.0f, far = kMaxPullBack, farPitch = pitch;
  for (int step = 0; step < kSearchSteps; ++step) {
    const float mid = 0.5f * (near + far);
    if (tryAt(mid, pitch)) {
      far = mid;
      farPitch = pitch;
    } else {
      near = mid;
    }
  }
  // A hair farther than the edge found, so the answer holds when it is worked again in other
  // units (the pitch in degrees) or by the follow body's arithmetic.
  const float settled = far * (1.0f + kSlack) + kSlack;
  if (tryAt(settled, pitch)) farPitch = pitch;
  return Framing{settled, glm::degrees(farPitch), true};
}

}  // namespace td
