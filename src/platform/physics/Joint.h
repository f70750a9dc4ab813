// Joint: holds the body on its node to a connected body at an anchor, as a Bullet constraint.
// The constraint is in the world while both bodies are, the joint enabled and its node active;
// it leaves the world when either body does and comes back with it, so switching a ragdoll on
// and off or destroying it never leaves a constraint behind. Main thread only.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>

#include "platform/scene/Component.h"

class btRigidBody;
class btTransform;
class btTypedConstraint;

namespace td {

class Rigidbody;

class Joint : public Component {
 public:
  Joint();
  ~Joint() override;

  /// The other body; nullptr (before the joint wakes) means the nearest body above this
  /// node. Not owned; the joint lets go of it when that body is destroyed.
  Rigidbody* connectedBody = nullptr;
  /// The joint's point in this node's local space (unscaled units of the node).
  glm::vec3 anchor{0.0f};
  /// The joint's main axis in this node's local space: the twist axis of a cone-twist
  /// joint, the turning axis of a hinge.
  glm::vec3 axis{0.0f, 1.0f, 0.0f};
  /// The two jointed bodies still collide with each other (off by default, as ragdolls want).
  /// Fields take effect when the joint enters the world: set them before it wakes (build the
  /// node inside Scene::BeginBuild / FinishBuild) or switch the joint off and on.
  bool enableCollision = false;

  Rigidbody* body() const { return body_; }
  /// The constraint is in the world now.
  bool inWorld() const { return inWorld_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Called by Rigidbody as a body enters or leaves the world, changes shape or goes away.
  void BodyEntered();
  void BodyLeft();
  void BodyReshaped();
  void BodyGone(Rigidbody& body);

 protected:
  /// Makes the Bullet constraint between A (this node's body) and B with the frames given in
  /// each body's own frame (x axis along the joint's axis).
  virtual std::unique_ptr<btTypedConstraint> MakeConstraint(btRigidBody& bodyA, btRigidBody& bodyB,
                                                            const btTransform& frameA, const btTransform& frameB) = 0;
  /// Puts the subclass's limits on the made constraint.
  virtual void ApplyLimits(btTypedConstraint& constraint) = 0;
  /// Sets new frames on the made constraint (a body's centre moved).
  virtual void SetFrames(btTypedConstraint& constraint, const btTransform& frameA, const btTransform& frameB) = 0;

 private:
  void Refresh();
  void RemoveFromWorld();
  void Forget(Rigidbody*& body);
  void FramesInBodies(btTransform& frameA, btTransform& frameB) const;

  Rigidbody* body_ = nullptr;
  Rigidbody* connected_ = nullptr;
  std::unique_ptr<btTypedConstraint> constraint_;
  // The joint frame relative to each body's node (unscaled), fixed when it is first made, so
  // later re-entries keep the rest pose of the moment the joint was built.
  glm::vec3 positionInA_{0.0f}, positionInB_{0.0f};
  glm::quat rotationInA_{1.0f, 0.0f, 0.0f, 0.0f}, rotationInB_{1.0f, 0.0f, 0.0f, 0.0f};
  bool framed_ = false;
  bool inWorld_ = false;
  bool awake_ = false;
};

}  // namespace td
