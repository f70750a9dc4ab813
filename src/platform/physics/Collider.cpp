/*
 * Carries a collider from its node into the Bullet world and out again. Awake finds the world and
 * calls Register, which either hands the shape to the nearest live body or puts a standalone
 * collision object into the world. Triggers take the standalone path even when they have a body.
 * Later changes to size, centre, pose or enabled state branch on partOfBody and inWorld, at most
 * one of which is set. Switching off keeps the registration; OnDestroy ends it.
 */
#include "platform/physics/Collider.h"

#include <algorithm>

#include "platform/physics/PhysicsAllocator.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/BodyState.h"
#include "platform/physics/bullet/ColliderState.h"
#include "platform/physics/bullet/Convert.h"
#include "platform/physics/bullet/WorldState.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/system/Log.h"

namespace td {
namespace {

/// The nearest body on NODE or above that is not going away.
Rigidbody* NearestLiveBody(Node& node) {
  for (Node* at = &node; at != nullptr; at = at->parent()) {
    // A body being destroyed is passed over and the climb goes on, so the collider may join a body
    // further up instead.
    if (Rigidbody* body = at->GetComponent<Rigidbody>();
        body != nullptr && !body->state().info.Has(detail::kObjectGoing)) {
      return body;
    }
  }
  return nullptr;
}

}  // namespace

Collider::Collider() : state_(std::make_unique<detail::ColliderState>()) {
  // Bullet must see the layer's allocator before its first allocation.
  PhysicsAllocator::Install();
}

Collider::~Collider() {
  // Unregistered in OnDestroy; a collider that never woke owns only its shape.
  state_->object.reset();
  // Freed after the object, which holds a plain pointer to this shape.
  state_->shape.reset();
}

void Collider::SetTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  if (!registered_) {
    isTrigger_ = trigger;
    return;
  }
  // The trigger flag decides between body part and standalone object, so a change needs a full
  // leave and rejoin, not just a new flag.
  Unregister();
  isTrigger_ = trigger;
  Register();
}

void Collider::SetCenter(const glm::vec3& center) {
  center_ = center;
  // Subclass constructors call this before the collider has registered; Register reads the centre
  // later through worldCenter.
  if (registered_) ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const { return state_->body; }

glm::vec3 Collider::worldCenter() const { return node().TransformPoint(center_); }

glm::quat Collider::worldRotation() const { return node().rotation() * FrameRotation(); }

glm::vec3 Collider::ShapeScale() const { return glm::abs(node().lossyScale()); }

glm::vec3 Collider::ClosestPoint(const glm::vec3& point) const {
  const glm::vec3 centre = worldCenter();
  const glm::quat rotation = worldRotation();
  // Undoes rotation and translation only. Scale stays in, because the subclasses work in world
  // units and take the scale as an argument.
  const glm::vec3 local = glm::inverse(rotation) * (point - centre);
  return centre + rotation * ClosestPointInFrame(local, ShapeScale());
}

glm::vec3 Collider::ClosestPointInShapeFrame(const glm::vec3& local) const {
  return ClosestPointInFrame(local, state_->appliedScale);
}

void Collider::ApplyScale() {
  detail::ColliderState& s = *state_;
  if (!s.shape) CreateShape();
  const glm::vec3 scale = ShapeScale();
  SizeShape(scale);
  // Remembered so that SyncFromNode resizes only on a real scale change, and shape-frame queries
  // use the size Bullet has.
  s.appliedScale = scale;
}

void Collider::ShapeChanged() {
  // Without a shape there is nothing to resize; the first ApplyScale will read the new size.
  if (!state_->shape) return;
  ApplyScale();
  detail::ColliderState& s = *state_;
  if (!registered_) return;
  if (s.partOfBody) {
    s.body->RefreshShapeInPlace();
  } else if (s.inWorld) {
    // SetCenter also comes through here, so the pose is sent again along with the new bounds.
    s.object->setWorldTransform(detail::ToBt(worldCenter(), worldRotation()));
    s.world->state().world->updateSingleAabb(s.object.get());
  }
}

void Collider::Awake() {
  state_->world = scene().GetSystem<PhysicsWorld>();
  if (state_->world == nullptr) {
    Log::Warning("physics: collider on '%s' has no PhysicsWorld in its scene; it does nothing", node().name().c_str());
    return;
  }
  Register();
}

void Collider::OnEnable() { UpdateEnabledFlag(); }
void Collider::OnDisable() { UpdateEnabledFlag(); }

void Collider::OnDestroy() {
  // Its ignored pairs go with it: a later collider at the same address must not inherit them,
  // and the world's fixed list of pairs must not fill up with the dead.
  if (state_->world != nullptr) {
    auto& ignored = state_->world->state().ignored;
    while (state_->ignoredPairs > 0) {
      // Searches from the start on each pass, holding no iterator across IgnoreCollision. The
      // break below ends the loop if the count is above zero but no pair is left.
      auto found = std::find_if(ignored.begin(), ignored.end(),
                                [this](const auto& pair) { return pair.first == this || pair.second == this; });
      if (found == ignored.end()) break;
      Collider& other = found->first == this ? *found->second : *found->first;
      state_->world->IgnoreCollision(*this, other, false);
    }
  }
  // Must come before the world pointer is cleared, since leaving needs it to reach the contacts
  // and the standalone list.
  Unregister();
  state_->world = nullptr;
}

void Collider::Register() {
  detail::ColliderState& s = *state_;
  if (registered_ || s.world == nullptr) return;
  ApplyScale();
  registered_ = true;
  s.body = NearestLiveBody(node());
  if (s.body != nullptr && !isTrigger_) {
    s.partOfBody = true;
    s.body->AttachCollider(*this);
    return;
  }

  // Standalone: a static collider, or a trigger (which follows its body's node if it has one).
  detail::WorldState& world = s.world->state();
  // With a limit of 2, the third collider is refused because 2 >= 2. It then counts as
  // unregistered, so later enable, disable and unregister calls do nothing.
  if (static_cast<int>(world.standalone.size()) >= world.settings.maxStandaloneColliders) {
    Log::Warning("physics: more than %d static colliders and triggers; '%s' is left out",
                 world.settings.maxStandaloneColliders, node().name().c_str());
    registered_ = false;
    s.body = nullptr;
    return;
  }
  // The object survives Unregister and is reused, so everything below is written afresh: body,
  // layer and trigger state may differ from last time.
  if (!s.object) s.object = std::make_unique<btCollisionObject>();
  btCollisionObject& object = *s.object;
  object.setCollisionShape(s.shape.get());
  object.setUserPointer(&s.info);
  s.info.collider = this;
  s.info.body = s.body;
  s.info.object = &object;
  s.info.bodyId = s.body != nullptr ? s.body->state().info.bodyId : 0;
  s.info.flags = 0;
  s.info.SetLayer(node().layer());
  s.info.Set(detail::kObjectTrigger, isTrigger_);
  s.info.Set(detail::kObjectHasBody, s.body != nullptr);
  s.info.Set(detail::kObjectEnabled, isActiveAndEnabled());
  s.info.Set(detail::kObjectIgnores, s.ignoredPairs > 0);
  int flags = 0;
  if (isTrigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  flags |= s.body != nullptr ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  object.setCollisionFlags(flags);
  object.setWorldTransform(detail::ToBt(worldCenter(), worldRotation()));
  object.setInterpolationWorldTransform(object.getWorldTransform());
  // The layer becomes a single group bit, for example layer 3 gives 8. The mask of -1 accepts all
  // groups, so layers are not filtered by this call.
  world.world->addCollisionObject(&object, static_cast<int>(1u << s.info.layer), -1);
  // Triggers must stay awake to notice sleeping bodies entering; plain static shapes sleep,
  // so resting structures cost no bounding-box updates.
  if (isTrigger_ || s.body != nullptr) {
    object.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    object.forceActivationState(ISLAND_SLEEPING);
  }
  s.inWorld = true;
  // Bullet now has this pose, so SyncFromNode stays idle until the node's version changes.
  s.syncedVersion = node().poseVersion();
  s.standaloneIndex = static_cast<int>(world.standalone.size());
  world.standalone.push_back(this);
}

void Collider::Unregister() {
  detail::ColliderState& s = *state_;
  if (!registered_) return;
  registered_ = false;
  if (s.world != nullptr) s.world->state().ForgetContacts(*this);
  if (s.partOfBody) {
    s.partOfBody = false;
    s.body->DetachCollider(*this);
  } else if (s.inWorld) {
    detail::WorldState& world = s.world->state();
    world.world->removeCollisionObject(s.object.get());
    // Removes in constant time by moving the last entry into the gap: taking index 1 from A, B, C,
    // D leaves A, D, C. If this collider is itself last, it is written over itself, so its index
    // must be set to -1 only afterwards.
    const int index = s.standaloneIndex;
    Collider* last = world.standalone.back();
    world.standalone[static_cast<size_t>(index)] = last;
    last->state_->standaloneIndex = index;
    world.standalone.pop_back();
    s.standaloneIndex = -1;
    s.inWorld = false;
  }
  s.body = nullptr;
}

void Collider::UpdateEnabledFlag() {
  detail::ColliderState& s = *state_;
  if (!registered_) return;
  if (s.partOfBody) {
    // A body part has no object of its own in the world, so the body is told of the switch.
    s.body->CollidersEnabledChanged();
    if (!isActiveAndEnabled()) s.world->state().ForgetContacts(*this);
    return;
  }
  const bool enabled = isActiveAndEnabled();
  // Register already stored the enabled state, so an OnEnable that changes nothing stops here.
  if (s.info.Has(detail::kObjectEnabled) == enabled) return;
  s.info.Set(detail::kObjectEnabled, enabled);
  detail::WorldState& world = s.world->state();
  if (enabled) {
    // It may have moved while it was off.
    SyncFromNode();
    // Comes after the sync so that pairs are sought at the current pose.
    world.RefindPairs(*s.object);
  } else {
    // The object stays in the Bullet world while off; only its flag, contacts and manifolds go.
    world.ForgetContacts(*this);
    world.DropManifolds(*s.object);
  }
}

void Collider::SyncFromNode() {
  detail::ColliderState& s = *state_;
  // Colliders that are part of a body return here.
  if (!s.inWorld) return;
  const uint32_t version = node().poseVersion();
  if (version == s.syncedVersion) return;
  s.syncedVersion = version;
  // Resizing comes before the bounds update below, which must see the new size.
  if (ShapeScale() != s.appliedScale) ApplyScale();
  s.object->setWorldTransform(detail::ToBt(worldCenter(), worldRotation()));
  s.world->state().world->updateSingleAabb(s.object.get());
}

}  // namespace td
