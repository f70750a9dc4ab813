#include "platform/physics/Joint.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/BodyState.h"
#include "platform/physics/bullet/Convert.h"
#include "platform/physics/bullet/WorldState.h"
#include "platform/scene/Node.h"
#include "platform/system/Log.h"

namespace td {
namespace {

/// The nearest body on the ancestors of NODE (not NODE itself).
Rigidbody* BodyAbove(const Node& node) {
  for (const Node* at = node.parent(); at != nullptr; at = at->parent()) {
    if (Rigidbody* body = at->GetComponent<Rigidbody>()) return body;
  }
  return nullptr;
}

void Unlist(Rigidbody* body, Joint* joint) {
  if (body == nullptr) return;
  auto& joints = body->state().joints;
  joints.erase(std::remove(joints.begin(), joints.end(), joint), joints.end());
  body->RequestPlacement();  // a body kept in Bullet for its joints may leave now
}

void List(Rigidbody* body, Joint* joint) {
  if (body == nullptr) return;
  body->state().joints.push_back(joint);
  body->RequestPlacement();  // a constraint needs its bodies in Bullet, colliders on or off
}

}  // namespace

Joint::Joint() = default;
Joint::~Joint() = default;

void Joint::Awake() {
  body_ = node().GetComponent<Rigidbody>();
  connected_ = connectedBody != nullptr ? connectedBody : BodyAbove(node());
  if (connected_ == body_) connected_ = nullptr;
  if (body_ == nullptr || connected_ == nullptr) {
    Log::Warning("physics: joint on '%s' needs a body on its node and another to hold on to; it does nothing",
                 node().name().c_str());
  }
  List(body_, this);
  List(connected_, this);
  connectedBody = connected_;
  awake_ = true;
}

void Joint::OnEnable() { Refresh(); }
void Joint::OnDisable() { RemoveFromWorld(); }

void Joint::OnDestroy() {
  RemoveFromWorld();
  Unlist(body_, this);
  Unlist(connected_, this);
  body_ = connected_ = nullptr;
  constraint_.reset();
}

void Joint::BodyEntered() { Refresh(); }
void Joint::BodyLeft() { RemoveFromWorld(); }

void Joint::BodyReshaped() {
  if (!constraint_ || !framed_) return;
  btTransform frameA;
  btTransform frameB;
  FramesInBodies(frameA, frameB);
  SetFrames(*constraint_, frameA, frameB);
}

void Joint::BodyGone(Rigidbody& body) {
  RemoveFromWorld();
  // The constraint names the Bullet body that is about to go: it cannot be kept.
  constraint_.reset();
  if (body_ == &body) {
    body_ = nullptr;
    Unlist(connected_, this);
    connected_ = nullptr;
  } else if (connected_ == &body) {
    connected_ = nullptr;
    Unlist(body_, this);
    body_ = nullptr;
  }
  connectedBody = connected_;
}

void Joint::Refresh() {
  if (!awake_) return;
  if (connectedBody != connected_ && !constraint_ && body_ != nullptr && connectedBody != body_) {
    // Set after the joint woke, before it was first made: hold on to that body instead.
    Unlist(connected_, this);
    connected_ = connectedBody;
    List(connected_, this);
  }
  const bool wanted = isActiveAndEnabled() && body_ != nullptr && connected_ != nullptr && body_->state().inBullet &&
                      connected_->state().inBullet;
  if (!wanted) {
    RemoveFromWorld();
    return;
  }
  if (inWorld_) return;
  if (!framed_) {
    // The rest pose is the pose the bodies have now: the joint frame at the anchor, its x
    // axis along the joint's axis, carried into each body's node frame.
    const glm::vec3 position = node().TransformPoint(anchor);
    glm::vec3 direction = node().TransformDirection(axis);
    direction = glm::length(direction) > 1e-6f ? glm::normalize(direction) : glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::quat rotation = glm::rotation(glm::vec3(1.0f, 0.0f, 0.0f), direction);
    const Node& a = body_->node();
    const Node& b = connected_->node();
    positionInA_ = glm::inverse(a.rotation()) * (position - a.position());
    rotationInA_ = glm::inverse(a.rotation()) * rotation;
    positionInB_ = glm::inverse(b.rotation()) * (position - b.position());
    rotationInB_ = glm::inverse(b.rotation()) * rotation;
    framed_ = true;
  }
  btTransform frameA;
  btTransform frameB;
  FramesInBodies(frameA, frameB);
  if (!constraint_) {
    constraint_ = MakeConstraint(*body_->state().body, *connected_->state().body, frameA, frameB);
  } else {
    SetFrames(*constraint_, frameA, frameB);
  }
  ApplyLimits(*constraint_);
  body_->state().world->state().world->addConstraint(constraint_.get(), !enableCollision);
  inWorld_ = true;
}

void Joint::RemoveFromWorld() {
  if (!inWorld_) return;
  inWorld_ = false;
  Rigidbody* any = body_ != nullptr ? body_ : connected_;
  if (any != nullptr && any->state().world != nullptr && constraint_) {
    any->state().world->state().world->removeConstraint(constraint_.get());
  }
}

void Joint::FramesInBodies(btTransform& frameA, btTransform& frameB) const {
  // A body's Bullet frame is its node's frame carried by the body's offset (the shape's centre).
  const detail::BodyState& a = body_->state();
  const detail::BodyState& b = connected_->state();
  const glm::quat toA = glm::inverse(a.offsetRotation);
  const glm::quat toB = glm::inverse(b.offsetRotation);
  frameA = detail::ToBt(toA * (positionInA_ - a.offsetPosition), toA * rotationInA_);
  frameB = detail::ToBt(toB * (positionInB_ - b.offsetPosition), toB * rotationInB_);
}

}  // namespace td
