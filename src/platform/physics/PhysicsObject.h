// What the physics world knows about one Bullet collision object, without Bullet types:
// the object's user pointer points at one of these. Implementation detail of the layer.
#pragma once

#include <cstdint>

namespace td {

class Collider;
class Rigidbody;

namespace detail {

enum PhysicsObjectFlags : uint8_t {
  kObjectEnabled = 1,   ///< its collider(s) are enabled: it takes part in contacts and queries
  kObjectTrigger = 2,   ///< a trigger collider: reports overlaps, no response
  kObjectHasBody = 4,   ///< a rigid body, or a trigger carried by one
  kObjectDynamic = 8,   ///< a dynamic (non-kinematic) body
  kObjectIgnores = 16,  ///< one of its colliders is in an IgnoreCollision pair
  kObjectCompound = 32, ///< a body with several colliders: the part index names the collider
  kObjectCcd = 64,      ///< uses continuous collision detection (may own predictive manifolds)
  kObjectGoing = 128,   ///< a body being destroyed: colliders no longer attach to it
};

struct PhysicsObject {
  Collider* collider = nullptr;  ///< the one collider, or nullptr for a compound body
  Rigidbody* body = nullptr;     ///< the body it is or moves with; nullptr for a static collider
  int layer = 0;
  uint8_t flags = 0;

  bool Has(uint8_t flag) const { return (flags & flag) != 0; }
  void Set(uint8_t flag, bool on) { flags = on ? static_cast<uint8_t>(flags | flag) : static_cast<uint8_t>(flags & ~flag); }
};

}  // namespace detail
}  // namespace td
