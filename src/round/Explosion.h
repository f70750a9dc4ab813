// Explosion: the damage and push passes of a blast, shared by scripted explosions and bombs.
// Damage falls off linearly from the centre to the radius, measured to each collider's closest
// point; the push is an explosion force on the bodies in range, as an impulse or as a force
// over one physics step. The collider buffer is fixed, so a blast allocates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>

#include "platform/physics/ForceMode.h"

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

  /// The damage pass alone: DAMAGE x (1 - d / RADIUS) to the IDamageable on (or above) each
  /// collider in range, d the distance to the collider's closest point. Returns colliders damaged.
  /// The round in play, if any, hears of the blast first (IngameLogic::BlastDone).
  int DamagePass(PhysicsWorld& world, uint32_t damageMask, const glm::vec3& centre, float radius, float damage);
  /// The push pass alone: an explosion force of FORCE in MODE on the body on (or above) each
  /// collider in range, once per collider. Kinematic bodies are skipped when SKIPKINEMATIC
  /// (they would ignore it anyway). Returns the bodies pushed.
  int PushPass(PhysicsWorld& world, uint32_t damageMask, const glm::vec3& centre, float radius, float force,
               ForceMode mode, bool skipKinematic = true);

 private:
  std::array<Collider*, kMaxColliders> colliders_{};
};

}  // namespace td
