// The Bullet side of a Collider: its shape and, when it stands alone (static, or a
// trigger), its own collision object. Included by physics implementation files only.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <glm/vec3.hpp>
#include <memory>

#include "platform/physics/bullet/PhysicsObject.h"

namespace td {

class PhysicsWorld;
class Rigidbody;
class Collider;

namespace detail {

struct ColliderState {
  PhysicsWorld* world = nullptr;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  ///< made when the collider first stands alone
  PhysicsObject info;                         ///< the standalone object's user data

  Rigidbody* body = nullptr;       ///< the body it moves with (solid: part of its shape)
  bool partOfBody = false;         ///< a solid collider attached to BODY
  Collider* nextOnBody = nullptr;  ///< intrusive list of BODY's solid colliders
  int childIndex = -1;             ///< index in BODY's compound shape, or -1

  bool inWorld = false;  ///< standalone object added to the world
  int standaloneIndex = -1;
  uint32_t syncedVersion = 0xffffffffu;  ///< node pose version the Bullet pose was taken from
  glm::vec3 appliedScale{1.0f};          ///< absolute node scale the shape was sized with

  int contactPairs = 0;  ///< entries in the world's contact table naming this collider
  int ignoredPairs = 0;  ///< IgnoreCollision pairs naming this collider
};

}  // namespace detail
}  // namespace td
