// Explosion: the damage and push passes of a blast, shared by scripted explosions and bombs.
// Damage falls off linearly from the centre to the radius, measured to each collider's closest
// point; the push is an explosion impulse on every free body in range. The collider buffer is
// fixed, so a blast allocates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>

namespace td {

class Collider;
class PhysicsWorld;

class Explosion {
 public:
  /// Colliders one pass looks at.
  static constexpr int kMaxColliders = 256;
  /// Upward modifier of the push: bodies are thrown a little upward.
  static constexpr float kUpwardsModifier = 1.0f;

  /// Damages every IDamageable on (or above) a collider of DAMAGEMASK within RADIUS of CENTRE,
  /// once per collider, then pushes every free body in range with an impulse of FORCE.
  /// Returns the number of colliders damaged.
  int Blast(PhysicsWorld& world, uint32_t damageMask, const glm::vec3& centre, float radius, float damage, float force);

 private:
  std::array<Collider*, kMaxColliders> colliders_{};
};

}  // namespace td
