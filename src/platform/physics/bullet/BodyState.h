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
class Node;

namespace detail {

/// Where Bullet has a body. A member of the world is in the main world while it has an enabled
/// collider (or no collider at all, or joints); with every collider switched off a dynamic body
/// drifts on, meeting nothing, in the drift world, and a kinematic one is in neither: it costs
/// the step, the broadphase and the queries nothing until a collider comes back on.
enum class BodyPlace : uint8_t { none, main, drift };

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
  float sleepLinear = -1.0f;  ///< below these it may sleep; below zero, the world's thresholds
  float sleepAngular = -1.0f;
  bool kinematic = false;
  bool interpolate = false;
  bool useGravity = true;
  bool continuous = true;
  bool freezeRotation = false;
  bool inWorld = false;   ///< a member of the world (in its body list)
  bool inBullet = false;  ///< in Bullet's main world (place == main)
  BodyPlace place = BodyPlace::none;
  int index = -1;                     ///< slot in the world's body list
  int placedIndex = -1;               ///< slot in the world's list of placed bodies, -1 when not placed
  int movingIndex = -1;               ///< slot in the world's list of placed dynamic bodies, -1 when not there
  int pendingIndex = -1;              ///< slot in the world's pending list, -1 when nothing is pending
  bool dropPairs = false;             ///< pending: its pairs go (it stopped qualifying for some)
  bool refindPairs = false;           ///< pending: it looks for pairs it did not qualify for
  int depth = 0;                      ///< bodies above it in the hierarchy: poses are written parents first
  const Node* depthParent = nullptr;  ///< the node's parent when DEPTH was worked out
  bool collidersElsewhere = false;    ///< an attached collider sits on another node than the body
  bool kinematicAwake = false;        ///< a kinematic body moved lately: put to sleep once it stops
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
