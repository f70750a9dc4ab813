// What a contact callback receives: the other collider, its body and how they met.
#pragma once

#include <glm/vec3.hpp>

namespace td {

class Collider;
class Rigidbody;

struct Collision {
  Collider* collider = nullptr;    ///< the other collider
  Rigidbody* rigidbody = nullptr;  ///< the other collider's body; nullptr for a static collider
  /// Velocity of the other body minus this one's at the contact point, in units/s. For a
  /// contact that begins, the velocities the bodies had when the step that brought them
  /// together began (before the solver separated them); for one that ends, the current ones.
  glm::vec3 relativeVelocity{0.0f};
  glm::vec3 point{0.0f};   ///< world position of the deepest contact point
  glm::vec3 normal{0.0f};  ///< unit contact normal, pointing from the other collider toward this one
};

}  // namespace td
