// IDamageable: anything explosions, heavy bombs and kill zones can hurt.
#pragma once

namespace td {

class IDamageable {
 public:
  virtual ~IDamageable() = default;
  /// Subtracts DAMAGETAKEN (health points) from health; each kind reacts at its own threshold.
  virtual void Damage(float damageTaken) = 0;
};

}  // namespace td
