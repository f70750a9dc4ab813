// Barrel: a gas barrel. Frozen while the level is prepared, a free body in a round; knocks and
// blasts wear its health down, and at zero it explodes a moment later, damaging and throwing
// everything around it, so barrels side by side go off in a chain.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/scene/Component.h"
#include "round/Explosion.h"
#include "round/IDamageable.h"
#include "round/IObject.h"
#include "round/IPlaceble.h"

namespace td {

class Collider;
class MeshRenderer;
class Node;
class Rigidbody;
struct Collision;

class Barrel : public Component, public IObject, public IDamageable, public IPlaceble {
 public:
  /// The explosion follows the fatal damage after a random delay up to this (seconds).
  static constexpr float kMaxExplodeDelay = 0.1f;
  /// Bodies of this mass or less do no harm on contact; from kFullHarmMass on they count in full.
  static constexpr float kHarmlessMass = 5.0f;
  static constexpr float kFullHarmMass = 700.0f;
  /// Bombs a barrel remembers without allocating.
  static constexpr int kBombCapacity = 16;

  Barrel() = default;
  Barrel(float initialHealth, float blastRadius, float blastDamage, float blastForce)
      : health(initialHealth), radius(blastRadius), damage(blastDamage), force(blastForce) {}

  void Awake() override;
  void OnCollisionEnter(const Collision& collision) override;

  // IObject
  void PrepareObject() override;
  void ActivateObject() override;
  void SetLayerMasks(const LayerMasks* masks) override { masks_ = masks; }
  // IDamageable
  void Damage(float value) override;
  // IPlaceble
  float Velocity() override;
  bool AddBomb(IBomb* bomb) override;
  void ClearBombs() override;

  /// Blows up now (also run by name after the fatal damage).
  void Explode();
  void Hide();

  bool IsExploded() const { return isExploded; }
  bool IsPending() const { return IsInvoking("Explode"); }
  float InitHealth() const { return init_health; }
  Rigidbody* body() const { return rb; }
  int BombCount() const { return static_cast<int>(bombs_placed.size()); }

  // Content fields.
  float health = 10.0f;
  float radius = 18.0f;  ///< explosion radius (units)
  float damage = 30.0f;  ///< damage at the centre
  float force = 60.0f;   ///< impulse strength of the push

 private:
  float init_health = 10.0f;
  glm::vec3 init_pos{0.0f};  ///< local pose at creation, under the level's moved node
  glm::quat init_rot{1.0f, 0.0f, 0.0f, 0.0f};
  MeshRenderer* rend = nullptr;
  Rigidbody* rb = nullptr;
  Collider* col = nullptr;
  Explosion explosion;  ///< holds the overlap buffer of 256 colliders
  glm::vec3 bomb_position{0.0f};
  bool isExploded = false;
  std::vector<IBomb*> bombs_placed;

 private:
  const LayerMasks* masks_ = nullptr;  ///< the level's; not owned
};

}  // namespace td
