#include "round/BreakZone.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/scene/Node.h"
#include "round/IDamageable.h"

namespace td {

void BreakZone::OnCollisionEnter(const Collision& collision) {
  if (collision.collider != nullptr) Hit(*collision.collider);
}

void BreakZone::OnTriggerEnter(Collider& other) { Hit(other); }

void BreakZone::Hit(Collider& other) {
  // Only the collider's own node: a cell of a piece must not pass the hit on to its piece.
  IDamageable* found = other.node().GetComponent<IDamageable>();
  if (found == nullptr) return;
  damageable = found;
  found->Damage(kZoneDamage);
}

}  // namespace td
