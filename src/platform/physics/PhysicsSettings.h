// Settings of a physics world: gravity, sleeping, pool sizes and the collision matrix of
// its 32 layers (loadable from content).
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

namespace td {

struct PhysicsSettings {
  static constexpr int kLayerCount = 32;

  /// World units are about a metre (pieces are 6 to 30 units), so gravity is the earth's.
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  /// The step the drag conversion assumes; the scene's fixed step.
  float fixedDeltaTime = 1.0f / 60.0f;

  // Sleeping: a dynamic body slower than both thresholds for deactivationTime falls asleep.
  float sleepLinearVelocity = 0.8f;   ///< units/s
  float sleepAngularVelocity = 1.0f;  ///< rad/s
  float deactivationTime = 2.0f;      ///< seconds

  /// Whether ray casts and sphere overlaps report trigger colliders.
  bool queriesHitTriggers = true;
  int solverIterations = 10;
  /// A kinematic node that jumps farther than this (units) in one step was placed, not
  /// moved: its body teleports instead of sweeping everything in the way at that speed.
  float kinematicTeleportDistance = 10.0f;
  /// Cap (rad/s) on the spin game code gives a body (set, or changed by a torque), so that
  /// thrown and blasted things tumble, not whirl.
  float maxAngularVelocity = 7.0f;

  // Capacities, fixed when the world is made. Bullet's pools are sized above the peak
  // contact count of the content so that a step never falls back to the heap.
  int maxBodies = 8192;                ///< rigid bodies in the world at once
  int maxStandaloneColliders = 16384;  ///< static colliders and triggers at once
  int manifoldPoolSize = 32768;        ///< Bullet's contact manifold pool
  int algorithmPoolSize = 32768;       ///< Bullet's collision algorithm pool
  int maxContactPairs = 32768;         ///< touching collider pairs (and Bullet manifolds) tracked for enter/exit
  int maxContactEvents = 8192;         ///< callbacks queued in one step (extra ones are dropped)
  int maxIgnoredPairs = 4096;          ///< IgnoreCollision pairs

  /// Bit j of layerCollisions[i] says whether layer i collides with layer j (symmetric).
  uint32_t layerCollisions[kLayerCount];

  PhysicsSettings();

  bool LayersCollide(int a, int b) const { return ((layerCollisions[a] >> b) & 1u) != 0; }
  void SetLayersCollide(int a, int b, bool collide);

  /// Reads {"matrix": [[...32 booleans or 0/1...], ... up to 32 rows]}: row i, column j says
  /// whether layers i and j collide. Rows or cells that are missing keep their current value;
  /// an asymmetric pair collides only if both cells say so. Bad data is logged as a warning
  /// naming SOURCE and is skipped. Returns false when anything was wrong.
  bool LoadLayerMatrix(const nlohmann::json& json, const char* source = "layer matrix");
};

}  // namespace td
