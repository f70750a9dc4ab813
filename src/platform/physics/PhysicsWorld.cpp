#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsAllocator.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/BodyState.h"
#include "platform/physics/bullet/ColliderState.h"
#include "platform/physics/bullet/Convert.h"
#include "platform/physics/bullet/WorldState.h"
#include "platform/scene/Node.h"
#include "platform/scene/Time.h"
#include "platform/system/Assert.h"
#include "platform/system/Log.h"

namespace td {
namespace {

PhysicsWorld* g_current = nullptr;

// Longer rays lose too much precision in single-precision Bullet; nothing in a level is
// this far away.
constexpr float kMaxRayDistance = 100000.0f;

/// The collider of OBJECT that a contact or ray part PART names.
Collider* ColliderOf(const detail::PhysicsObject& object, int part) {
  if (object.collider != nullptr) return object.collider;
  if (object.body == nullptr || part < 0) return nullptr;
  const auto& children = object.body->state().children;
  return part < static_cast<int>(children.size()) ? children[static_cast<size_t>(part)] : nullptr;
}

template <class Visit>
void ForEachCollider(const detail::PhysicsObject& object, Visit&& visit) {
  if (object.collider != nullptr) {
    visit(*object.collider);
  } else if (object.body != nullptr) {
    for (Collider* c : object.body->state().children) visit(*c);
  }
}

/// Velocity of the body of OBJECT at POINT (zero for a static collider).
glm::vec3 VelocityAt(const detail::PhysicsObject& object, const glm::vec3& point) {
  if (object.body == nullptr) return glm::vec3(0.0f);
  const btRigidBody& body = *object.body->state().body;
  return detail::ToGlm(body.getVelocityInLocalPoint(detail::ToBt(point) - body.getCenterOfMassPosition()));
}

/// The user data of the Bullet object that carries COLLIDER, or nullptr when it has none.
const detail::PhysicsObject* CarrierInfo(Collider& collider) {
  detail::ColliderState& s = collider.state();
  if (s.partOfBody && s.body != nullptr) return &s.body->state().info;
  if (s.object != nullptr) return &s.info;
  return nullptr;
}

// Bullet calls these from inside its step (and when it frees manifolds). They only keep
// the books; the game hears about it after the step.
void OnManifoldStarted(btPersistentManifold* const& manifold) {
  PhysicsWorld* world = g_current;
  const auto* a = static_cast<const detail::PhysicsObject*>(manifold->getBody0()->getUserPointer());
  const auto* b = static_cast<const detail::PhysicsObject*>(manifold->getBody1()->getUserPointer());
  if (world == nullptr || a == nullptr || b == nullptr) return;  // not one of the layer's objects
  detail::WorldState& s = world->state();
  const btManifoldPoint& point = manifold->getContactPoint(0);
  Collider* ca = ColliderOf(*a, a->Has(detail::kObjectCompound) ? point.m_index0 : -1);
  Collider* cb = ColliderOf(*b, b->Has(detail::kObjectCompound) ? point.m_index1 : -1);
  if (ca == nullptr || cb == nullptr || ca == cb) return;
  if (s.freeRecords.empty() || s.log.size() >= s.log.capacity()) {
    ++s.droppedEvents;
    return;
  }
  const int index = s.freeRecords.back();
  s.freeRecords.pop_back();
  s.records[static_cast<size_t>(index)] = detail::ManifoldRecord{manifold, ca, cb};
  manifold->m_companionIdA = index + 1;  // a field Bullet leaves alone in a single-threaded world
  detail::ManifoldLogEntry entry;
  entry.change = detail::ManifoldChange::started;
  entry.record = index;
  entry.point = detail::ToGlm(point.getPositionWorldOnB());
  entry.normal = detail::ToGlm(point.m_normalWorldOnB);
  // The narrowphase runs before the solver: these are the velocities the bodies met with.
  entry.relativeVelocity = VelocityAt(*b, entry.point) - VelocityAt(*a, entry.point);
  s.log.push_back(entry);
}

void OnManifoldEnded(btPersistentManifold* const& manifold) {
  PhysicsWorld* world = g_current;
  if (world == nullptr) return;
  detail::WorldState& s = world->state();
  const int index = manifold->m_companionIdA - 1;
  // Look-ahead (predictive) manifolds and other worlds' manifolds were never counted.
  if (index < 0 || index >= static_cast<int>(s.records.size()) ||
      s.records[static_cast<size_t>(index)].manifold != manifold) {
    return;
  }
  manifold->m_companionIdA = 0;
  if (s.stepping && s.log.size() < s.log.capacity()) {
    detail::ManifoldLogEntry entry;
    entry.change = detail::ManifoldChange::ended;
    entry.record = index;
    s.log.push_back(entry);
  } else {
    // Outside the step a manifold ends because an object left or stopped qualifying: no
    // callback for that, as for a collider switched off.
    s.EndRecord(index, false);
  }
}

bool LayerInMask(uint32_t mask, int layer) { return ((mask >> layer) & 1u) != 0; }

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// ---- Bullet hooks ------------------------------------------------------------------------

namespace detail {

bool Ignored(const WorldState& world, const PhysicsObject& a, const PhysicsObject& b) {
  bool ignored = false;
  ForEachCollider(a, [&](Collider& ca) {
    if (ignored || ca.state().ignoredPairs == 0) return;
    ForEachCollider(b, [&](Collider& cb) {
      if (ignored || cb.state().ignoredPairs == 0) return;
      for (const auto& pair : world.ignored) {
        if ((pair.first == &ca && pair.second == &cb) || (pair.first == &cb && pair.second == &ca)) {
          ignored = true;
          return;
        }
      }
    });
  });
  return ignored;
}

bool PairAllowed(const WorldState& world, const btCollisionObject& a, const btCollisionObject& b) {
  // Only the objects' own user indices are read on this path; it runs for every pair, every step.
  const int packedA = a.getUserIndex();
  const int packedB = b.getUserIndex();
  const uint8_t both = PackedFlags(packedA) & PackedFlags(packedB);
  const uint8_t either = PackedFlags(packedA) | PackedFlags(packedB);
  if ((both & kObjectEnabled) == 0) return false;
  const bool moving = (either & kObjectDynamic) != 0;
  const bool sensed = (either & kObjectTrigger) != 0 && (either & kObjectHasBody) != 0;
  if (!moving && !sensed) return false;
  // A body never meets the triggers it carries, nor do a body's parts meet each other.
  const int bodyA = a.getUserIndex2();
  if (bodyA != 0 && bodyA == b.getUserIndex2()) return false;
  if (!world.settings.LayersCollide(PackedLayer(packedA), PackedLayer(packedB))) return false;
  if ((both & kObjectIgnores) != 0 && Ignored(world, *InfoOf(&a), *InfoOf(&b))) return false;
  return true;
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
  return PairAllowed(world_, *static_cast<const btCollisionObject*>(proxy0->m_clientObject),
                     *static_cast<const btCollisionObject*>(proxy1->m_clientObject));
}

bool Dispatcher::needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) {
  return btCollisionDispatcher::needsCollision(body0, body1) && PairAllowed(world_, *body0, *body1);
}

void DynamicsWorld::AddBody(btRigidBody& body, int group, int mask) {
  body.setUserIndex3(-1);
  if (!body.isStaticOrKinematicObject()) MakeDynamic(body);
  btCollisionWorld::addCollisionObject(&body, group, mask);
}

void DynamicsWorld::RemoveBody(btRigidBody& body) {
  Unlist(body);
  // Bullet cleans a leaving proxy's pairs twice over, each a pass over every pair; they are
  // gone already, so it finds an empty cache in place of the real one.
  auto& broadphase = static_cast<btDbvtBroadphase&>(*getBroadphase());
  btOverlappingPairCache* cache = broadphase.m_paircache;
  broadphase.m_paircache = &noPairs_;
  btCollisionWorld::removeCollisionObject(&body);
  broadphase.m_paircache = cache;
}

void DynamicsWorld::Unlist(btRigidBody& body) {
  const int at = body.getUserIndex3();
  if (at < 0) return;
  btRigidBody* last = m_nonStaticRigidBodies[m_nonStaticRigidBodies.size() - 1];
  m_nonStaticRigidBodies[at] = last;
  last->setUserIndex3(at);
  m_nonStaticRigidBodies.pop_back();
  body.setUserIndex3(-1);
}

void DynamicsWorld::MakeKinematic(btRigidBody& body) { Unlist(body); }

void DynamicsWorld::MakeDynamic(btRigidBody& body) {
  if (body.getUserIndex3() < 0) {
    body.setUserIndex3(m_nonStaticRigidBodies.size());
    m_nonStaticRigidBodies.push_back(&body);
  }
  if ((body.getFlags() & BT_DISABLE_WORLD_GRAVITY) == 0) body.setGravity(m_gravity);
}

WorldState::WorldState(const PhysicsSettings& initial)
    : settings(initial), filter(*this), pairs(std::max(16, initial.maxContactPairs)) {
  PhysicsAllocator::Install();
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = settings.manifoldPoolSize;
  info.m_defaultMaxCollisionAlgorithmPoolSize = settings.algorithmPoolSize;
  configuration = std::make_unique<btDefaultCollisionConfiguration>(info);
  dispatcher = std::make_unique<Dispatcher>(configuration.get(), *this);
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), configuration.get());
  world->setGravity(ToBt(settings.gravity));
  // Resting (sleeping) objects keep their bounding boxes: 6 000 of them then cost nothing.
  world->setForceUpdateAllAabbs(false);
  world->getSolverInfo().m_numIterations = settings.solverIterations;
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  // The drift world shares the pools; its broadphase pairs nothing.
  driftDispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
  driftBroadphase = std::make_unique<btDbvtBroadphase>();
  driftBroadphase->getOverlappingPairCache()->setOverlapFilterCallback(&noPairs);
  driftSolver = std::make_unique<btSequentialImpulseConstraintSolver>();
  drift = std::make_unique<btDiscreteDynamicsWorld>(driftDispatcher.get(), driftBroadphase.get(), driftSolver.get(),
                                                    configuration.get());
  drift->setGravity(ToBt(settings.gravity));
  drift->setForceUpdateAllAabbs(false);
  gDeactivationTime = settings.deactivationTime;
  bodies.reserve(static_cast<size_t>(settings.maxBodies));
  placed.reserve(static_cast<size_t>(settings.maxBodies));
  moving.reserve(static_cast<size_t>(settings.maxBodies));
  pending.reserve(static_cast<size_t>(settings.maxBodies));
  standalone.reserve(static_cast<size_t>(settings.maxStandaloneColliders));
  events.reserve(static_cast<size_t>(settings.maxContactEvents));
  ignored.reserve(static_cast<size_t>(settings.maxIgnoredPairs));
  records.resize(static_cast<size_t>(std::max(16, settings.maxContactPairs)));
  freeRecords.reserve(records.size());
  for (int i = static_cast<int>(records.size()) - 1; i >= 0; --i) freeRecords.push_back(i);
  log.reserve(records.size() * 2);
  previousStarted = gContactStartedCallback;
  previousEnded = gContactEndedCallback;
  gContactStartedCallback = &OnManifoldStarted;
  gContactEndedCallback = &OnManifoldEnded;
}

WorldState::~WorldState() {
  // Every component has left already (the scene destroys its nodes before its systems).
  TD_ASSERT(bodies.empty() && standalone.empty());
  gContactStartedCallback = previousStarted;
  gContactEndedCallback = previousEnded;
  drift.reset();
  driftSolver.reset();
  driftBroadphase.reset();
  driftDispatcher.reset();
  world.reset();
  solver.reset();
  broadphase.reset();
  dispatcher.reset();
  configuration.reset();
}

namespace {

/// Offers the pair rule each leaf a box overlaps, as the broadphase does for a new proxy.
class PairFinder final : public btDbvt::ICollide {
 public:
  PairFinder(btBroadphaseProxy& proxy, btOverlappingPairCache& cache) : proxy_(proxy), cache_(cache) {}
  void Process(const btDbvtNode* leaf) override {
    auto* other = static_cast<btBroadphaseProxy*>(leaf->data);
    if (other != &proxy_) cache_.addOverlappingPair(&proxy_, other);  // an existing pair is kept
  }

 private:
  btBroadphaseProxy& proxy_;
  btOverlappingPairCache& cache_;
};

/// Pairs that name an object marked for dropping.
class MarkedPairs final : public btOverlapCallback {
 public:
  bool processOverlap(btBroadphasePair& pair) override { return Marked(*pair.m_pProxy0) || Marked(*pair.m_pProxy1); }

 private:
  static bool Marked(const btBroadphaseProxy& proxy) {
    return (static_cast<const btCollisionObject*>(proxy.m_clientObject)->getUserIndex() & kDropMark) != 0;
  }
};

class EveryPair final : public btOverlapCallback {
 public:
  bool processOverlap(btBroadphasePair&) override { return true; }
};

}  // namespace

void WorldState::RefindPairs(btCollisionObject& object) {
  auto* proxy = static_cast<btDbvtProxy*>(object.getBroadphaseHandle());
  if (proxy == nullptr) return;
  PairFinder finder(*proxy, *broadphase->getOverlappingPairCache());
  const btDbvtVolume& box = proxy->leaf->volume;
  for (btDbvt& tree : broadphase->m_sets) tree.collideTV(tree.m_root, box, finder);
}

void WorldState::DropManifolds(btCollisionObject& object) {
  btBroadphaseProxy* proxy = object.getBroadphaseHandle();
  if (proxy != nullptr)
    broadphase->getOverlappingPairCache()->removeOverlappingPairsContainingProxy(proxy, dispatcher.get());
}

void WorldState::DropMarkedPairs() {
  MarkedPairs marked;
  broadphase->getOverlappingPairCache()->processAllOverlappingPairs(&marked, dispatcher.get());
}

void WorldState::RepairAll() {
  ApplyPending();
  EveryPair every;
  broadphase->getOverlappingPairCache()->processAllOverlappingPairs(&every, dispatcher.get());
  const btCollisionObjectArray& objects = world->getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) RefindPairs(*objects[i]);
}

void WorldState::ApplyPending() {
  // Bodies may be listed again while this runs (a reshaped compound): they are taken next round.
  while (!pending.empty()) {
    const size_t count = pending.size();
    // The pairs of every body leaving the main world, or asked to drop them, go in one pass.
    bool anyMarked = false;
    for (size_t i = 0; i < count; ++i) {
      BodyState& s = pending[i]->state();
      if (s.place != BodyPlace::main) continue;
      if (pending[i]->WantedPlace() != BodyPlace::main || s.dropPairs) {
        s.body->setUserIndex(s.body->getUserIndex() | kDropMark);
        anyMarked = true;
      }
    }
    if (anyMarked) DropMarkedPairs();
    for (size_t i = 0; i < count; ++i) {
      Rigidbody& body = *pending[i];
      BodyState& s = body.state();
      const bool marked = (s.body->getUserIndex() & kDropMark) != 0;
      if (marked) s.info.Publish();  // the mark goes
      const BodyPlace wanted = body.WantedPlace();
      if (wanted != s.place) {
        // A dynamic body moving between the worlds goes on as simulated; one Bullet did not
        // have starts from its node.
        const bool keepPose = s.place != BodyPlace::none && !s.kinematic;
        body.LeavePlace(true);
        body.EnterPlace(wanted, keepPose);
      } else if (s.place == BodyPlace::main && (marked || s.refindPairs) && s.info.Has(kObjectEnabled)) {
        RefindPairs(*s.body);
      }
      s.dropPairs = false;
      s.refindPairs = false;
    }
    for (size_t i = 0; i < count; ++i) pending[i]->state().pendingIndex = -1;
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(count));
    for (size_t i = 0; i < pending.size(); ++i) pending[i]->state().pendingIndex = static_cast<int>(i);
  }
}

void WorldState::QueueExit(ContactPair& pair) {
  if (static_cast<int>(events.size()) >= settings.maxContactEvents) {
    ++droppedEvents;
    return;
  }
  ContactEvent event;
  event.kind = pair.trigger ? ContactEventKind::triggerExit : ContactEventKind::exit;
  event.a = pair.a;
  event.b = pair.b;
  const glm::vec3 ca = pair.a->worldCenter();
  const glm::vec3 cb = pair.b->worldCenter();
  event.point = (ca + cb) * 0.5f;
  const glm::vec3 apart = ca - cb;
  event.normal = glm::dot(apart, apart) > 0.0f ? glm::normalize(apart) : glm::vec3(0.0f, 1.0f, 0.0f);
  const PhysicsObject* infoA = CarrierInfo(*pair.a);
  const PhysicsObject* infoB = CarrierInfo(*pair.b);
  if (infoA != nullptr && infoB != nullptr) {
    event.relativeVelocity = VelocityAt(*infoB, event.point) - VelocityAt(*infoA, event.point);
  }
  events.push_back(event);
}

void WorldState::EndRecord(int index, bool report) {
  ManifoldRecord& record = records[static_cast<size_t>(index)];
  const int found = pairs.Find(record.a, record.b);
  if (found >= 0) {
    ContactPair& pair = pairs.at(found);
    if (--pair.manifolds <= 0) {
      if (report) QueueExit(pair);
      --pair.a->state().contactPairs;
      --pair.b->state().contactPairs;
      pairs.RemoveAt(found);
    }
  }
  record = ManifoldRecord{};
  freeRecords.push_back(index);
}

void WorldState::ForgetContacts(Collider& collider) {
  if (collider.state().contactPairs == 0) return;
  for (int i = pairs.size() - 1; i >= 0 && collider.state().contactPairs > 0; --i) {
    ContactPair& pair = pairs.at(i);
    if (pair.a != &collider && pair.b != &collider) continue;
    --pair.a->state().contactPairs;
    --pair.b->state().contactPairs;
    pairs.RemoveAt(i);
  }
}

}  // namespace detail

// ---- PhysicsWorld ------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings) : state_(std::make_unique<detail::WorldState>(settings)) {
  TD_ASSERT(g_current == nullptr);  // one world at a time
  g_current = this;
}

PhysicsWorld::~PhysicsWorld() {
  state_.reset();
  if (g_current == this) g_current = nullptr;
}

PhysicsWorld* PhysicsWorld::Current() { return g_current; }

const PhysicsSettings& PhysicsWorld::settings() const { return state_->settings; }

glm::vec3 PhysicsWorld::gravity() const { return state_->settings.gravity; }

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
  detail::WorldState& s = *state_;
  s.settings.gravity = gravity;
  s.world->setGravity(detail::ToBt(gravity));
  s.drift->setGravity(detail::ToBt(gravity));
  // Bullet only updates the awake bodies; sleeping ones must wake with the new gravity too.
  for (Rigidbody* body : s.bodies) {
    if (body->useGravity() && !body->isKinematic()) body->state().body->setGravity(detail::ToBt(gravity));
  }
}

bool PhysicsWorld::LoadLayerMatrix(const nlohmann::json& json, const char* source) {
  detail::WorldState& s = *state_;
  const bool ok = s.settings.LoadLayerMatrix(json, source);
  // Pairs now refused go, pairs now allowed are found.
  s.RepairAll();
  return ok;
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
  detail::WorldState& s = *state_;
  s.settings.SetLayersCollide(a, b, collide);
  s.RepairAll();
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
  if (a < 0 || a >= PhysicsSettings::kLayerCount || b < 0 || b >= PhysicsSettings::kLayerCount) return false;
  return state_->settings.LayersCollide(a, b);
}

namespace {

/// The Bullet object and its user data that carry COLLIDER, or nulls when it is not in the world.
std::pair<btCollisionObject*, detail::PhysicsObject*> CarrierOf(Collider& collider) {
  detail::ColliderState& s = collider.state();
  if (s.partOfBody && s.body != nullptr) return {s.body->state().body.get(), &s.body->state().info};
  if (s.object != nullptr) return {s.object.get(), &s.info};
  return {nullptr, nullptr};
}

}  // namespace

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  detail::WorldState& s = *state_;
  s.ApplyPending();  // the carriers in Bullet as they will be
  auto& list = s.ignored;
  auto found = std::find_if(list.begin(), list.end(), [&](const auto& pair) {
    return (pair.first == &a && pair.second == &b) || (pair.first == &b && pair.second == &a);
  });
  if (ignore) {
    if (found != list.end()) return;
    if (static_cast<int>(list.size()) >= s.settings.maxIgnoredPairs) {
      Log::Warning("physics: more than %d ignored collider pairs; '%s' and '%s' keep meeting",
                   s.settings.maxIgnoredPairs, a.node().name().c_str(), b.node().name().c_str());
      return;
    }
    list.emplace_back(&a, &b);
    ++a.state().ignoredPairs;
    ++b.state().ignoredPairs;
  } else {
    if (found == list.end()) return;
    list.erase(found);
    --a.state().ignoredPairs;
    --b.state().ignoredPairs;
  }
  for (Collider* collider : {&a, &b}) {
    auto [object, info] = CarrierOf(*collider);
    if (info == nullptr) continue;
    bool any = info->collider != nullptr && info->collider->state().ignoredPairs > 0;
    if (info->body != nullptr && collider->state().partOfBody) {
      for (Collider* c = info->body->state().colliders; c != nullptr; c = c->state().nextOnBody) {
        any |= c->state().ignoredPairs > 0;
      }
    }
    info->Set(detail::kObjectIgnores, any);
    // Its pairs go, and those the rule still allows come back.
    if (ignore) s.DropManifolds(*object);
    s.RefindPairs(*object);
  }
}

bool PhysicsWorld::IsIgnoring(const Collider& a, const Collider& b) const {
  for (const auto& pair : state_->ignored) {
    if ((pair.first == &a && pair.second == &b) || (pair.first == &b && pair.second == &a)) return true;
  }
  return false;
}

// ---- Queries -----------------------------------------------------------------------------

namespace {

/// Keeps the first hits up to the buffer's size; stops asking for more once it is full.
class RayCollector final : public btCollisionWorld::RayResultCallback {
 public:
  RayCollector(std::span<RaycastHit> hits, uint32_t mask, bool hitTriggers, const glm::vec3& from, const glm::vec3& to,
               float length)
      : hits_(hits), mask_(mask), hitTriggers_(hitTriggers), from_(from), to_(to), length_(length) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (count >= static_cast<int>(hits_.size())) return false;
    const int packed = static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex();
    const uint8_t flags = detail::PackedFlags(packed);
    if ((flags & detail::kObjectEnabled) == 0) return false;
    if ((flags & detail::kObjectTrigger) != 0 && !hitTriggers_) return false;
    // A compound's parts are checked one by one as they are hit.
    return (flags & detail::kObjectCompound) != 0 || LayerInMask(mask_, detail::PackedLayer(packed));
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    if (count >= static_cast<int>(hits_.size())) return m_closestHitFraction;
    const auto* info = detail::InfoOf(result.m_collisionObject);
    const int part = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
    Collider* collider = ColliderOf(*info, part);
    if (collider == nullptr) return m_closestHitFraction;
    // A compound holds only enabled colliders, but each on its own node's layer.
    if (info->Has(detail::kObjectCompound) && !LayerInMask(mask_, collider->node().layer()))
      return m_closestHitFraction;
    const float fraction = result.m_hitFraction;
    // A ray that starts inside a collider does not hit it.
    if (fraction <= 0.0f && collider->ClosestPoint(from_) == from_) return m_closestHitFraction;
    for (int i = 0; i < count; ++i) {
      if (hits_[static_cast<size_t>(i)].collider == collider) return m_closestHitFraction;
    }
    btVector3 normal = result.m_hitNormalLocal;
    if (!normalInWorldSpace) normal = result.m_collisionObject->getWorldTransform().getBasis() * normal;
    RaycastHit& hit = hits_[static_cast<size_t>(count++)];
    hit.collider = collider;
    hit.point = from_ + (to_ - from_) * fraction;
    hit.normal = glm::normalize(detail::ToGlm(normal));
    hit.distance = fraction * length_;
    m_collisionObject = result.m_collisionObject;
    return m_closestHitFraction;  // keep the whole ray: hits come in no particular order
  }

  int count = 0;

 private:
  std::span<RaycastHit> hits_;
  uint32_t mask_;
  bool hitTriggers_;
  glm::vec3 from_;
  glm::vec3 to_;
  float length_;
};

/// Broadphase boxes overlapping the sphere's bounds, then the exact distance per collider,
/// measured in the frame Bullet has the shape in (no walk up the node tree).
class OverlapCollector final : public btBroadphaseAabbCallback {
 public:
  OverlapCollector(std::span<Collider*> out, const glm::vec3& centre, float radius, uint32_t mask, bool hitTriggers)
      : out_(out), centre_(centre), radius_(radius), mask_(mask), hitTriggers_(hitTriggers) {}

  bool process(const btBroadphaseProxy* proxy) override {
    if (count >= static_cast<int>(out_.size())) return false;
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const int packed = object->getUserIndex();
    const uint8_t flags = detail::PackedFlags(packed);
    if ((flags & detail::kObjectEnabled) == 0) return true;
    if ((flags & detail::kObjectTrigger) != 0 && !hitTriggers_) return true;
    const auto& info = *detail::InfoOf(object);
    if ((flags & detail::kObjectCompound) == 0) {
      if (LayerInMask(mask_, detail::PackedLayer(packed))) Test(*info.collider, object->getWorldTransform());
      return true;
    }
    const detail::BodyState& body = info.body->state();
    for (size_t i = 0; i < body.children.size(); ++i) {
      Collider& collider = *body.children[i];
      if (!LayerInMask(mask_, collider.node().layer())) continue;
      Test(collider, object->getWorldTransform() * body.compound->getChildTransform(static_cast<int>(i)));
    }
    return true;
  }

  int count = 0;

 private:
  void Test(Collider& collider, const btTransform& frame) {
    if (count >= static_cast<int>(out_.size())) return;
    const btVector3 local = frame.invXform(detail::ToBt(centre_));
    const glm::vec3 offset = collider.ClosestPointInShapeFrame(detail::ToGlm(local)) - detail::ToGlm(local);
    if (glm::dot(offset, offset) > radius_ * radius_) return;
    out_[static_cast<size_t>(count++)] = &collider;
  }

  std::span<Collider*> out_;
  glm::vec3 centre_;
  float radius_;
  uint32_t mask_;
  bool hitTriggers_;
};

}  // namespace

int PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask,
                          std::span<RaycastHit> hits) const {
  if (hits.empty() || !(maxDistance > 0.0f) || !Finite(origin)) return 0;
  const float length = glm::length(direction);
  if (!(length > 1e-12f)) return 0;
  const float distance = std::min(maxDistance, kMaxRayDistance);
  const glm::vec3 to = origin + direction / length * distance;
  state_->ApplyPending();
  RayCollector collector(hits, layerMask, state_->settings.queriesHitTriggers, origin, to, distance);
  state_->world->rayTest(detail::ToBt(origin), detail::ToBt(to), collector);
  return collector.count;
}

int PhysicsWorld::OverlapSphere(const glm::vec3& centre, float radius, uint32_t layerMask,
                                std::span<Collider*> out) const {
  if (out.empty() || !(radius >= 0.0f) || !Finite(centre)) return 0;
  const btVector3 extent(radius, radius, radius);
  state_->ApplyPending();
  OverlapCollector collector(out, centre, radius, layerMask, state_->settings.queriesHitTriggers);
  state_->broadphase->aabbTest(detail::ToBt(centre) - extent, detail::ToBt(centre) + extent, collector);
  return collector.count;
}

// ---- Stepping ----------------------------------------------------------------------------

void PhysicsWorld::WarmUp(int bodies, int proxies) {
  // Unit boxes in one sheet, each overlapping its 8 neighbours (up to 4 points each): one
  // island, and more contact per body than a pile of rubble has, without the memory a
  // solid block (26 neighbours) would take.
  constexpr float kSpacing = 0.9f;
  constexpr float kApart = 2.0f;    // the extra boxes touch nothing
  constexpr int kBoxesPerBody = 4;  // four boxes a body: a stack of boxes has up to 13 pairs a box
  constexpr float kFarAway = -40000.0f;
  constexpr int kSteps = 1;
  detail::WorldState& s = *state_;
  // What Bullet grew for a warm-up stays grown: only a larger one has anything left to do.
  if (bodies <= s.warmedBodies && proxies <= s.warmedProxies) return;
  // A sheet no larger than before has nothing to grow: then only the broadphase room is made.
  const bool sheetGrows = bodies > s.warmedBodies;
  s.warmedBodies = std::max(bodies, s.warmedBodies);
  s.warmedProxies = std::max({proxies, s.warmedProxies, s.warmedBodies * kBoxesPerBody});
  s.ApplyPending();
  const int count = sheetGrows ? bodies * kBoxesPerBody : 0;
  const int extra = s.warmedProxies - count;
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  const int extraSide = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(std::max(extra, 1)))));
  btBoxShape shape(btVector3(0.5f, 0.5f, 0.5f));
  btVector3 inertia;
  shape.calculateLocalInertia(1.0f, inertia);
  std::vector<std::unique_ptr<btRigidBody>> sheet;
  sheet.reserve(static_cast<size_t>(count + extra));
  const auto add = [&](float x, float z) {
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &shape, inertia);
    info.m_startWorldTransform.setIdentity();
    info.m_startWorldTransform.setOrigin(btVector3(x, kFarAway, z));
    auto body = std::make_unique<btRigidBody>(info);
    // A plain enabled dynamic object to the pair rule; it never reaches the contact books.
    body->setUserIndex(detail::kObjectEnabled | detail::kObjectDynamic);
    body->setUserIndex2(0);
    s.world->AddBody(*body, 1, -1);
    sheet.push_back(std::move(body));
  };
  for (int i = 0; i < count; ++i) {
    add(kFarAway + static_cast<float>(i % side) * kSpacing, kFarAway + static_cast<float>(i / side) * kSpacing);
  }
  for (int i = 0; i < kSteps && count > 0; ++i) {
    s.world->stepSimulation(s.settings.fixedDeltaTime, 0, s.settings.fixedDeltaTime);
  }
  // Room for the bodies that join later, beside the sheet and never stepped.
  const float extraStart = kFarAway + static_cast<float>(side) * kSpacing + kApart * 4.0f;
  for (int i = 0; i < extra; ++i) {
    add(extraStart + static_cast<float>(i % extraSide) * kApart, kFarAway + static_cast<float>(i / extraSide) * kApart);
  }
  // The sheet goes as a mass burst does: its pairs in one pass, then the bodies.
  for (auto& body : sheet) body->setUserIndex(body->getUserIndex() | detail::kDropMark);
  s.DropMarkedPairs();
  for (auto& body : sheet) s.world->RemoveBody(*body);
}

void PhysicsWorld::FixedStep(float fixedDeltaTime) {
  detail::WorldState& s = *state_;
  s.ApplyPending();
  ++s.step;
  // Only bodies Bullet has can move it: those whose node game code moved, those with colliders
  // on other nodes, and kinematic bodies coming to rest. By index: a reshaped body stays listed.
  for (size_t i = 0; i < s.placed.size(); ++i) {
    Rigidbody& body = *s.placed[i];
    const detail::BodyState& b = body.state();
    if (body.node().poseVersion() != b.syncedVersion || b.collidersElsewhere || b.kinematicAwake) body.SyncFromNode();
  }
  for (Collider* collider : s.standalone) collider->SyncFromNode();

  s.stepping = true;
  const auto begin = std::chrono::steady_clock::now();
  s.world->stepSimulation(fixedDeltaTime, 0, fixedDeltaTime);
  if (s.drift->getNumCollisionObjects() > 0) s.drift->stepSimulation(fixedDeltaTime, 0, fixedDeltaTime);
  s.bulletStepSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  s.stepping = false;

  // Poses go to the nodes of the dynamic bodies Bullet moved (and once more to those that just
  // fell asleep), parents before children: a body's write moves the nodes below it.
  int awake = 0;
  int maxDepth = 0;
  for (Rigidbody* body : s.moving) {
    const detail::BodyState& b = body->state();
    const bool active = b.body->isActive();
    awake += active ? 1 : 0;
    maxDepth = std::max(maxDepth, b.depth);
    if (b.depth == 0 && (active || !b.restWritten)) body->WriteToNode();
  }
  for (int depth = 1; depth <= maxDepth; ++depth) {
    for (Rigidbody* body : s.moving) {
      const detail::BodyState& b = body->state();
      if (b.depth == depth && (b.body->isActive() || !b.restWritten)) body->WriteToNode();
    }
  }
  s.maxDepth = maxDepth;
  s.awakeBodies = awake;
  s.peakAwakeBodies = std::max(s.peakAwakeBodies, awake);

  ApplyManifoldLog();
  DispatchEvents();
}

void PhysicsWorld::AfterFixedSteps() {
  detail::WorldState& s = *state_;
  const TimeState& time = Time::State();
  const float dt = time.fixedDeltaTime;
  const float alpha = dt > 0.0f ? std::clamp(static_cast<float>((time.time - time.fixedTime) / dt), 0.0f, 1.0f) : 1.0f;
  for (int depth = 0; depth <= s.maxDepth; ++depth) {
    for (Rigidbody* body : s.moving) {
      const detail::BodyState& b = body->state();
      if (b.depth == depth && b.interpolate) body->WriteInterpolated(alpha);
    }
  }
}

void PhysicsWorld::ApplyManifoldLog() {
  detail::WorldState& s = *state_;
  // In the order Bullet reported them: a contact may begin and end within one step.
  for (const detail::ManifoldLogEntry& entry : s.log) {
    if (entry.change == detail::ManifoldChange::ended) {
      s.EndRecord(entry.record, true);
      continue;
    }
    const detail::ManifoldRecord& record = s.records[static_cast<size_t>(entry.record)];
    int index = s.pairs.Find(record.a, record.b);
    if (index < 0) {
      index = s.pairs.Insert(record.a, record.b);
      if (index < 0) {
        ++s.droppedEvents;
        continue;
      }
    }
    detail::ContactPair& pair = s.pairs.at(index);
    if (++pair.manifolds > 1) continue;  // another part of a pair already touching
    pair.trigger = record.a->isTrigger() || record.b->isTrigger();
    ++record.a->state().contactPairs;
    ++record.b->state().contactPairs;
    if (static_cast<int>(s.events.size()) >= s.settings.maxContactEvents) {
      ++s.droppedEvents;
      continue;
    }
    detail::ContactEvent event;
    event.kind = pair.trigger ? detail::ContactEventKind::triggerEnter : detail::ContactEventKind::enter;
    event.a = record.a;
    event.b = record.b;
    event.point = entry.point;
    event.normal = entry.normal;
    event.relativeVelocity = entry.relativeVelocity;
    s.events.push_back(event);
  }
  s.log.clear();
}

namespace {

void Deliver(Node& node, detail::ContactEventKind kind, const Collision& collision) {
  // By index: a callback may add components to the node.
  for (int i = 0; i < node.componentCount(); ++i) {
    Component& component = node.component(i);
    switch (kind) {
      case detail::ContactEventKind::enter: component.OnCollisionEnter(collision); break;
      case detail::ContactEventKind::exit: component.OnCollisionExit(collision); break;
      case detail::ContactEventKind::triggerEnter: component.OnTriggerEnter(*collision.collider); break;
      case detail::ContactEventKind::triggerExit: component.OnTriggerExit(*collision.collider); break;
    }
  }
}

/// The callbacks of SELF's side: its node's components, and its body's if that is elsewhere.
void DeliverSide(Collider& self, detail::ContactEventKind kind, const Collision& collision) {
  Node& node = self.node();
  Deliver(node, kind, collision);
  Rigidbody* body = self.attachedRigidbody();
  if (body != nullptr && &body->node() != &node) Deliver(body->node(), kind, collision);
}

}  // namespace

void PhysicsWorld::DispatchEvents() {
  detail::WorldState& s = *state_;
  // By index and by copy: callbacks run game code that may switch colliders off.
  for (size_t i = 0; i < s.events.size(); ++i) {
    const detail::ContactEvent event = s.events[i];
    Collision forA;
    forA.collider = event.b;
    forA.rigidbody = event.b->attachedRigidbody();
    forA.relativeVelocity = event.relativeVelocity;
    forA.point = event.point;
    forA.normal = event.normal;
    Collision forB;
    forB.collider = event.a;
    forB.rigidbody = event.a->attachedRigidbody();
    forB.relativeVelocity = -event.relativeVelocity;
    forB.point = event.point;
    forB.normal = -event.normal;
    DeliverSide(*event.a, event.kind, forA);
    DeliverSide(*event.b, event.kind, forB);
  }
  s.events.clear();
}

// ---- Counters ----------------------------------------------------------------------------

int PhysicsWorld::bodyCount() const { return static_cast<int>(state_->bodies.size()); }
int PhysicsWorld::awakeBodyCount() const { return state_->awakeBodies; }
int PhysicsWorld::peakAwakeBodyCount() const { return state_->peakAwakeBodies; }
double PhysicsWorld::bulletStepSeconds() const { return state_->bulletStepSeconds; }
int PhysicsWorld::standaloneColliderCount() const { return static_cast<int>(state_->standalone.size()); }
int PhysicsWorld::bulletBodyCount() const {
  state_->ApplyPending();
  return static_cast<int>(state_->placed.size());
}
int PhysicsWorld::broadphasePairCount() const {
  state_->ApplyPending();
  return state_->broadphase->getOverlappingPairCache()->getNumOverlappingPairs();
}
int PhysicsWorld::constraintCount() const {
  state_->ApplyPending();
  return state_->world->getNumConstraints();
}
int PhysicsWorld::contactPairCount() const {
  state_->ApplyPending();
  return state_->pairs.size();
}
int PhysicsWorld::manifoldCount() const {
  state_->ApplyPending();
  return state_->dispatcher->getNumManifolds();
}
int PhysicsWorld::droppedEventCount() const { return state_->droppedEvents; }
uint64_t PhysicsWorld::stepCount() const { return state_->step; }

}  // namespace td
