#include "platform/physics/Joint.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/PhysicsAllocator.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/BodyState.h"
#include "platform/physics/bullet/Convert.h"
#include "platform/physics/bullet/JointState.h"
#include "platform/physics/bullet/WorldState.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/system/Log.h"

namespace td {
namespace {

/// The shortest rotation taking +x onto DIRECTION (unit).
glm::quat FromXAxis(const glm::vec3& direction) {
  const glm::vec3 x(1.0f, 0.0f, 0.0f);
  const float cosine = glm::dot(x, direction);
  if (cosine < -0.9999f) return glm::angleAxis(3.14159265f, glm::vec3(0.0f, 1.0f, 0.0f));
  const glm::vec3 axis = glm::cross(x, direction);
  return glm::normalize(glm::quat(1.0f + cosine, axis.x, axis.y, axis.z));
}

}  // namespace

Joint::Joint() : state_(std::make_unique<detail::JointState>()) { PhysicsAllocator::Install(); }

Joint::~Joint() { state_->constraint.reset(); }

void Joint::SetConnectedBody(Rigidbody* body) {
  connected_ = body;
  Changed();
}

void Joint::SetAnchor(const glm::vec3& anchor) {
  anchor_ = anchor;
  Changed();
}

void Joint::SetAxis(const glm::vec3& axis) {
  axis_ = glm::length(axis) > 1e-6f ? axis : glm::vec3(1.0f, 0.0f, 0.0f);
  Changed();
}

bool Joint::isConnected() const { return state_->inWorld; }

void Joint::Awake() {
  state_->world = scene().GetSystem<PhysicsWorld>();
  if (state_->world == nullptr) {
    Log::Warning("physics: joint on '%s' has no PhysicsWorld in its scene; it does nothing", node().name().c_str());
  }
}

void Joint::OnEnable() {
  Register();
  Sync();
}

void Joint::OnDisable() { Disconnect(); }

void Joint::OnDestroy() {
  Disconnect();
  Unregister();
}

void Joint::Register() {
  detail::JointState& s = *state_;
  if (s.registered || s.world == nullptr) return;
  detail::WorldState& world = s.world->state();
  if (static_cast<int>(world.joints.size()) >= world.settings.maxJoints) {
    Log::Warning("physics: more than %d joints; the one on '%s' is left out", world.settings.maxJoints,
                 node().name().c_str());
    return;
  }
  s.index = static_cast<int>(world.joints.size());
  world.joints.push_back(this);
  s.registered = true;
}

void Joint::Unregister() {
  detail::JointState& s = *state_;
  if (!s.registered) return;
  detail::WorldState& world = s.world->state();
  Joint* last = world.joints.back();
  world.joints[static_cast<size_t>(s.index)] = last;
  last->state_->index = s.index;
  world.joints.pop_back();
  s.index = -1;
  s.registered = false;
}

void Joint::Changed() {
  Disconnect();
  if (isActiveAndEnabled()) Sync();
}

void Joint::Disconnect() {
  detail::JointState& s = *state_;
  if (s.inWorld) {
    s.world->state().world->removeConstraint(s.constraint.get());
    s.inWorld = false;
  }
}

void Joint::Sync() {
  detail::JointState& s = *state_;
  if (s.world == nullptr || !isActiveAndEnabled()) return;
  Rigidbody* own = node().GetComponent<Rigidbody>();
  const bool ready = own != nullptr && connected_ != nullptr && own != connected_ && own->state().inBullet &&
                     connected_->state().inBullet;
  if (!ready) {
    Disconnect();
    return;
  }
  if (s.inWorld) return;
  // The frame at the anchor with +x along the axis, seen from each body.
  const glm::vec3 pivot = node().TransformPoint(anchor_);
  const glm::quat turn = node().rotation() * FromXAxis(glm::normalize(axis_));
  const btTransform world = detail::ToBt(pivot, turn);
  s.bodyA = own->state().body.get();
  s.bodyB = connected_->state().body.get();
  s.frameA = s.bodyA->getWorldTransform().inverse() * world;
  s.frameB = s.bodyB->getWorldTransform().inverse() * world;
  s.constraint.reset();
  Build();
  // Bodies joined by a joint do not collide with each other, as bones of one figure.
  s.world->state().world->addConstraint(s.constraint.get(), true);
  s.inWorld = true;
}

}  // namespace td
