#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsAllocator.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/bullet/BodyState.h"
#include "platform/physics/bullet/ColliderState.h"
#include "platform/physics/bullet/Convert.h"
#include "platform/physics/bullet/WorldState.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/system/Log.h"

namespace td {
namespace {

constexpr float kMinimumMass = 0.001f;
// Inertia of a body with no collider yet: a sphere of this radius.
constexpr float kEmptyInertiaRadius = 0.5f;
// A node within this of the pose a body last wrote to it has not been moved by game code.
constexpr float kSamePosition = 1e-3f;
constexpr float kSameRotation = 1e-6f;  // 1 - |dot| of the two rotations

/// Bullet scales velocity by (1 - damping)^dt each step; the game's drag scales it by
/// (1 - drag * dt). The damping that gives the same per-step factor.
float DampingFor(float drag, float dt) {
  const float perStep = 1.0f - std::max(0.0f, drag) * dt;
  if (perStep <= 0.0f) return 1.0f;
  return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
}

/// Bodies on the ancestors of NODE.
int BodyDepth(const Node& node) {
  int depth = 0;
  for (const Node* at = node.parent(); at != nullptr; at = at->parent()) {
    if (at->GetComponent<Rigidbody>() != nullptr) ++depth;
  }
  return depth;
}

bool GoingWithNode(const Node& node) {
  for (const Node* at = &node; at != nullptr; at = at->parent()) {
    if (at->destroyRequested()) return true;
  }
  return false;
}

/// Calls VISIT on every collider on NODE and below.
template <class Visit>
void ForEachColliderBelow(Node& node, Visit&& visit) {
  for (int i = 0; i < node.componentCount(); ++i) {
    if (auto* collider = dynamic_cast<Collider*>(&node.component(i))) visit(*collider);
  }
  for (int i = 0; i < node.childCount(); ++i) ForEachColliderBelow(node.child(i), visit);
}

}  // namespace

Rigidbody::Rigidbody() : state_(std::make_unique<detail::BodyState>()) {
  PhysicsAllocator::Install();
  detail::BodyState& s = *state_;
  btRigidBody::btRigidBodyConstructionInfo info(s.mass, nullptr, &s.emptyShape, btVector3(0.1f, 0.1f, 0.1f));
  s.body = std::make_unique<btRigidBody>(info);
  s.body->setUserPointer(&s.info);
  s.info.object = s.body.get();
  s.info.bodyId = detail::PhysicsObject::NextBodyId();
  s.info.body = this;
  s.info.Set(detail::kObjectHasBody, true);
  s.info.Set(detail::kObjectDynamic, true);
}

Rigidbody::~Rigidbody() {
  state_->compound.reset();
  state_->body.reset();
}

// ---- Lifecycle ---------------------------------------------------------------------------

void Rigidbody::Awake() {
  detail::BodyState& s = *state_;
  s.world = scene().GetSystem<PhysicsWorld>();
  if (s.world == nullptr) {
    Log::Warning("physics: rigidbody on '%s' has no PhysicsWorld in its scene; it does nothing", node().name().c_str());
    return;
  }
  ApplySleepThresholds();
  ApplyDamping();
  // Colliders that woke before this body (earlier on the node, or added before it) stand
  // alone or ride a farther body: bring the ones that now belong to it over.
  ForEachColliderBelow(node(), [this](Collider& collider) {
    if (!collider.registered() || collider.state().body == this) return;
    Node* at = &collider.node();
    Rigidbody* nearest = nullptr;
    for (; at != nullptr && nearest == nullptr; at = at->parent()) nearest = at->GetComponent<Rigidbody>();
    if (nearest != this) return;
    collider.Unregister();
    collider.Register();
  });
  RebuildShape();
}

void Rigidbody::OnEnable() { AddToWorld(); }
void Rigidbody::OnDisable() { RemoveFromWorld(); }

void Rigidbody::OnDestroy() {
  detail::BodyState& s = *state_;
  for (Joint* joint : s.joints) joint->BodyGone(*this);
  s.joints.clear();
  s.info.Set(detail::kObjectGoing, true);
  RemoveFromWorld();
  if (s.world == nullptr) return;
  // Its colliders stand alone (or join a body above) from now on, as when a body is removed.
  ForEachColliderBelow(node(), [this](Collider& collider) {
    if (collider.registered() && collider.state().body == this) {
      collider.Unregister();
      if (!GoingWithNode(collider.node())) collider.Register();
    }
  });
  s.world = nullptr;
}

// ---- World membership --------------------------------------------------------------------

namespace {

/// Appends BODY to LIST and notes its slot in the member SLOT of its state (nothing if listed).
void Enlist(std::vector<Rigidbody*>& list, Rigidbody& body, int detail::BodyState::*slot) {
  int& at = body.state().*slot;
  if (at >= 0) return;
  at = static_cast<int>(list.size());
  list.push_back(&body);
}

/// Takes BODY off LIST in O(1): the last entry takes its slot.
void Delist(std::vector<Rigidbody*>& list, Rigidbody& body, int detail::BodyState::*slot) {
  int& at = body.state().*slot;
  if (at < 0) return;
  Rigidbody* last = list.back();
  list[static_cast<size_t>(at)] = last;
  last->state().*slot = at;
  list.pop_back();
  at = -1;
}

}  // namespace

void Rigidbody::AddToWorld() {
  detail::BodyState& s = *state_;
  if (s.inWorld || s.world == nullptr || s.info.Has(detail::kObjectGoing)) return;
  detail::WorldState& world = s.world->state();
  if (static_cast<int>(world.bodies.size()) >= world.settings.maxBodies) {
    Log::Warning("physics: more than %d rigid bodies; '%s' is left out", world.settings.maxBodies,
                 node().name().c_str());
    return;
  }
  s.inWorld = true;
  UpdateDepth(true);
  s.index = static_cast<int>(world.bodies.size());
  world.bodies.push_back(this);
  // Flags first: the broadphase filters the pairs it finds when the body joins. It joins
  // Bullet at the world's next step or query, when its colliders have woken and game code
  // has set it up: a body made, hidden and switched off in one go never costs Bullet a thing.
  CollidersEnabledChanged();
  RequestPlacement();
}

void Rigidbody::UpdateDepth(bool always) {
  detail::BodyState& s = *state_;
  // Bodies nest rarely and move under another parent more rarely still: the walk up the
  // tree is taken again only when the node's parent changed.
  if (!always && node().parent() == s.depthParent) return;
  s.depthParent = node().parent();
  s.depth = BodyDepth(node());
}

void Rigidbody::PlaceAtNode() {
  detail::BodyState& s = *state_;
  btRigidBody& body = *s.body;
  const btTransform transform =
      detail::ToBt(node().position() + node().rotation() * s.offsetPosition, node().rotation() * s.offsetRotation);
  body.setWorldTransform(transform);
  body.setInterpolationWorldTransform(transform);
  s.previousPosition = s.currentPosition = node().position();
  s.previousRotation = s.currentRotation = node().rotation();
  s.syncedVersion = node().poseVersion();
  for (Collider* c = s.colliders; c != nullptr; c = c->state().nextOnBody)
    c->state().syncedVersion = c->node().poseVersion();
}

void Rigidbody::AcceptNodePose() {
  detail::BodyState& s = *state_;
  s.syncedVersion = node().poseVersion();
  for (Collider* c = s.colliders; c != nullptr; c = c->state().nextOnBody)
    c->state().syncedVersion = c->node().poseVersion();
}

void Rigidbody::FitShapeToNode() {
  detail::BodyState& s = *state_;
  bool rescaled = false;
  for (Collider* c = s.colliders; c != nullptr && !rescaled; c = c->state().nextOnBody)
    rescaled = c->ShapeScale() != c->state().appliedScale;
  if (!rescaled) return;
  if (s.info.Has(detail::kObjectCompound)) {
    RebuildShape();
  } else {
    s.colliders->ApplyScale();
    RefreshShapeInPlace();
  }
}

void Rigidbody::RequestPlacement() {
  detail::BodyState& s = *state_;
  // Only members are listed: leaving the world takes a body off the list for good.
  if (s.world == nullptr || !s.inWorld) return;
  Enlist(s.world->state().pending, *this, &detail::BodyState::pendingIndex);
}

detail::BodyPlace Rigidbody::WantedPlace() const {
  const detail::BodyState& s = *state_;
  if (!s.inWorld || s.world == nullptr || s.info.Has(detail::kObjectGoing)) return detail::BodyPlace::none;
  // A body without colliders is simulated bare; a constraint needs both its bodies in Bullet.
  if (s.colliders == nullptr || s.info.Has(detail::kObjectEnabled) || !s.joints.empty()) return detail::BodyPlace::main;
  return s.kinematic ? detail::BodyPlace::none : detail::BodyPlace::drift;
}

void Rigidbody::EnterPlace(detail::BodyPlace place, bool keepPose) {
  detail::BodyState& s = *state_;
  if (place == detail::BodyPlace::none || s.place != detail::BodyPlace::none) return;
  detail::WorldState& world = s.world->state();
  btRigidBody& body = *s.body;
  if (!keepPose) {
    // While Bullet did not have it the node was the truth: it starts there, at its size there.
    FitShapeToNode();
    PlaceAtNode();
  }
  const int group = static_cast<int>(1u << s.info.layer);
  if (place == detail::BodyPlace::main) {
    world.world->AddBody(body, group, -1);
    s.inBullet = true;
  } else {
    world.drift->addRigidBody(&body, group, -1);
  }
  s.place = place;
  Enlist(world.placed, *this, &detail::BodyState::placedIndex);
  if (s.kinematic) {
    body.forceActivationState(ISLAND_SLEEPING);
    s.kinematicAwake = false;
  } else {
    if (!keepPose) body.activate(true);
    if (!s.useGravity) body.setGravity(btVector3(0.0f, 0.0f, 0.0f));
    Enlist(world.moving, *this, &detail::BodyState::movingIndex);
  }
  s.restWritten = false;
  s.restShown = false;
  // Its joints come back with it (a constraint needs both bodies in Bullet).
  if (place == detail::BodyPlace::main) {
    for (size_t i = 0; i < s.joints.size(); ++i) s.joints[i]->BodyEntered();
  }
}

void Rigidbody::LeavePlace(bool pairsGone) {
  detail::BodyState& s = *state_;
  if (s.place == detail::BodyPlace::none) return;
  detail::WorldState& world = s.world->state();
  if (s.place == detail::BodyPlace::main) {
    // Joints leave first: Bullet must never solve a constraint on a body outside the world.
    for (size_t i = 0; i < s.joints.size(); ++i) s.joints[i]->BodyLeft();
    if (!pairsGone) world.DropManifolds(*s.body);
    world.world->RemoveBody(*s.body);
    s.inBullet = false;
  } else {
    world.drift->removeRigidBody(s.body.get());
  }
  s.place = detail::BodyPlace::none;
  s.kinematicAwake = false;
  Delist(world.placed, *this, &detail::BodyState::placedIndex);
  Delist(world.moving, *this, &detail::BodyState::movingIndex);
}

void Rigidbody::RemoveFromWorld() {
  detail::BodyState& s = *state_;
  if (!s.inWorld) return;
  detail::WorldState& world = s.world->state();
  for (Collider* c = s.colliders; c != nullptr; c = c->state().nextOnBody) world.ForgetContacts(*c);
  LeavePlace(false);
  Delist(world.pending, *this, &detail::BodyState::pendingIndex);
  s.dropPairs = s.refindPairs = false;
  Rigidbody* last = world.bodies.back();
  world.bodies[static_cast<size_t>(s.index)] = last;
  last->state_->index = s.index;
  world.bodies.pop_back();
  s.index = -1;
  s.inWorld = false;
  s.info.Set(detail::kObjectEnabled, false);
}

// ---- Shape -------------------------------------------------------------------------------

void Rigidbody::AttachCollider(Collider& collider) {
  detail::BodyState& s = *state_;
  collider.state().nextOnBody = s.colliders;
  s.colliders = &collider;
  RebuildShape();
}

void Rigidbody::DetachCollider(Collider& collider) {
  detail::BodyState& s = *state_;
  Collider** link = &s.colliders;
  while (*link != nullptr && *link != &collider) link = &(*link)->state().nextOnBody;
  if (*link == &collider) *link = collider.state().nextOnBody;
  collider.state().nextOnBody = nullptr;
  collider.state().childIndex = -1;
  RebuildShape();
}

void Rigidbody::RebuildShape() {
  detail::BodyState& s = *state_;
  if (s.world == nullptr || s.info.Has(detail::kObjectGoing)) return;
  btRigidBody& body = *s.body;
  // Bullet's pair algorithms are made for the shapes they meet: a new shape needs new pairs.
  // The body stays where it is; its pairs go now and are found again below.
  detail::WorldState& world = s.world->state();
  const bool inMain = s.inBullet;
  if (inMain) world.DropManifolds(body);

  int attached = 0;
  int enabled = 0;
  for (Collider* c = s.colliders; c != nullptr; c = c->state().nextOnBody) {
    ++attached;
    if (c->isActiveAndEnabled()) ++enabled;
  }
  const glm::vec3 nodePosition = node().position();
  const glm::quat nodeRotation = node().rotation();
  const glm::quat toNode = glm::inverse(nodeRotation);
  s.children.clear();
  s.info.Set(detail::kObjectCompound, false);
  s.info.collider = nullptr;
  s.info.SetLayer(node().layer());
  s.collidersElsewhere = false;
  for (Collider* c = s.colliders; c != nullptr; c = c->state().nextOnBody)
    s.collidersElsewhere |= &c->node() != &node();
  if (attached == 0) {
    body.setCollisionShape(&s.emptyShape);
    s.offsetPosition = glm::vec3(0.0f);
    s.offsetRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  } else if (attached == 1) {
    // The common case: the collider's own shape, the body's frame at its centre.
    Collider& collider = *s.colliders;
    collider.ApplyScale();
    body.setCollisionShape(collider.state().shape.get());
    s.offsetPosition = toNode * (collider.worldCenter() - nodePosition);
    s.offsetRotation = toNode * collider.worldRotation();
    s.info.collider = &collider;
    s.info.SetLayer(collider.node().layer());
    collider.state().childIndex = -1;
  } else {
    if (!s.compound) s.compound = std::make_unique<btCompoundShape>(false, attached);
    while (s.compound->getNumChildShapes() > 0)
      s.compound->removeChildShapeByIndex(s.compound->getNumChildShapes() - 1);
    glm::vec3 centre(0.0f);
    for (Collider* c = s.colliders; c != nullptr; c = c->state().nextOnBody) {
      if (c->isActiveAndEnabled()) centre += c->worldCenter();
    }
    centre = enabled > 0 ? centre / static_cast<float>(enabled) : nodePosition;
    s.offsetPosition = toNode * (centre - nodePosition);
    s.offsetRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    for (Collider* c = s.colliders; c != nullptr; c = c->state().nextOnBody) {
      c->state().childIndex = -1;
      if (!c->isActiveAndEnabled()) continue;
      c->ApplyScale();
      const btTransform local = detail::ToBt(toNode * (c->worldCenter() - centre), toNode * c->worldRotation());
      c->state().childIndex = static_cast<int>(s.children.size());
      s.compound->addChildShape(local, c->state().shape.get());
      s.children.push_back(c);
    }
    s.compound->recalculateLocalAabb();
    body.setCollisionShape(s.compound.get());
    s.info.Set(detail::kObjectCompound, true);
  }
  ApplyMassProperties();
  const btTransform transform =
      detail::ToBt(nodePosition + nodeRotation * s.offsetPosition, nodeRotation * s.offsetRotation);
  body.setWorldTransform(transform);
  body.setInterpolationWorldTransform(transform);
  if (s.place == detail::BodyPlace::main) {
    world.world->updateSingleAabb(&body);
  } else if (s.place == detail::BodyPlace::drift) {
    world.drift->updateSingleAabb(&body);
  }
  CollidersEnabledChanged();
  // The body's frame may have moved against its node: joints re-seat their frames.
  for (size_t i = 0; i < s.joints.size(); ++i) s.joints[i]->BodyReshaped();
  if (inMain && s.inBullet && s.info.Has(detail::kObjectEnabled)) world.RefindPairs(body);
  RequestPlacement();
}

void Rigidbody::RefreshShapeInPlace() {
  detail::BodyState& s = *state_;
  if (s.world == nullptr) return;
  if (s.info.Has(detail::kObjectCompound)) {
    // The children's offsets depend on their sizes and scales: rebuild the compound.
    RebuildShape();
    return;
  }
  // A moving body keeps its simulated pose: the node may show a pose blended between steps,
  // and resizing a collider must not pull the body back to it.
  const bool simulated = s.inWorld && !s.kinematic;
  const glm::vec3 basePosition = simulated ? position() : node().position();
  const glm::quat baseRotation = simulated ? rotation() : node().rotation();
  if (s.colliders != nullptr) {
    Collider& collider = *s.colliders;
    s.offsetPosition = glm::inverse(node().rotation()) * (collider.worldCenter() - node().position());
    s.offsetRotation = glm::inverse(node().rotation()) * collider.worldRotation();
  }
  ApplyMassProperties();
  btRigidBody& body = *s.body;
  const btTransform transform =
      detail::ToBt(basePosition + baseRotation * s.offsetPosition, baseRotation * s.offsetRotation);
  body.setWorldTransform(transform);
  if (s.place != detail::BodyPlace::none) {
    detail::WorldState& world = s.world->state();
    if (s.place == detail::BodyPlace::main) {
      world.world->updateSingleAabb(&body);
    } else {
      world.drift->updateSingleAabb(&body);
    }
    if (!s.kinematic) body.activate(true);
  }
  for (size_t i = 0; i < s.joints.size(); ++i) s.joints[i]->BodyReshaped();
}

void Rigidbody::CollidersEnabledChanged() {
  detail::BodyState& s = *state_;
  bool anyEnabled = false;
  if (s.info.Has(detail::kObjectCompound)) {
    // A compound holds only its enabled colliders: a change means a new compound.
    int enabled = 0;
    for (Collider* c = s.colliders; c != nullptr; c = c->state().nextOnBody) {
      if (c->isActiveAndEnabled()) ++enabled;
    }
    if (enabled != static_cast<int>(s.children.size())) {
      RebuildShape();
      return;
    }
    anyEnabled = enabled > 0;
  } else {
    anyEnabled = s.colliders != nullptr && s.colliders->isActiveAndEnabled();
  }
  bool ignores = false;
  for (Collider* c = s.colliders; c != nullptr; c = c->state().nextOnBody) ignores |= c->state().ignoredPairs > 0;
  s.info.Set(detail::kObjectIgnores, ignores);
  const bool enabled = s.inWorld && anyEnabled;
  if (s.info.Has(detail::kObjectEnabled) == enabled) return;
  s.info.Set(detail::kObjectEnabled, enabled);
  // Switched on: the broadphase turned its neighbours away while it was off. Switched off:
  // its contact points must not hold anything up any more, and with its last collider off it
  // leaves Bullet. Both wait for the world's next step or query, with whatever else changed.
  if (s.inBullet) {
    if (enabled) {
      s.refindPairs = true;
    } else {
      s.dropPairs = true;
    }
  }
  RequestPlacement();
}

void Rigidbody::ApplyMassProperties() {
  detail::BodyState& s = *state_;
  btRigidBody& body = *s.body;
  if (s.kinematic) {
    body.setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
    // setMassProps leaves the world-space inverse inertia as it was: without this the
    // solver lets a kinematic body (made dynamic with a default inertia) turn away from
    // a hit, takes almost none of the impulse, and whatever strikes it passes through.
    body.updateInertiaTensor();
    body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setCcdMotionThreshold(0.0f);
    s.info.Set(detail::kObjectCcd, false);
  } else {
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    btCollisionShape* shape = body.getCollisionShape();
    if (shape == &s.emptyShape || (s.info.Has(detail::kObjectCompound) && s.children.empty())) {
      const float i = 0.4f * s.mass * kEmptyInertiaRadius * kEmptyInertiaRadius;
      inertia.setValue(i, i, i);
    } else {
      shape->calculateLocalInertia(s.mass, inertia);
    }
    body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setMassProps(s.mass, inertia);
    body.updateInertiaTensor();
    // Continuous collision: sweep a sphere inside the shape when the body moves more than
    // half its smallest half-size in a step.
    bool ccd = false;
    if (s.continuous && shape != &s.emptyShape) {
      btTransform identity;
      identity.setIdentity();
      btVector3 low;
      btVector3 high;
      shape->getAabb(identity, low, high);
      const btVector3 half = (high - low) * 0.5f;
      const float inner = std::max(0.001f, std::min(half.x(), std::min(half.y(), half.z())));
      body.setCcdMotionThreshold(inner * 0.5f);
      body.setCcdSweptSphereRadius(inner * 0.8f);
      ccd = true;
    } else {
      body.setCcdMotionThreshold(0.0f);
    }
    s.info.Set(detail::kObjectCcd, ccd);
  }
  s.info.Set(detail::kObjectDynamic, !s.kinematic);
}

void Rigidbody::ApplySleepThresholds() {
  detail::BodyState& s = *state_;
  if (s.world == nullptr) return;
  const PhysicsSettings& settings = s.world->settings();
  s.body->setSleepingThresholds(s.sleepLinear >= 0.0f ? s.sleepLinear : settings.sleepLinearVelocity,
                                s.sleepAngular >= 0.0f ? s.sleepAngular : settings.sleepAngularVelocity);
}

void Rigidbody::SetSleepThresholds(float linear, float angular) {
  state_->sleepLinear = std::max(0.0f, linear);
  state_->sleepAngular = std::max(0.0f, angular);
  ApplySleepThresholds();
}

void Rigidbody::ApplyDamping() {
  detail::BodyState& s = *state_;
  const float dt = s.world != nullptr ? s.world->settings().fixedDeltaTime : 1.0f / 60.0f;
  s.body->setDamping(DampingFor(s.drag, dt), DampingFor(s.angularDrag, dt));
}

// ---- Properties --------------------------------------------------------------------------

float Rigidbody::mass() const { return state_->mass; }

void Rigidbody::SetMass(float mass) {
  state_->mass = std::max(kMinimumMass, mass);
  ApplyMassProperties();
}

float Rigidbody::drag() const { return state_->drag; }
void Rigidbody::SetDrag(float drag) {
  state_->drag = std::max(0.0f, drag);
  ApplyDamping();
}
float Rigidbody::angularDrag() const { return state_->angularDrag; }
void Rigidbody::SetAngularDrag(float drag) {
  state_->angularDrag = std::max(0.0f, drag);
  ApplyDamping();
}

glm::vec3 Rigidbody::velocity() const { return detail::ToGlm(state_->body->getLinearVelocity()); }

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
  if (state_->kinematic) return;
  state_->body->setLinearVelocity(detail::ToBt(velocity));
  state_->body->activate(true);
}

glm::vec3 Rigidbody::angularVelocity() const { return detail::ToGlm(state_->body->getAngularVelocity()); }

void Rigidbody::SetAngularVelocity(const glm::vec3& velocity) {
  if (state_->kinematic || state_->freezeRotation) return;
  glm::vec3 clamped = velocity;
  const float limit = state_->world != nullptr ? state_->world->settings().maxAngularVelocity : 7.0f;
  const float length = glm::length(clamped);
  if (length > limit) clamped *= limit / length;
  state_->body->setAngularVelocity(detail::ToBt(clamped));
  state_->body->activate(true);
}

bool Rigidbody::isKinematic() const { return state_->kinematic; }

void Rigidbody::SetKinematic(bool kinematic) {
  detail::BodyState& s = *state_;
  if (s.kinematic == kinematic) return;
  btRigidBody& body = *s.body;
  if (kinematic && s.inWorld && s.interpolate) {
    // The node may show a blended pose: settle it on the simulated one.
    node().SetPose(position(), rotation());
    s.syncedVersion = node().poseVersion();
  }
  s.kinematic = kinematic;
  s.written = false;
  s.restShown = false;
  if (kinematic) {
    body.setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    body.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
  }
  ApplyMassProperties();
  if (s.world == nullptr) return;
  detail::WorldState& world = s.world->state();
  if (s.inBullet) {
    body.setInterpolationWorldTransform(body.getWorldTransform());
    if (kinematic) {
      world.world->MakeKinematic(body);
      body.forceActivationState(ISLAND_SLEEPING);
      s.kinematicAwake = false;
      // Its contacts with static and kinematic neighbours stop here (at the world's next look).
      s.dropPairs = true;
    } else {
      world.world->MakeDynamic(body);
      if (!s.useGravity) body.setGravity(btVector3(0.0f, 0.0f, 0.0f));
      body.forceActivationState(ACTIVE_TAG);
      body.activate(true);
      s.previousPosition = s.currentPosition = node().position();
      s.previousRotation = s.currentRotation = node().rotation();
      // Pairs with the kinematic and static neighbours were refused while it was kinematic.
      if (s.info.Has(detail::kObjectEnabled)) s.refindPairs = true;
    }
  }
  if (s.place != detail::BodyPlace::none) {
    if (kinematic) {
      Delist(world.moving, *this, &detail::BodyState::movingIndex);
    } else {
      Enlist(world.moving, *this, &detail::BodyState::movingIndex);
    }
  }
  RequestPlacement();
}

bool Rigidbody::interpolate() const { return state_->interpolate; }
void Rigidbody::SetInterpolate(bool interpolate) {
  detail::BodyState& s = *state_;
  if (s.interpolate == interpolate) return;
  s.interpolate = interpolate;
  s.restShown = false;
  s.previousPosition = s.currentPosition;
  s.previousRotation = s.currentRotation;
}

bool Rigidbody::freezeRotation() const { return state_->freezeRotation; }
void Rigidbody::SetFreezeRotation(bool freeze) {
  detail::BodyState& s = *state_;
  s.freezeRotation = freeze;
  s.body->setAngularFactor(freeze ? 0.0f : 1.0f);
  if (freeze) s.body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
}

bool Rigidbody::useGravity() const { return state_->useGravity; }
void Rigidbody::SetUseGravity(bool useGravity) {
  detail::BodyState& s = *state_;
  s.useGravity = useGravity;
  btRigidBody& body = *s.body;
  if (useGravity) {
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    if (s.world != nullptr) body.setGravity(detail::ToBt(s.world->gravity()));
  } else {
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0.0f, 0.0f, 0.0f));
  }
}

bool Rigidbody::continuousCollision() const { return state_->continuous; }
void Rigidbody::SetContinuousCollision(bool continuous) {
  state_->continuous = continuous;
  ApplyMassProperties();
}

bool Rigidbody::IsSleeping() const {
  const detail::BodyState& s = *state_;
  return s.inWorld && s.body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
  detail::BodyState& s = *state_;
  if (!s.inWorld) return;
  s.body->activate(true);
  if (s.kinematic && s.world != nullptr) {
    // Put to sleep again once it has stood still for a step, like a kinematic body moved.
    s.lastMovedStep = s.world->state().step;
    s.kinematicAwake = true;
  }
}

void Rigidbody::Sleep() {
  detail::BodyState& s = *state_;
  if (!s.inWorld) return;
  s.body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
  s.body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
  s.body->forceActivationState(ISLAND_SLEEPING);
}

// ---- Forces ------------------------------------------------------------------------------

bool Rigidbody::CanPush() const { return !state_->kinematic && state_->inWorld; }

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
  if (!CanPush()) return;
  detail::BodyState& s = *state_;
  btRigidBody& body = *s.body;
  switch (mode) {
    case ForceMode::force: body.applyCentralForce(detail::ToBt(force)); break;
    case ForceMode::acceleration:
      // As a force of m * a: the step then changes the velocity by a * dt.
      body.applyCentralForce(detail::ToBt(force) * s.mass);
      break;
    case ForceMode::impulse: body.applyCentralImpulse(detail::ToBt(force)); break;
    case ForceMode::velocityChange: body.setLinearVelocity(body.getLinearVelocity() + detail::ToBt(force)); break;
  }
  body.activate(true);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
  if (!CanPush()) return;
  detail::BodyState& s = *state_;
  btRigidBody& body = *s.body;
  switch (mode) {
    case ForceMode::force: body.applyTorque(detail::ToBt(torque)); break;
    case ForceMode::acceleration: {
      // As the torque that gives this angular acceleration: I * alpha, I in world axes.
      btMatrix3x3 inverseInertia = body.getInvInertiaTensorWorld();
      if (std::abs(inverseInertia.determinant()) > 1e-12f) {
        body.applyTorque(inverseInertia.inverse() * detail::ToBt(torque));
      }
      break;
    }
    case ForceMode::impulse:
      body.applyTorqueImpulse(detail::ToBt(torque));
      SetAngularVelocity(angularVelocity());  // clamps
      break;
    case ForceMode::velocityChange: SetAngularVelocity(angularVelocity() + torque); break;
  }
  body.activate(true);
}

void Rigidbody::AddExplosionForce(float force, const glm::vec3& centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
  if (!CanPush() || radius <= 0.0f) return;
  const glm::vec3 mass = worldCenterOfMass();
  const float distance = glm::length(mass - centre);
  if (distance > radius) return;
  const float magnitude = force * (1.0f - distance / radius);
  const glm::vec3 from = centre - glm::vec3(0.0f, upwardsModifier, 0.0f);
  glm::vec3 direction = mass - from;
  const float length = glm::length(direction);
  direction = length > 1e-6f ? direction / length : glm::vec3(0.0f, 1.0f, 0.0f);
  AddForce(direction * magnitude, mode);
}

// ---- Pose --------------------------------------------------------------------------------

glm::vec3 Rigidbody::worldCenterOfMass() const {
  const detail::BodyState& s = *state_;
  // Out of Bullet (on its way in, or kinematic with its colliders off) the node is the truth.
  if (s.place != detail::BodyPlace::none) return detail::ToGlm(s.body->getCenterOfMassPosition());
  return node().position() + node().rotation() * s.offsetPosition;
}

glm::vec3 Rigidbody::position() const {
  const detail::BodyState& s = *state_;
  if (s.place == detail::BodyPlace::none) return node().position();
  const btTransform& t = s.body->getWorldTransform();
  const glm::quat nodeRotation = detail::ToGlm(t.getRotation()) * glm::inverse(s.offsetRotation);
  return detail::ToGlm(t.getOrigin()) - nodeRotation * s.offsetPosition;
}

glm::quat Rigidbody::rotation() const {
  const detail::BodyState& s = *state_;
  if (s.place == detail::BodyPlace::none) return node().rotation();
  return glm::normalize(detail::ToGlm(s.body->getWorldTransform().getRotation()) * glm::inverse(s.offsetRotation));
}

void Rigidbody::SyncFromNode() {
  detail::BodyState& s = *state_;
  btRigidBody& body = *s.body;
  detail::WorldState& world = s.world->state();
  const Node& self = node();
  bool moved = self.poseVersion() != s.syncedVersion;
  bool reshaped = false;
  if (s.collidersElsewhere) {
    for (Collider* c = s.colliders; c != nullptr; c = c->state().nextOnBody) {
      // A collider on a child node that moved or scaled on its own changes the shape.
      if (&c->node() != &self && c->node().poseVersion() != c->state().syncedVersion) {
        moved = true;
        reshaped = true;
      }
    }
  }
  if (moved) {
    for (Collider* c = s.colliders; c != nullptr; c = c->state().nextOnBody) {
      if (c->ShapeScale() != c->state().appliedScale) reshaped = true;
    }
    // A dynamic body's node that still shows the pose the body wrote was only rescaled (or
    // touched without moving): the body keeps its simulated pose and velocity history.
    const bool untouched = !s.kinematic && s.written &&
                           glm::length(self.position() - s.writtenPosition) < kSamePosition &&
                           1.0f - std::abs(glm::dot(self.rotation(), s.writtenRotation)) < kSameRotation;
    if (reshaped) {
      if (s.info.Has(detail::kObjectCompound)) {
        RebuildShape();
      } else {
        s.colliders->ApplyScale();
        RefreshShapeInPlace();
      }
    }
    const btTransform transform =
        detail::ToBt(self.position() + self.rotation() * s.offsetPosition, self.rotation() * s.offsetRotation);
    if (untouched) {
      // Nothing to move.
    } else if (s.kinematic) {
      const float jump = (transform.getOrigin() - body.getWorldTransform().getOrigin()).length();
      body.setWorldTransform(transform);
      // Bullet works out the kinematic velocity from the last step's pose to this one, so
      // what it carries or pushes moves along; a placement is a teleport with no velocity.
      if (jump > world.settings.kinematicTeleportDistance) body.setInterpolationWorldTransform(transform);
      body.activate(true);
      s.lastMovedStep = world.step;
      s.kinematicAwake = true;
    } else {
      body.setWorldTransform(transform);
      body.setInterpolationWorldTransform(transform);
      body.activate(true);
      s.previousPosition = s.currentPosition = self.position();
      s.previousRotation = s.currentRotation = self.rotation();
    }
    s.syncedVersion = self.poseVersion();
    for (Collider* c = s.colliders; c != nullptr; c = c->state().nextOnBody)
      c->state().syncedVersion = c->node().poseVersion();
    UpdateDepth(false);  // it may have been moved under another parent
  } else if (s.kinematicAwake && s.lastMovedStep + 1 < world.step) {
    // At rest again: a sleeping kinematic body costs no bounding-box update.
    s.kinematicAwake = false;
    if (s.kinematic) body.forceActivationState(ISLAND_SLEEPING);
  }
}

void Rigidbody::WriteToNode() {
  detail::BodyState& s = *state_;
  if (s.kinematic) return;
  btRigidBody& body = *s.body;
  const bool active = body.isActive();
  // A body that fell asleep is written once more, at the pose it came to rest in.
  if (!active) {
    if (s.restWritten) return;
    s.restWritten = true;
    s.restShown = false;
  } else {
    s.restWritten = false;
    s.restShown = false;
  }
  const btTransform& transform = body.getWorldTransform();
  glm::quat rotation = detail::ToGlm(transform.getRotation());
  if (s.offsetRotation != glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) rotation = rotation * glm::conjugate(s.offsetRotation);
  glm::vec3 position = detail::ToGlm(transform.getOrigin());
  if (s.offsetPosition != glm::vec3(0.0f)) position -= rotation * s.offsetPosition;
  s.previousPosition = active ? s.currentPosition : position;
  s.previousRotation = active ? s.currentRotation : rotation;
  s.currentPosition = position;
  s.currentRotation = rotation;
  if (!s.interpolate) {
    node().SetPose(s.currentPosition, s.currentRotation);
    s.syncedVersion = node().poseVersion();
    // The pose asked for, not read back: reading it would work out the node's world matrix for
    // nothing (the two differ by rounding, far inside what SyncFromNode calls untouched).
    s.writtenPosition = s.currentPosition;
    s.writtenRotation = s.currentRotation;
    s.written = true;
  }
}

void Rigidbody::WriteInterpolated(float alpha) {
  detail::BodyState& s = *state_;
  if (s.kinematic || !s.interpolate) return;
  Node& self = node();
  // At rest both steps hold one pose, which the node shows already unless something moved it.
  if (s.restShown && self.poseVersion() == s.syncedVersion) return;
  const glm::vec3 position = glm::mix(s.previousPosition, s.currentPosition, alpha);
  const glm::quat rotation = glm::slerp(s.previousRotation, s.currentRotation, alpha);
  // A node nobody else moved still shows what was written last: compared with that, not read
  // back (which would work out its world matrix for nothing).
  const bool touched = !s.written || self.poseVersion() != s.syncedVersion;
  if (touched || position != s.writtenPosition || rotation != s.writtenRotation) {
    self.SetPose(position, rotation);
    s.syncedVersion = self.poseVersion();
    s.writtenPosition = position;
    s.writtenRotation = rotation;
  }
  s.restShown = s.restWritten;
  s.written = true;
}

}  // namespace td
