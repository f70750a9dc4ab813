// BombMulParts: one bomblet of a cluster bomb. It rides hidden in its seat on the canister,
// bursts out when the canister explodes and explodes itself a moment later with the cluster
// bomb's radius, damage and force, then returns to its seat.
#pragma once

#include <glm/vec3.hpp>

#include "platform/scene/Component.h"
#include "round/Explosion.h"

namespace td {

class BombMul;
class Collider;
class MeshRenderer;
class Node;
class Rigidbody;

class BombMulParts : public Component {
 public:
  /// Burst velocity: (a, b, c) x s with a, c in [-kSpread, kSpread], b in [0, kLift], s in [kSpeedMin, kSpeedMax].
  static constexpr float kSpread = 2.0f;
  static constexpr float kLift = 2.0f;
  static constexpr float kSpeedMin = 45.0f;
  static constexpr float kSpeedMax = 64.0f;
  /// Seconds from the burst to its own explosion: uniform in [kDelayMin, kDelayMax].
  static constexpr float kDelayMin = 0.5f;
  static constexpr float kDelayMax = 0.75f;

  void Awake() override;

  /// Back to its seat, hidden and frozen, its pending explosion cancelled, the power copied.
  void ResetBomb();
  /// Bursts out of its seat; explodes after a short random delay.
  void Boom();
  /// Explodes where it is (also the delayed call "Explode"), then returns to its seat.
  void Explode();

  glm::vec3 BombPos() const;
  BombMul* Parent() const { return bomb_parent; }
  Rigidbody* body() const { return rb; }
  const glm::vec3& BombPosition() const { return bomb_position; }

  float radius = 0.0f;
  float damage = 0.0f;
  float force = 0.0f;

 private:
  Node* thisTransform = nullptr;
  glm::vec3 init_pos{0.0f};
  MeshRenderer* rend = nullptr;
  Rigidbody* rb = nullptr;
  Collider* col = nullptr;
  BombMul* bomb_parent = nullptr;
  Explosion explosion;
  glm::vec3 bomb_position{0.0f};
};

}  // namespace td
