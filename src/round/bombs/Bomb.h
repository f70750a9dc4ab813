// Bomb: what every pooled bomb kind shares: its parts (body, collider, renderers), the pooled
// state under the bomb manager, the throw from the hand, the power rule, and the explosion's
// sound, damage pass, push pass and effect. Each kind adds its own flight and trigger.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/physics/ForceMode.h"
#include "platform/scene/Component.h"
#include "round/Explosion.h"
#include "round/IBomb.h"
#include "round/bombs/BombManager.h"

namespace td {

class Collider;
class MeshRenderer;
class Node;
class ParticleItem;
class PhysicsWorld;
class Rigidbody;

class Bomb : public Component, public IBomb {
 public:
  /// Random spin at the throw: each axis an integer in [kSpinMin, kSpinMax).
  static constexpr int kSpinMin = -90;
  static constexpr int kSpinMax = 90;

  explicit Bomb(BombManager::BombType type) : bombType(type) {}

  void Awake() override;
  /// A bomb destroyed with a surface it stuck to leaves the pools (they never own it).
  void OnDestroy() override;

  bool IsShoot() const { return isShoot; }
  Rigidbody* body() const { return rb; }
  Collider* collider() const { return col; }
  const std::vector<MeshRenderer*>& renderers() const { return rends; }
  /// The attached effect (burning fuse, trail), or nullptr.
  ParticleItem* effect() const { return prt; }
  /// Centre of the last explosion.
  const glm::vec3& BombPosition() const { return bomb_position; }
  const glm::vec3& FallDown() const { return fallDown; }

  /// Explosion radius (world units) and damage at the centre (health points).
  float radius = 0.0f;
  float damage = 0.0f;
  /// Strength of the explosion push.
  float force = 0.0f;

  BombManager::BombType bombType;
  int bombID = 0;  ///< bombType as the kind index everywhere

  /// Where this bomb waits in the pool: ObjectHide plus OFFSET. Each pooled bomb gets its own
  /// spot, because bodies that overlap in the broadphase are paired up every physics step even
  /// while their colliders are off, and 420 bombs in one point make 88 000 such pairs.
  void SetHideOffset(const glm::vec3& offset) { hideOffset = offset; }
  glm::vec3 HidePosition() const;

  /// The rotation that turns FROM onto TO (both non-zero).
  static glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to);

 protected:
  /// The worn skin of KIND: its material on the first renderer's body, its model change on decor.
  void ApplySkin(int kind);
  /// radius and damage from the balance table's row of this kind at its upgrade level.
  void ApplyPower();
  /// Parented to the bomb manager and moved to the hiding place.
  void Park();
  void ShowRenderers(bool shown);
  /// Kinematic without interpolation (frozen) or dynamic with interpolation (free).
  void SetFree(bool free);
  void SetCollider(bool on);
  /// The throw's start pose from the hand's anchor; rotation only with WITHROTATION.
  void MoveToHand(bool withRotation);
  /// Velocity change along normalise(DIRECTION) x SPEED (nothing for a zero direction).
  void Launch(const glm::vec3& direction, float speed);
  /// An angular velocity change of three random integers in [-90, 89].
  void Spin();
  /// (0, r, 0) with r uniform in [LOW, HIGH].
  void DrawFallDown(float low, float high);
  /// Explosion steps: heavy pulse, sound of SOUNDGROUP, bomb_position, damage pass, push pass in
  /// PUSHMODE on free bodies, effect of SOUNDGROUP.
  void Blast(ForceMode pushMode, int soundGroup);

  static PhysicsWorld* World();
  static uint32_t DamageMask();
  static uint32_t PutBombMask();

  Node* thisTransform = nullptr;
  Rigidbody* rb = nullptr;
  Collider* col = nullptr;
  std::vector<MeshRenderer*> rends;
  MeshRenderer* decor = nullptr;  ///< draws the worn skin's model change (nullptr: the kind has no skins)
  ParticleItem* prt = nullptr;
  Explosion explosion;  ///< the overlap buffer of 256 colliders
  glm::vec3 bomb_position{0.0f};
  glm::vec3 fallDown{0.0f};
  glm::vec3 hideOffset{0.0f};
  bool isShoot = false;
};

}  // namespace td
