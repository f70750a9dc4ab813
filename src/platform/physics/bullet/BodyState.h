// The Bullet side of a Rigidbody: the btRigidBody, its compound shape when it carries
// several colliders, its frame relative to its node, and the per-step snapshots.
// Included by physics implementation files only.
#pragma once

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/physics/PhysicsObject.h"

namespace td {

class PhysicsWorld;
class Collider;
class Joint;

namespace detail {

struct BodyState {
  PhysicsWorld* world = nullptr;
  btEmptyShape emptyShape;  ///< the shape while no collider is attached
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  PhysicsObject info;

  Collider* colliders = nullptr;  ///< attached solid colliders (intrusive list)
  std::vector<Collider*> children;  ///< compound child index -> collider
  std::vector<Joint*> joints;       ///< joints naming this body (on its node or connected to it)

  // The body's frame (centre of the shape) relative to the node's unscaled world frame.
  glm::vec3 offsetPosition{0.0f};
  glm::quat offsetRotation{1.0f, 0.0f, 0.0f, 0.0f};

  float mass = 1.0f;
  float drag = 0.0f;
  float angularDrag = 0.05f;
  bool kinematic = false;
  bool interpolate = false;
  bool useGravity = true;
  bool continuous = true;
  bool freezeRotation = false;
  bool inWorld = false;
  int index = -1;  ///< slot in the world's body list
  int depth = 0;   ///< bodies above it in the hierarchy: poses are written parents first
  uint32_t syncedVersion = 0xffffffffu;
  uint64_t lastMovedStep = 0;

  // Snapshot taken before each step: what contacts that begin in it report.
  bool wasActive = false;
  glm::vec3 preLinearVelocity{0.0f};
  glm::vec3 preAngularVelocity{0.0f};
  glm::vec3 preCentre{0.0f};

  // Node poses at the last two steps, for interpolation.
  glm::vec3 previousPosition{0.0f};
  glm::vec3 currentPosition{0.0f};
  glm::quat previousRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::quat currentRotation{1.0f, 0.0f, 0.0f, 0.0f};

  // The pose last written to the node: a node that still shows it has not been moved by
  // game code, even when its version changed (it was only rescaled).
  glm::vec3 writtenPosition{0.0f};
  glm::quat writtenRotation{1.0f, 0.0f, 0.0f, 0.0f};
  bool written = false;

  // Mass-independent continuous changes, applied at the next step.
  glm::vec3 pendingAcceleration{0.0f};
  glm::vec3 pendingAngularAcceleration{0.0f};
};

}  // namespace detail
}  // namespace td
