// What the physics world knows about one Bullet collision object, without Bullet types:
// the object's user pointer points at one of these. Implementation detail of the layer.
#pragma once

#include <cstdint>

class btCollisionObject;

namespace td {

class Collider;
class Rigidbody;

namespace detail {

enum PhysicsObjectFlags : uint8_t {
  kObjectEnabled = 1,    ///< its collider(s) are enabled: it takes part in contacts and queries
  kObjectTrigger = 2,    ///< a trigger collider: reports overlaps, no response
  kObjectHasBody = 4,    ///< a rigid body, or a trigger carried by one
  kObjectDynamic = 8,    ///< a dynamic (non-kinematic) body
  kObjectIgnores = 16,   ///< one of its colliders is in an IgnoreCollision pair
  kObjectCompound = 32,  ///< a body with several colliders: the part index names the collider
  kObjectCcd = 64,       ///< uses continuous collision detection (may own predictive manifolds)
  kObjectGoing = 128,    ///< a body being destroyed: colliders no longer attach to it
};

/// The flags and layer are also published into the Bullet object's user indices (flags |
/// layer << 8, and the body's id), so that the per-pair checks of every step read only
/// memory Bullet has just touched.
struct PhysicsObject {
  Collider* collider = nullptr;         ///< the one collider, or nullptr for a compound body
  Rigidbody* body = nullptr;            ///< the body it is or moves with; nullptr for a static collider
  btCollisionObject* object = nullptr;  ///< the Bullet object this describes
  int bodyId = 0;                       ///< unique per body (0: none); shared by the triggers it carries
  int layer = 0;
  uint8_t flags = 0;

  bool Has(uint8_t flag) const { return (flags & flag) != 0; }
  void Set(uint8_t flag, bool on) {
    flags = on ? static_cast<uint8_t>(flags | flag) : static_cast<uint8_t>(flags & ~flag);
    Publish();
  }
  void SetLayer(int newLayer) {
    layer = newLayer;
    Publish();
  }
  /// Writes flags, layer and body id into the Bullet object.
  void Publish() const;

  static int NextBodyId();
};

/// Packed user index of a Bullet object.
constexpr int kPackedLayerShift = 8;
/// Set for a moment in the packed index of an object whose pairs are being dropped in one pass.
constexpr int kDropMark = 1 << 20;
inline uint8_t PackedFlags(int packed) { return static_cast<uint8_t>(packed & 0xff); }
inline int PackedLayer(int packed) { return (packed >> kPackedLayerShift) & 31; }

}  // namespace detail
}  // namespace td
