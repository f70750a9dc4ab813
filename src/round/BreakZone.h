// BreakZone: a kill zone of the level. Whatever damageable reaches it takes 30000 damage:
// pieces, cells and barrels are destroyed outright and figures collapse.
#pragma once

#include "platform/scene/Component.h"

namespace td {

class Collider;
class IDamageable;
struct Collision;

class BreakZone : public Component {
 public:
  static constexpr float kZoneDamage = 30000.0f;

  void OnCollisionEnter(const Collision& collision) override;
  void OnTriggerEnter(Collider& other) override;

  /// The last damageable found on contact; not owned.
  IDamageable* damageable = nullptr;

 private:
  void Hit(Collider& other);
};

}  // namespace td
