// PhysicsWorld: the scene's rigid-body simulation on Bullet. Add it with
// scene.AddSystem(std::make_unique<PhysicsWorld>(settings)); each fixed step it moves
// kinematic bodies to their nodes, steps, writes dynamic poses back, then calls the
// contact and trigger callbacks of both sides, outside Bullet's loop, so game code may
// change bodies from them. Queries write into caller-owned buffers and never allocate.
// One world at a time (Current()); main thread only.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <span>

#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/RaycastHit.h"
#include "platform/scene/SceneSystem.h"

namespace td {

class Collider;

namespace detail {
struct WorldState;
}

class PhysicsWorld : public SceneSystem {
 public:
  static constexpr uint32_t kAllLayers = 0xffffffffu;

  explicit PhysicsWorld(const PhysicsSettings& settings = {});
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The live world, or nullptr when there is none.
  static PhysicsWorld* Current();

  const PhysicsSettings& settings() const;
  glm::vec3 gravity() const;
  void SetGravity(const glm::vec3& gravity);

  /// Replaces the layer collision matrix from content (see PhysicsSettings::LoadLayerMatrix)
  /// and re-pairs every object. Call at load, not in play. False when the data had faults.
  bool LoadLayerMatrix(const nlohmann::json& json, const char* source = "layer matrix");
  void SetLayersCollide(int a, int b, bool collide);
  bool LayersCollide(int a, int b) const;

  /// A and B (or the bodies carrying them) stop meeting, or meet again with IGNORE false.
  /// Colliders that share a body are ignored together. Call at load or set-up.
  void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
  bool IsIgnoring(const Collider& a, const Collider& b) const;

  /// Casts a ray of MAXDISTANCE units from ORIGIN along DIRECTION (need not be unit) against
  /// the enabled colliders on the layers in LAYERMASK (bit i = layer i). Writes up to
  /// hits.size() hits, at most one per collider, in no guaranteed order; returns how many.
  int Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask,
              std::span<RaycastHit> hits) const;
  /// Enabled colliders on LAYERMASK whose closest point lies within RADIUS of CENTRE (a
  /// collider exactly RADIUS away counts). Writes up to out.size(), in no guaranteed order.
  int OverlapSphere(const glm::vec3& centre, float radius, uint32_t layerMask, std::span<Collider*> out) const;

  /// Grows Bullet's contact and solver buffers before play, so that steps allocate nothing:
  /// a packed sheet of 4 x BODIES boxes (far from any level, touching nothing else) is
  /// stepped a few times and removed; its contacts exceed a collapsing pile of BODIES. Beside
  /// it, apart, as many more boxes as make PROXIES in all, added and removed unstepped: room in
  /// the broadphase for that many bodies joining the world during play (rubble that lies
  /// frozen stays in it). Call at level load with the most bodies the level may have awake and
  /// in the world; a call for no more than an earlier one does nothing.
  void WarmUp(int bodies, int proxies = 0);

  void FixedStep(float fixedDeltaTime) override;
  void AfterFixedSteps() override;

  // Counters for benchmarks and reports.
  int bodyCount() const;  ///< rigid bodies in the world (dynamic and kinematic)
  /// Bodies Bullet has: the members with an enabled collider (or none at all, or joints), and
  /// dynamic ones drifting with every collider off. The rest cost the step nothing.
  int bulletBodyCount() const;
  int broadphasePairCount() const;  ///< pairs in Bullet's broadphase (boxes that overlap and may meet)
  int awakeBodyCount() const;       ///< dynamic bodies awake after the last step
  int peakAwakeBodyCount() const;
  int standaloneColliderCount() const;
  int constraintCount() const;    ///< joints in the world
  int contactPairCount() const;   ///< collider pairs touching after the last step
  int manifoldCount() const;      ///< Bullet contact manifolds alive
  int droppedEventCount() const;  ///< callbacks lost because a step had more than maxContactEvents
  uint64_t stepCount() const;
  /// Wall-clock seconds spent inside Bullet's own step so far: what the same bodies cost a
  /// bare Bullet world, without the syncing, contact books and callbacks around it.
  double bulletStepSeconds() const;

  /// The Bullet side (implementation files only).
  detail::WorldState& state() const { return *state_; }

 private:
  void ApplyManifoldLog();
  void DispatchEvents();

  std::unique_ptr<detail::WorldState> state_;
};

}  // namespace td
