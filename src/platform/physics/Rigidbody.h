// Rigidbody: makes its node (and the colliders on it and below it) a simulated body.
// Dynamic bodies move under gravity, forces and contacts and write their pose to the node
// each fixed step (interpolated between steps when asked); kinematic bodies follow their
// node and push dynamic ones. Main thread only, as the whole physics layer.
#pragma once

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>

#include "platform/physics/ForceMode.h"
#include "platform/scene/Component.h"

namespace td {

class Collider;

namespace detail {
struct BodyState;
enum class BodyPlace : uint8_t;
}  // namespace detail

class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  float mass() const;
  void SetMass(float mass);  ///< kilograms-like units; values <= 0 are taken as 0.001
  /// Linear drag per second: each step the velocity is scaled by (1 - drag * dt).
  float drag() const;
  void SetDrag(float drag);
  float angularDrag() const;
  void SetAngularDrag(float drag);
  /// A body slower than LINEAR (units/s) and ANGULAR (rad/s) for the world's deactivation time
  /// falls asleep; by default it takes the world's thresholds.
  void SetSleepThresholds(float linear, float angular);

  /// Units/s. Setting it wakes the body; ignored on a kinematic body.
  glm::vec3 velocity() const;
  void SetVelocity(const glm::vec3& velocity);
  /// Radians/s about the world axes.
  glm::vec3 angularVelocity() const;
  void SetAngularVelocity(const glm::vec3& velocity);

  bool isKinematic() const;
  /// A kinematic body follows its node and ignores forces; a dynamic one is simulated.
  void SetKinematic(bool kinematic);
  /// Interpolation between fixed steps: the node shows the pose blended between the last
  /// two steps at render time instead of jumping once per step.
  bool interpolate() const;
  void SetInterpolate(bool interpolate);
  /// Contacts and torques do not turn the body (an upright figure's capsule stays upright).
  bool freezeRotation() const;
  void SetFreezeRotation(bool freeze);
  bool useGravity() const;
  void SetUseGravity(bool useGravity);
  /// Continuous collision detection (on by default): a body that moves more than about
  /// half its size in one step is swept, so fast small bodies do not pass through walls.
  bool continuousCollision() const;
  void SetContinuousCollision(bool continuous);

  /// The node was moved by something else and put back exactly where it was (an instant
  /// replay shows old poses on the round's own nodes): its pose, and those of its colliders'
  /// nodes, count as the physics left them, so the next step neither teleports the body nor
  /// rewrites the node.
  void AcceptNodePose();
  /// Asleep: at rest for a while and no longer simulated, until woken.
  bool IsSleeping() const;
  void WakeUp();
  void Sleep();

  /// Applied at the centre of mass; wakes the body. No effect on a kinematic body.
  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::force);
  /// World-space torque; in the mass-independent modes, an angular velocity change.
  void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::force);
  /// An explosion at CENTRE: nothing when the centre of mass is farther than RADIUS; else a
  /// force of magnitude FORCE * (1 - d / RADIUS), d the distance from CENTRE to the centre of
  /// mass, along the direction from (CENTRE - (0, UPWARDSMODIFIER, 0)) to the centre of mass
  /// (straight up when they coincide), applied at the centre of mass in MODE. RADIUS <= 0
  /// does nothing. No effect on a kinematic body.
  void AddExplosionForce(float force, const glm::vec3& centre, float radius, float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::force);

  /// The simulated pose: world centre of mass, and the node's position and rotation as
  /// the physics has them (the node itself may show an interpolated pose).
  glm::vec3 worldCenterOfMass() const;
  glm::vec3 position() const;
  glm::quat rotation() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// The Bullet side (implementation files only).
  detail::BodyState& state() const { return *state_; }

  // Used by colliders and the world.
  void AttachCollider(Collider& collider);
  void DetachCollider(Collider& collider);
  /// Rebuilds the shape from the attached colliders (after one was added, removed or resized).
  void RebuildShape();
  /// An attached collider changed size: resize the shape where it is, no re-pairing.
  void RefreshShapeInPlace();
  /// A collider's enabled state changed: update what takes part in contacts.
  void CollidersEnabledChanged();
  /// Something that decides where Bullet has the body changed (colliders, kinematic, joints):
  /// the world looks again before its next step or query.
  void RequestPlacement();
  /// Where Bullet should have the body now (see detail::BodyPlace).
  detail::BodyPlace WantedPlace() const;
  /// Into Bullet's main or drift world. With KEEPPOSE it goes on from its simulated pose (it
  /// comes from the other world); else it starts from its node, sized for its scale now.
  void EnterPlace(detail::BodyPlace place, bool keepPose);
  /// Out of the world Bullet has it in. PAIRSGONE: its pairs were dropped already.
  void LeavePlace(bool pairsGone);
  /// Pose from the node into Bullet (kinematic follow, or a teleport of a dynamic body).
  void SyncFromNode();
  /// Writes the simulated pose to the node (or keeps it for interpolation).
  void WriteToNode();
  void WriteInterpolated(float alpha);

 private:
  void AddToWorld();
  void PlaceAtNode();
  void FitShapeToNode();
  void UpdateDepth(bool always);
  void RemoveFromWorld();
  void ApplyMassProperties();
  void ApplyDamping();
  void ApplySleepThresholds();
  bool CanPush() const;

  std::unique_ptr<detail::BodyState> state_;
};

}  // namespace td
