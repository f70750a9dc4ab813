/*
 * Carries out a blast as two separate sphere queries, damage first and push second. Both passes
 * fill the same member buffer, so nothing called from inside a pass may start another pass on the
 * same Explosion object.
 */
#include "round/Explosion.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <span>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Node.h"
#include "round/IDamageable.h"
#include "round/IngameLogic.h"
#include "round/ObjectBreakCells.h"

namespace td {

int Explosion::Blast(PhysicsWorld& world, uint32_t damageMask, const glm::vec3& centre, float radius, float damage,
                     float force) {
  if (radius <= 0.0f) return 0;
  const int damaged = DamagePass(world, damageMask, centre, radius, damage);
  // Asked again: the damage has just set pieces falling and released cells, and they fly too.
  PushPass(world, damageMask, centre, radius, force, ForceMode::impulse);
  return damaged;
}

int Explosion::DamagePass(PhysicsWorld& world, uint32_t damageMask, const glm::vec3& centre, float radius,
                          float damage) {
  // Returning here keeps the round from hearing of an empty blast and keeps the division by radius
  // below valid.
  if (radius <= 0.0f) return 0;
  // The pieces this blast breaks count to the round's detonation under way (the praise rule).
  if (IngameLogic::Instance != nullptr) IngameLogic::Instance->BlastDone();
  const std::span<Collider*> buffer(colliders_);
  int damaged = 0;
  const int found = world.OverlapSphere(centre, radius, damageMask, buffer);
  for (int i = 0; i < found; ++i) {
    Collider* collider = colliders_[static_cast<size_t>(i)];
    // The search goes up through the parents, so a collider without a damageable of its own passes
    // the hit on to the object above it.
    IDamageable* target = collider->node().GetComponentInParent<IDamageable>();
    if (target == nullptr) continue;
    const float d = glm::distance(centre, collider->ClosestPoint(centre));
    // With damage 30 and radius 18, a closest point 9 away takes 15. The clamp keeps the factor
    // from going negative, which would add health.
    target->Damage(damage * (1.0f - std::clamp(d / radius, 0.0f, 1.0f)));
    ++damaged;
  }
  return damaged;
}

int Explosion::PushPass(PhysicsWorld& world, uint32_t damageMask, const glm::vec3& centre, float radius, float force,
                        ForceMode mode, bool skipKinematic) {
  if (radius <= 0.0f) return 0;
  const std::span<Collider*> buffer(colliders_);
  int pushed = 0;
  const int found = world.OverlapSphere(centre, radius, damageMask, buffer);
  for (int i = 0; i < found; ++i) {
    Node& hit = colliders_[static_cast<size_t>(i)]->node();
    // Settled rubble is frozen in place; a blast sets it flying again.
    if (ObjectBreakCells* cell = hit.GetComponent<ObjectBreakCells>(); cell != nullptr) cell->Thaw();
    Rigidbody* body = hit.GetComponentInParent<Rigidbody>();
    // Tested after Thaw, so the check sees the state a cell has once it is released.
    if (body == nullptr || (skipKinematic && body->isKinematic())) continue;
    body->AddExplosionForce(force, centre, radius, kUpwardsModifier, mode);
    ++pushed;
  }
  return pushed;
}

}  // namespace td
