// Bounds: an axis-aligned box by centre and extents (half sizes), as meshes and renderers report it.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace td {

struct Bounds {
  glm::vec3 center{0.0f};
  glm::vec3 extents{0.0f};  ///< half the size on each axis, never negative

  static Bounds FromMinMax(const glm::vec3& min, const glm::vec3& max);

  glm::vec3 size() const { return extents * 2.0f; }
  glm::vec3 min() const { return center - extents; }
  glm::vec3 max() const { return center + extents; }
  /// Grows to hold POINT.
  void Encapsulate(const glm::vec3& point);
  /// Grows to hold OTHER.
  void Encapsulate(const Bounds& other);
  bool Contains(const glm::vec3& point) const;
  bool Intersects(const Bounds& other) const;
  /// The axis-aligned box around this box carried through MATRIX (rotation, scale, translation).
  Bounds Transformed(const glm::mat4& matrix) const;
};

}  // namespace td
