// The Bullet side of a Rigidbody: the btRigidBody, its compound shape when it carries
// several colliders, its frame relative to its node, and the per-step snapshots.
// Included by physics implementation files only.
#pragma once

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "platform/physics/bullet/PhysicsObject.h"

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

  Collider* colliders = nullptr;    ///< attached solid colliders (intrusive list)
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
  bool inWorld = false;             ///< a member of the world (in its body list)
  bool inBullet = false;            ///< added to Bullet: a body without colliders waits for one or the next step
  int index = -1;                   ///< slot in the world's body list
  int depth = 0;                    ///< bodies above it in the hierarchy: poses are written parents first
  bool collidersElsewhere = false;  ///< an attached collider sits on another node than the body
  uint32_t syncedVersion = 0xffffffffu;
  uint64_t lastMovedStep = 0;

  bool restWritten = false;  ///< asleep, and its resting pose is on the node
  bool restShown = false;    ///< asleep, and an interpolated write has shown the resting pose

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
};

}  // namespace detail
}  // namespace td
