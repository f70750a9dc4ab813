#include "platform/render/Bounds.h"

#include <glm/common.hpp>

namespace td {

Bounds Bounds::FromMinMax(const glm::vec3& min, const glm::vec3& max) {
  return Bounds{(min + max) * 0.5f, glm::max(max - min, glm::vec3(0.0f)) * 0.5f};
}

void Bounds::Encapsulate(const glm::vec3& point) { *this = FromMinMax(glm::min(min(), point), glm::max(max(), point)); }

void Bounds::Encapsulate(const Bounds& other) {
  *this = FromMinMax(glm::min(min(), other.min()), glm::max(max(), other.max()));
}

bool Bounds::Contains(const glm::vec3& point) const {
  const glm::vec3 d = glm::abs(point - center);
  return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

bool Bounds::Intersects(const Bounds& other) const {
  const glm::vec3 d = glm::abs(center - other.center);
  const glm::vec3 reach = extents + other.extents;
  return d.x <= reach.x && d.y <= reach.y && d.z <= reach.z;
}

Bounds Bounds::Transformed(const glm::mat4& matrix) const {
  // The new extents are the absolute matrix times the old ones (Arvo's method): exact for
  // the box's eight corners without visiting them.
  const glm::vec3 c = glm::vec3(matrix * glm::vec4(center, 1.0f));
  glm::vec3 e(0.0f);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) e[row] += glm::abs(matrix[col][row]) * extents[col];
  }
  return Bounds{c, e};
}

}  // namespace td
