/*
 * Mirrors the game's live collision objects into a second Bullet world and times that world's
 * step. Each FixedStep walks the game's objects, makes or refreshes a twin for each live one,
 * drops twins whose source was not met, and only then steps. State holds the Bullet parts and the
 * map from source object to twin. Twins own their Bullet object but borrow the game's shape, so
 * the game's shapes must outlive their use here.
 */
#include "support/BareTwin.h"

#include <btBulletDynamicsCommon.h>

#include <unordered_map>

#include "platform/physics/PhysicsAllocator.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/bullet/PhysicsObject.h"
#include "platform/physics/bullet/WorldState.h"
#include "support/FrameTimes.h"

namespace td::bench {
namespace {

/// Bullet's usual rule for a world of static, kinematic and dynamic objects, with the game's
/// layer matrix: two objects pair when their layers collide and one of them is dynamic (or a
/// trigger, which must notice bodies of any kind).
class TwinFilter final : public btOverlapFilterCallback {
 public:
  explicit TwinFilter(const PhysicsSettings& settings) : settings_(settings) {}
  bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
    // Bullet stores the collision object itself as the proxy's client object.
    const auto* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    // A twin's user index is the bare layer, as Copy sets it, so it needs no unpacking here.
    if (!settings_.LayersCollide(a->getUserIndex(), b->getUserIndex())) return false;
    const bool moving = !a->isStaticOrKinematicObject() || !b->isStaticOrKinematicObject();
    // A trigger is an object without contact response. A kinematic body and a static floor do not
    // pair, but a kinematic body and a static trigger do.
    const bool sensing = !a->hasContactResponse() || !b->hasContactResponse();
    return moving || sensing;
  }

 private:
  const PhysicsSettings& settings_;
};

struct Twin {
  // Owned: Make allocates it and Drop deletes it.
  btCollisionObject* object = nullptr;
  // Number of the last step in which the source was found live; an older number marks the twin for
  // removal.
  uint64_t seen = 0;
  bool isStatic = false;
  bool simulated = false;  ///< on Bullet's list of simulated bodies
};

/// Bullet's world, with kinematic bodies kept off its list of simulated bodies as the game keeps
/// them (they follow their nodes and need none of its per-body passes).
class TwinWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void SetSimulated(btRigidBody& body, bool simulated) {
    if (simulated) {
      // The search keeps a body from being listed twice, which would have Bullet process it twice
      // a step.
      if (m_nonStaticRigidBodies.findLinearSearch(&body) == m_nonStaticRigidBodies.size())
        m_nonStaticRigidBodies.push_back(&body);
    } else {
      m_nonStaticRigidBodies.remove(&body);
    }
  }
};

}  // namespace

struct BareTwin::State {
  // The filter keeps a reference to the settings member, not to the argument, so settings must
  // stay declared before filter.
  explicit State(PhysicsWorld& gameWorld, const PhysicsSettings& initial)
      : game(gameWorld), settings(initial), filter(settings) {
    // Comes before the first Bullet object is made, so that memory is not taken from one allocator
    // and given back to another.
    PhysicsAllocator::Install();
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = settings.manifoldPoolSize;
    info.m_defaultMaxCollisionAlgorithmPoolSize = settings.algorithmPoolSize;
    configuration = std::make_unique<btDefaultCollisionConfiguration>(info);
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<TwinWorld>(dispatcher.get(), broadphase.get(), solver.get(), configuration.get());
    world->setGravity(btVector3(settings.gravity.x, settings.gravity.y, settings.gravity.z));
    // Bullet then refreshes the boxes of active objects only, which is why Copy updates the box of
    // a moved twin itself.
    world->setForceUpdateAllAabbs(false);
    world->getSolverInfo().m_numIterations = settings.solverIterations;
    // With a callback set, Bullet asks it instead of comparing group and mask bits, so the bits
    // given when a twin is added do not decide pairs.
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  }

  ~State() {
    // Twin has no destructor to free its object, and Drop needs the world, so this runs before the
    // world goes.
    for (auto& [source, twin] : twins) Drop(twin);
    world.reset();
  }

  // Takes the object out of the world before deleting it, since the world keeps raw pointers. The
  // shape is the game's and is left alone.
  void Drop(Twin& twin) {
    if (auto* body = btRigidBody::upcast(twin.object)) {
      world->removeRigidBody(body);
    } else {
      world->removeCollisionObject(twin.object);
    }
    delete twin.object;
    twin.object = nullptr;
  }

  Twin Make(const btCollisionObject& source) {
    Twin twin;
    if (const auto* body = btRigidBody::upcast(&source)) {
      // Zero mass is a placeholder: Copy sets the real mass and the rest of the state before the
      // body joins the world.
      btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr,
                                                    const_cast<btCollisionShape*>(body->getCollisionShape()));
      twin.object = new btRigidBody(info);
    } else {
      twin.object = new btCollisionObject();
      twin.object->setCollisionShape(const_cast<btCollisionShape*>(source.getCollisionShape()));
    }
    twin.isStatic = source.isStaticObject();
    return twin;
  }

  void Copy(const btCollisionObject& source, Twin& twin, bool added) {
    btCollisionObject& object = *twin.object;
    if (object.getCollisionShape() != source.getCollisionShape()) {
      object.setCollisionShape(const_cast<btCollisionShape*>(source.getCollisionShape()));
    }
    object.setCollisionFlags(source.getCollisionFlags());
    const int layer = detail::PackedLayer(source.getUserIndex());
    object.setUserIndex(layer);
    // Compared before the transform is overwritten; afterwards the two would be equal.
    const bool moved = !(object.getWorldTransform() == source.getWorldTransform());
    object.setWorldTransform(source.getWorldTransform());
    object.setInterpolationWorldTransform(source.getInterpolationWorldTransform());
    object.setInterpolationLinearVelocity(source.getInterpolationLinearVelocity());
    object.setInterpolationAngularVelocity(source.getInterpolationAngularVelocity());
    object.setCcdMotionThreshold(source.getCcdMotionThreshold());
    object.setCcdSweptSphereRadius(source.getCcdSweptSphereRadius());
    object.setFriction(source.getFriction());
    object.setRestitution(source.getRestitution());
    if (const auto* from = btRigidBody::upcast(&source)) {
      auto& body = static_cast<btRigidBody&>(object);
      // Bullet keeps the inverse mass but takes a mass: 0.25 becomes 4, and 0 stays 0, its mark
      // for a body that forces do not move.
      const btScalar inverse = from->getInvMass();
      body.setMassProps(inverse > 0.0f ? 1.0f / inverse : 0.0f, from->getLocalInertia());
      // Set before addRigidBody, which gives a dynamic body the world's gravity unless its flags
      // forbid it.
      body.setFlags(from->getFlags());
      body.setGravity(from->getGravity());
      body.setDamping(from->getLinearDamping(), from->getAngularDamping());
      body.setSleepingThresholds(from->getLinearSleepingThreshold(), from->getAngularSleepingThreshold());
      body.setAngularFactor(from->getAngularFactor());
      body.setLinearFactor(from->getLinearFactor());
      body.setLinearVelocity(from->getLinearVelocity());
      body.setAngularVelocity(from->getAngularVelocity());
      // The world-space inertia depends on both rotation and local inertia, so this follows both.
      body.updateInertiaTensor();
      if (added) {
        world->addRigidBody(&body, 1 << layer, -1);
        // Taken as listed at first; the test below then takes a static or kinematic body off the
        // list. The same test follows a body that changes between kinematic and dynamic later.
        twin.simulated = true;
      }
      const bool simulated = !body.isStaticOrKinematicObject();
      if (simulated != twin.simulated) {
        world->SetSimulated(body, simulated);
        twin.simulated = simulated;
      }
    } else if (added) {
      world->addCollisionObject(&object, 1 << layer, -1);
    }
    // Forced, because setActivationState ignores a change while deactivation or simulation is
    // disabled. Done after adding, which can itself alter the state.
    object.forceActivationState(source.getActivationState());
    object.setDeactivationTime(source.getDeactivationTime());
    // A resting object keeps its bounding box in Bullet's step: a moved one gets a new one here.
    if (moved && !added) world->updateSingleAabb(&object);
  }

  PhysicsWorld& game;
  PhysicsSettings settings;
  TwinFilter filter;
  std::unique_ptr<btDefaultCollisionConfiguration> configuration;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<TwinWorld> world;
  std::unordered_map<const btCollisionObject*, Twin> twins;
  // Raised before use, so the first step is 1 and a new twin's seen of 0 is never current.
  uint64_t step = 0;
};

BareTwin::BareTwin(PhysicsWorld& game, const PhysicsSettings& settings)
    : state_(std::make_unique<State>(game, settings)) {
  // Room for 7 200 samples, so recording does not reallocate until that many steps have been
  // taken.
  constexpr size_t kSteps = 60 * 120;
  stepMs_.reserve(kSteps);
}

// Defined here because unique_ptr needs the complete State to delete it.
BareTwin::~BareTwin() = default;

int BareTwin::objectCount() const { return state_->world->getNumCollisionObjects(); }

void BareTwin::FixedStep(float fixedDeltaTime) {
  const Clock::time_point begin = Clock::now();
  State& s = *state_;
  ++s.step;
  const btCollisionObjectArray& objects = s.game.state().world->getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) {
    const btCollisionObject& source = *objects[i];
    // Objects the game keeps with every collider switched off are no live bodies.
    if (source.getUserPointer() == nullptr) continue;
    if ((detail::PackedFlags(source.getUserIndex()) & detail::kObjectEnabled) == 0) continue;
    auto [at, added] = s.twins.try_emplace(&source);
    Twin& twin = at->second;
    if (added) twin = s.Make(source);
    twin.seen = s.step;
    // A static source is copied only when its twin is made; the others are refreshed each step.
    if (added || !twin.isStatic) s.Copy(source, twin, added);
  }
  for (auto it = s.twins.begin(); it != s.twins.end();) {
    // The key is never dereferenced, so a source the game has already deleted is no problem. One
    // last met in step 7 is dropped in step 8.
    if (it->second.seen != s.step) {
      s.Drop(it->second);
      it = s.twins.erase(it);
    } else {
      ++it;
    }
  }
  // Bullet alone: the game's contact hooks are global and stay out of the twin's step.
  const ContactStartedCallback started = gContactStartedCallback;
  const ContactEndedCallback ended = gContactEndedCallback;
  gContactStartedCallback = nullptr;
  gContactEndedCallback = nullptr;
  const Clock::time_point stepBegin = Clock::now();
  // With zero substeps Bullet advances once by exactly the time given, without saving up a
  // remainder.
  s.world->stepSimulation(fixedDeltaTime, 0, fixedDeltaTime);
  stepMs_.push_back(MillisecondsSince(stepBegin));
  // Put back before returning, or the game's next step would run without its contact hooks.
  gContactStartedCallback = started;
  gContactEndedCallback = ended;
  int awake = 0;
  const btCollisionObjectArray& twins = s.world->getCollisionObjectArray();
  for (int i = 0; i < twins.size(); ++i) {
    if (!twins[i]->isStaticOrKinematicObject() && twins[i]->isActive()) ++awake;
  }
  awake_ = awake;
  // Adds up over the steps of a frame until the caller resets it.
  spentMs += MillisecondsSince(begin);
}

}  // namespace td::bench
