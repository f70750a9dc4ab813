// The Bullet side of a Joint. Included by physics implementation files only.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>

namespace td {

class PhysicsWorld;

namespace detail {

struct JointState {
  PhysicsWorld* world = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  bool inWorld = false;  ///< the constraint is added to Bullet
  bool registered = false;
  int index = -1;  ///< slot in the world's joint list
  // Filled before Build: the bodies and the joint's frame in each body's frame.
  btRigidBody* bodyA = nullptr;
  btRigidBody* bodyB = nullptr;
  btTransform frameA;
  btTransform frameB;
};

}  // namespace detail
}  // namespace td
