// Humanoid: a bystander figure standing around the structure. Each preparation gives it a new
// random model, colour, hat, idle and heading; in a round it stands as an upright capsule and
// collapses into a ragdoll, carrying its momentum, when hit hard enough or pushed off its spot.
// A collapsed body is hidden after 52.5 s of ragdoll time, counted across rounds.
#pragma once

#include <glm/vec3.hpp>
#include <vector>

#include "platform/scene/Component.h"
#include "round/IDamageable.h"
#include "round/IObject.h"

namespace td {

class CapsuleCollider;
class FigureAnimator;
class MeshRenderer;
class Node;
class Rigidbody;
class SphereCollider;
struct Collision;

class Humanoid : public Component, public IObject, public IDamageable {
 public:
  /// Seconds between displacement checks.
  static constexpr float stayTime = 0.1f;
  /// Seconds of ragdoll time before the body is hidden.
  static constexpr float hideTime = 52.5f;
  /// A standing figure farther than this from its spot (units) collapses.
  static constexpr float kDisplacementLimit = 2.5f;
  /// Mass of each ragdoll bone.
  static constexpr float kRagdollMass = 128.0f;
  /// A random hat when a roll in [0, 100) is at most this (31 in 100).
  static constexpr int kHatChance = 30;
  /// Bones and renderers of one model kept without allocating.
  static constexpr int kPartCapacity = 32;

  Humanoid() = default;
  explicit Humanoid(float initialHealth) : health(initialHealth) {}

  void Awake() override;
  void Update() override;
  void OnCollisionEnter(const Collision& collision) override;

  // IObject
  void PrepareObject() override;
  void ActivateObject() override;
  // IDamageable
  void Damage(float value) override;

  void NewPlayerSkin();
  void NewPlayerColor();
  void NewPlayerHat();
  /// VALUE true: the ragdoll's bodies simulate and its spheres collide; false: frozen, off.
  void RagdollVis(bool value);
  void GoRagdoll();
  void Hide();
  void SyncVars();
  void UpdateStay();
  void UpdateHide();

  // Read by tests, the report and level tools.
  bool IsActive() const { return isActive; }
  bool IsRagdoll() const { return isRagdoll; }
  float HideTimer() const { return hideTimer; }
  int BodyID() const { return cur_bodyID; }
  int ColorID() const { return cur_colorID; }
  int HatID() const { return cur_hatID; }
  Node* Player() const { return obj_player; }
  Node* Ragdoll() const { return obj_ragdoll; }
  Node* Hat() const { return obj_hat; }
  MeshRenderer* HatRenderer() const { return rend_hat; }
  FigureAnimator* Animator() const { return anim; }
  const std::vector<Rigidbody*>& RagdollBodies() const { return rbs_rag; }
  const std::vector<SphereCollider*>& RagdollColliders() const { return col_rag; }
  const std::vector<MeshRenderer*>& BodyRenderers() const { return rend_body; }
  Rigidbody* body() const { return rb; }
  CapsuleCollider* capsule() const { return col; }
  /// The spot (world) the displacement check measures from.
  glm::vec3 Spot() const;

  float health = 50.0f;

 private:
  float init_health = 50.0f;
  Rigidbody* rb = nullptr;
  CapsuleCollider* col = nullptr;
  Node* thisTransform = nullptr;
  int cur_bodyID = 0;
  int cur_colorID = 0;
  int cur_hatID = 0;
  Node* obj_player = nullptr;
  Node* obj_ragdoll = nullptr;
  Node* obj_hat = nullptr;
  FigureAnimator* anim = nullptr;
  std::vector<MeshRenderer*> rend_body;  ///< the model's segment renderers
  MeshRenderer* rend_hat = nullptr;
  Node* hatTransform = nullptr;
  std::vector<Rigidbody*> rbs_rag;
  std::vector<SphereCollider*> col_rag;
  glm::vec3 init_pos{0.0f};  ///< local position at preparation (the level moves its parent)
  glm::vec3 cur_pos{0.0f};
  float deltaTime = 0.0f;
  float stayTimer = 0.0f;
  float hideTimer = 0.0f;
  bool isActive = false;
  bool isRagdoll = false;
};

}  // namespace td
