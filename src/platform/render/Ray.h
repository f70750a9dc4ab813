// Ray: a half-line in world units, as cameras make them from screen points for picking.
#pragma once

#include <glm/vec3.hpp>

namespace td {

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  ///< unit length
  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace td
