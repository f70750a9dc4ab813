// ObjectBreakCells: one fragment cell of a breakable piece. Hidden and frozen while the piece
// is whole, shown when it cracks, a free body once it breaks, and burst into debris when its
// own small health is gone. Cells are made once with their piece and reused across rounds.
#pragma once

#include <array>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/physics/RaycastHit.h"
#include "platform/scene/Component.h"
#include "round/IDamageable.h"
#include "round/IPlaceble.h"
#include "round/RubbleBudget.h"

namespace td {

class Material;
class Mesh;
class MeshRenderer;
class Node;
class ObjectBreak;
class PhysicsWorld;
class Rigidbody;
class Collider;
struct Collision;

class ObjectBreakCells : public Component, public IDamageable, public IPlaceble {
 public:
  /// Cells whose bounds are smaller than this (full size, world units) cast no shadows.
  static constexpr float kShadowSize = 16.0f;
  static constexpr float kFreeScale = 0.9f;
  static constexpr float kSleepCheck = 5.0f;
  static constexpr int kBombCapacity = 8;
  /// A frozen cell hit faster than this (units/s, relative) by a moving body at least
  /// kThawMass times its own mass is simulated again: a falling piece, a bomb or a figure
  /// scatters a pile, while rubble of its own kind bounces off it. Knocks between cells would
  /// keep a big pile churning, each thawed cell knocking the next, and the pile would never rest.
  static constexpr float kThawImpact = 4.0f;
  static constexpr float kThawMass = 2.0f;
  /// Seconds a crumbling cell takes to shrink away into its dust.
  static constexpr float kCrumbleTime = 0.45f;
  /// A contact whose normal rises more steeply than this (its y) comes from below.
  static constexpr float kSupportNormal = 0.5f;

  ObjectBreakCells() = default;
  /// A cell of HEALTH (content), for builders that add it awake.
  explicit ObjectBreakCells(float initialHealth) : health(initialHealth) {}

  void Awake() override;
  /// A free cell destroyed with its level leaves the rubble budget's list.
  void OnDestroy() override;
  void Update() override;
  void OnCollisionEnter(const Collision& collision) override;
  void OnCollisionExit(const Collision& collision) override;

  /// The creation steps; runs once (the piece calls it before using its cells).
  void Create();
  /// Looks up the piece above again (a builder may add the piece after its cells woke).
  void FindParentBreak();
  /// Hidden and frozen back in its place in the fragment set.
  void Reset();
  /// Visible, still frozen.
  void Show();
  /// Uniform local scale.
  void Scale(float scale);
  /// Released as a free body flying on with VEL (the piece's velocity at its break).
  void Break(const glm::vec3& vel);
  /// Debris burst and sound, then back to its hidden place; CAUSE is counted by the budget.
  void DestroyCell(CellBurst cause = CellBurst::damage);
  /// Taken away by the rubble budget: it leaves the physics at once and crumbles to dust where
  /// it is, shrinking away over kCrumbleTime, then goes back to its hidden place.
  void Crumble();
  /// Settled rubble: held where it lies as a kinematic body, which costs the step next to
  /// nothing and, unlike a sleeping body, is not woken by every neighbour that still moves.
  void Freeze();
  /// Simulated again, from rest: its support is gone, something hit it hard, or a blast.
  void Thaw();

  // IDamageable
  void Damage(float value) override;
  // IPlaceble
  float Velocity() override;
  bool AddBomb(IBomb* bomb) override;
  void ClearBombs() override;

  /// Free and simulated (released, not yet burst or reset).
  bool IsFree() const { return !isReset && isFreeBody; }
  bool IsFrozen() const { return frozen_; }
  bool IsCrumbling() const { return crumbling_; }
  /// Lying on something that does not move: the ground, a standing piece or frozen rubble
  /// (the last such contact from below that has not ended, whose collider is still on and has
  /// not begun to fall). A frozen cell so supported stays frozen.
  bool IsSupported() const;
  Rigidbody* body() const { return rb; }
  ObjectBreak* ParentBreak() const { return parentBreak; }
  float InitHealth() const { return init_health; }

  float health = 50.0f;
  bool isReset = false;
  bool verifyRaycast = false;
  float timer = 0.0f;

  // Kept by the rubble budget.
  int budgetIndex = -1;   ///< slot in the budget's list of free cells, -1 when not listed
  float restTime = 0.0f;  ///< seconds the free body has moved slower than the rest speed

 private:
  bool created_ = false;
  bool isFreeBody = false;
  bool frozen_ = false;
  bool crumbling_ = false;
  float crumbleTime_ = 0.0f;
  Collider* support_ = nullptr;
  float init_health = 50.0f;
  ObjectBreak* parentBreak = nullptr;
  Node* thisTransform = nullptr;
  glm::vec3 init_pos{0.0f};
  glm::quat init_rot{1.0f, 0.0f, 0.0f, 0.0f};
  Rigidbody* rb = nullptr;
  MeshRenderer* rend = nullptr;
  Collider* col = nullptr;
  const Material* mat = nullptr;
  const Mesh* mesh = nullptr;
  PhysicsWorld* world = nullptr;
  /// A contact hard and heavy enough to set this frozen cell moving again.
  bool KnockedBy(const Collision& collision) const;
  /// Thaws this cell and, up to CHAIN deep, the frozen cells resting on it.
  void FallUnsupported(int chain);

  std::vector<IBomb*> bombs_placed;
  std::array<RaycastHit, 2> raycastHits{};
};

}  // namespace td
