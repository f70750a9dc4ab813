// One hit of a ray cast: what was hit, where, and how far along the ray.
#pragma once

#include <glm/vec3.hpp>

namespace td {

class Collider;

struct RaycastHit {
  Collider* collider = nullptr;  ///< the collider hit; it lives as long as its component
  glm::vec3 point{0.0f};         ///< world position of the hit
  glm::vec3 normal{0.0f};        ///< unit surface normal at the hit, facing the ray's origin
  float distance = 0.0f;         ///< world units from the ray's origin
};

}  // namespace td
