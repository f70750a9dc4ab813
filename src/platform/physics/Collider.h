// Collider: the shape of a node for contacts and queries; it moves with the Rigidbody on its
// node or nearest ancestor, else it is static. A trigger reports overlaps and pushes nothing.
// `enabled` switches it on/off; its node's layer is read when it wakes (as templates set it).
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>

#include "platform/scene/Component.h"

namespace td {

class PhysicsWorld;
class Rigidbody;

namespace detail {
struct ColliderState;
}

class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);

  /// Centre of the shape in the node's local space (scaled with the node).
  const glm::vec3& center() const { return center_; }
  void SetCenter(const glm::vec3& center);

  /// The body this collider moves with; nullptr for a static collider. Set once the
  /// collider has woken.
  Rigidbody* attachedRigidbody() const;

  /// The point on or in the collider nearest to POINT (world space), from the node's
  /// current pose: POINT itself when it lies inside. Exact for boxes, spheres and
  /// capsules; for convex hulls by GJK. Works while the collider is switched off.
  glm::vec3 ClosestPoint(const glm::vec3& point) const;

  /// ClosestPoint in the frame Bullet simulates the shape in, at the scale it was last
  /// sized for (the world's queries use this; game code uses ClosestPoint).
  glm::vec3 ClosestPointInShapeFrame(const glm::vec3& local) const;

  /// World position of the shape's centre and the shape's world rotation.
  glm::vec3 worldCenter() const;
  glm::quat worldRotation() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// The Bullet side (implementation files only).
  detail::ColliderState& state() const { return *state_; }
  /// Builds the Bullet shape if needed and sizes it for the node's current scale.
  void ApplyScale();
  /// Absolute world scale of the node, as the shape is sized with it.
  glm::vec3 ShapeScale() const;
  /// A standalone collider follows its node into Bullet when the node moved.
  void SyncFromNode();

 protected:
  Collider();
  /// Makes the subclass's Bullet shape into state().shape (implementation files only).
  virtual void CreateShape() = 0;
  /// Sizes state().shape for SCALE (the node's absolute world scale).
  virtual void SizeShape(const glm::vec3& scale) = 0;
  /// Nearest point to LOCAL on or in the shape, both in the collider's frame (origin at
  /// the centre, axes of worldRotation(), world units), for a node of absolute scale SCALE.
  virtual glm::vec3 ClosestPointInFrame(const glm::vec3& local, const glm::vec3& scale) const = 0;
  /// Extra rotation of the shape's frame relative to the node (capsule axes).
  virtual glm::quat FrameRotation() const { return glm::quat(1.0f, 0.0f, 0.0f, 0.0f); }
  /// The shape's size changed: resize it and tell the world.
  void ShapeChanged();
  bool registered() const { return registered_; }
  void Register();    ///< joins the world as part of a body or standing alone
  void Unregister();  ///< leaves it (and forgets its contacts)

 private:
  friend class Rigidbody;
  friend class PhysicsWorld;
  void UpdateEnabledFlag();

  std::unique_ptr<detail::ColliderState> state_;
  glm::vec3 center_{0.0f};
  bool isTrigger_ = false;
  bool registered_ = false;
};

}  // namespace td
