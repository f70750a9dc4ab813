// ObjectBreak: a breakable piece of a level's structure. Frozen in place until something
// happens to it; it finds once per round the pieces it rests on, falls when it loses enough
// health or its supports, and breaks at zero health into its fragment cells, reporting its
// break value to the round.
#pragma once

#include <array>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "core/GameTypes.h"
#include "platform/physics/RaycastHit.h"
#include "platform/render/Bounds.h"
#include "platform/scene/Component.h"
#include "round/GameCallbacks.h"
#include "round/IDamageable.h"
#include "round/IObject.h"
#include "round/IPlaceble.h"

namespace td {

class Collider;
class MeshRenderer;
class Node;
class ObjectBreakCells;
class PhysicsWorld;
class Rigidbody;
struct Collision;
struct NodeTemplate;

class ObjectBreak : public Component, public IObject, public IDamageable, public IPlaceble {
 public:
  static constexpr int kRays = 5;
  /// Share of the initial health every contact costs on top of the body's speed.
  static constexpr float kCollisionDeductShare = 0.015f;
  /// Break values below this make a small piece: no dust, no haptic pulse.
  static constexpr float kSmallPiece = 15.0f;
  /// A supported piece starts to fall past this share of its initial health lost.
  static constexpr float kFallShare = 0.3f;
  /// Damage above this counts as activity for the round's end timer.
  static constexpr float kActivityDamage = 10.0f;
  /// Ground pieces hold this many times their health.
  static constexpr float kGroundHealthFactor = 3.0f;
  /// Seconds from ActivateObject to the support check.
  static constexpr float kFallCheckDelay = 0.15f;
  /// Seconds asleep before the watchdog looks below the piece.
  static constexpr float kSleepCheck = 5.0f;
  /// Bombs a piece remembers without allocating.
  static constexpr int kBombCapacity = 16;
  /// Subscriptions a piece's OnFallDown list holds without allocating (five rays a piece above).
  static constexpr int kSubscriberCapacity = 64;

  ObjectBreak() = default;
  /// A piece with its content fields, for builders that add it awake; FRAGMENTSET is the
  /// fragment set already built under the piece.
  ObjectBreak(float initialHealth, BreakSndType sound, Node* fragmentSet)
      : health(initialHealth), sndType(sound), obj_break_instance(fragmentSet) {}

  void Awake() override;
  void Update() override;
  void OnCollisionEnter(const Collision& collision) override;
  void OnCollisionExit(const Collision& collision) override;

  // IObject
  void PrepareObject() override;
  void ActivateObject() override;
  void SetLayerMasks(const LayerMasks* masks) override { masks_ = masks; }
  /// The masks of the level the piece stands in (its cells cast with them too); nullptr: none.
  const LayerMasks* layerMasks() const { return masks_; }
  // IDamageable
  void Damage(float value) override;
  // IPlaceble
  float Velocity() override;
  bool AddBomb(IBomb* bomb) override;
  void ClearBombs() override;

  /// The support check: which pieces this one rests on.
  void RefreshFallCheck();
  /// Sets up support ray X, straight or along the slope directions.
  void PrepareRay(int x, bool isSlope);
  /// Subscribes CALLBACK's owner to this piece's fall.
  template <class T>
  void AddObjectBreak(T& target, void (T::*method)()) {
    OnFallDown.Add(target, method);
  }
  /// A support fell: counts the supports left and may schedule a fall.
  void VerifyFallDown();
  /// Becomes a free body; with ADDDAGAME it also takes 0.5 to 1.5 times its initial health.
  void FallDown(bool addDagame);
  /// Breaks and reports its break value.
  void Break();
  /// Swaps the piece's mesh for its fragments.
  void ShowBreakCells();
  void CalculateMeshCenter();
  void RefreshMeshCenter();

  /// Top of the rendered bounds (world units).
  float Height() const;
  /// The piece's box in the world as drawn (a point at its node without a renderer).
  Bounds WorldBounds() const;
  bool IsStatic() const { return isStatic; }
  bool IsBreak() const { return isBreak; }
  bool IsStaticStart() const { return isStaticStart; }
  bool GoFallDown() const { return goFallDown; }
  float FalldownDelay() const { return falldown_delay; }
  float InitHealth() const { return init_health; }
  const std::vector<ObjectBreakCells*>& BreakCells() const { return breakCells; }
  /// Rays that found a support at the last check (and still count).
  int SupportRays() const;
  ObjectBreak* SupportOfRay(int i) const { return objectBreaksRay[static_cast<size_t>(i)]; }
  const glm::vec3& MeshCenter() const { return meshCenter; }
  Rigidbody* body() const { return rb; }
  const GameCallbacks::FalldownCallback& FallDownList() const { return OnFallDown; }

  // Content fields.
  float health = 100.0f;
  float BreakProgress = 0.0f;  ///< half-diagonal of the rendered bounds at creation
  BreakSndType sndType = BreakSndType::generic;
  /// Template of the fragment set, instantiated under the piece at creation; not owned. When it
  /// is null, the builder has already put the fragment set under the piece as obj_break_instance.
  const NodeTemplate* obj_break = nullptr;
  Node* obj_break_instance = nullptr;

 private:
  void SetBodyFree(bool free);
  int CastRay(const glm::vec3& origin, const glm::vec3& direction, float length);
  ObjectBreak* SupportFromHits(int hits, bool& found);

  std::vector<ObjectBreakCells*> breakCells;
  MeshRenderer* rend = nullptr;
  Rigidbody* rb = nullptr;
  Collider* col_box = nullptr;
  Collider* col_mesh = nullptr;
  bool isColMesh = false;
  Node* thisTransform = nullptr;
  PhysicsWorld* world = nullptr;
  std::vector<glm::vec3> verts;
  glm::vec3 init_pos{0.0f};  ///< local pose at creation, under the level's moved node
  glm::quat init_rot{1.0f, 0.0f, 0.0f, 0.0f};
  float init_health = 100.0f;
  float health_collision_deduct = 1.5f;
  std::vector<IBomb*> bombs_placed;
  bool isStatic = true;
  bool isStaticStart = false;
  bool isBreak = false;
  bool smallPiece = false;
  glm::vec3 meshCenterInit{0.0f};
  glm::vec3 meshCenter{0.0f};
  glm::vec3 meshRaycast{0.0f};
  const LayerMasks* masks_ = nullptr;  ///< the level's; not owned
  std::array<RaycastHit, 2> raycastHits{};
  struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f};
  };
  std::array<Ray, kRays> rays{};
  std::array<float, kRays> raycastDistance{};
  std::array<bool, kRays> shouldRay{};
  std::array<ObjectBreak*, kRays> objectBreaksRay{};
  GameCallbacks::FalldownCallback OnFallDown;
  bool verifyRaycast = false;
  bool goFallDown = false;
  float timer_falldown = 0.0f;
  float falldown_delay = 0.0f;
  float timer = 0.0f;
};

}  // namespace td
