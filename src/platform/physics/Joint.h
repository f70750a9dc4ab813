// Joint: ties the Rigidbody on this node to a connected one at an anchor, for ragdoll
// bones. The Bullet constraint exists while the joint is enabled and both bodies are in
// the world; HingeJoint and ConeTwistJoint say how the bodies may turn about the anchor.
#pragma once

#include <glm/vec3.hpp>
#include <memory>

#include "platform/scene/Component.h"

namespace td {

class PhysicsWorld;
class Rigidbody;

namespace detail {
struct JointState;
}

class Joint : public Component {
 public:
  ~Joint() override;

  /// The other body; it must outlive the joint or be disconnected first (its removal from
  /// the world removes the constraint, its destruction disconnects the joint).
  Rigidbody* connectedBody() const { return connected_; }
  void SetConnectedBody(Rigidbody* body);
  /// The pivot in this node's local space, and the joint's main axis (local, need not be unit).
  const glm::vec3& anchor() const { return anchor_; }
  void SetAnchor(const glm::vec3& anchor);
  const glm::vec3& axis() const { return axis_; }
  void SetAxis(const glm::vec3& axis);

  /// The constraint is in the world now.
  bool isConnected() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Used by the world.
  detail::JointState& state() const { return *state_; }
  /// Adds or removes the constraint as the joint and its bodies are (at each step).
  void Sync();
  /// Removes the constraint (a body is leaving the world).
  void Disconnect();

 protected:
  Joint();
  /// Makes the subclass's constraint into state() from the two bodies and the joint's frame
  /// in each (implementation files only: the frames are Bullet transforms in state()).
  virtual void Build() = 0;
  /// Rebuilds the constraint after a setting changed.
  void Changed();

 private:
  void Register();
  void Unregister();

  std::unique_ptr<detail::JointState> state_;
  Rigidbody* connected_ = nullptr;
  glm::vec3 anchor_{0.0f};
  glm::vec3 axis_{1.0f, 0.0f, 0.0f};
};

}  // namespace td
