// The Bullet side of a PhysicsWorld: configuration, dispatcher, broadphase, solver and
// world, the pair rule shared by the broadphase, the narrowphase and the contact sweep,
// and the fixed buffers of contacts and events. Included by physics implementation files only.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <glm/vec3.hpp>
#include <memory>
#include <utility>
#include <vector>

#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/bullet/ContactPairTable.h"
#include "platform/physics/bullet/PhysicsObject.h"

namespace td {

class Collider;
class Joint;
class Rigidbody;

namespace detail {

struct WorldState;

/// Which pairs of objects interact at all: at least one dynamic body, or a trigger meeting
/// something with a body; enabled on both sides; not the same body; layers that collide;
/// not ignored. Static and kinematic objects never pair with each other, which keeps a
/// resting structure free of pairs.
bool PairAllowed(const WorldState& world, const btCollisionObject& a, const btCollisionObject& b);

inline const PhysicsObject* InfoOf(const btCollisionObject* object) {
  return static_cast<const PhysicsObject*>(object->getUserPointer());
}

/// The broadphase asks the pair rule before it keeps a pair.
class PairFilter final : public btOverlapFilterCallback {
 public:
  explicit PairFilter(const WorldState& world) : world_(world) {}
  bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;

 private:
  const WorldState& world_;
};

/// The narrowphase asks again each step: a pair kept by the broadphase may have stopped
/// qualifying (a body turned kinematic, a collider switched off, an ignored pair). The
/// contact points such a pair already had are dropped when it stops (DropManifolds), so
/// the solver needs no second check.
class Dispatcher final : public btCollisionDispatcher {
 public:
  Dispatcher(btCollisionConfiguration* configuration, const WorldState& world)
      : btCollisionDispatcher(configuration), world_(world) {}
  bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) override;

 private:
  const WorldState& world_;
};

/// Bullet's world with the few internals the layer needs. Only dynamic bodies are on Bullet's
/// list of simulated bodies (kinematic ones follow their nodes and cost its per-body passes
/// nothing), and each knows its place there (user index 3), so that adding, removing and
/// switching a body never searches the list. Bodies come and go through these calls only.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  /// Adds BODY; the broadphase pairs it with its neighbours at once (through the pair rule).
  void AddBody(btRigidBody& body, int group, int mask);
  /// Removes BODY. Its pairs must be gone already, or the pair cache swapped for an empty one
  /// (WorldState::RemoveBodies): Bullet would scan every pair twice for it.
  void RemoveBody(btRigidBody& body);
  void MakeKinematic(btRigidBody& body);
  void MakeDynamic(btRigidBody& body);

 private:
  void Unlist(btRigidBody& body);
  btNullPairCache noPairs_;  ///< stands in for the pair cache while a body leaves
};

/// Pairs nothing: the broadphase of the drift world, where dynamic bodies whose colliders are
/// all switched off fall on under Bullet's own integration and meet nothing.
class NoPairs final : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy*, btBroadphaseProxy*) const override { return false; }
};

enum class ContactEventKind : uint8_t { enter, exit, triggerEnter, triggerExit };

struct ContactEvent {
  ContactEventKind kind = ContactEventKind::enter;
  Collider* a = nullptr;
  Collider* b = nullptr;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};            ///< from B toward A
  glm::vec3 relativeVelocity{0.0f};  ///< B's velocity minus A's at the point
};

/// A Bullet manifold with contact points, counted as a contact of two colliders. Bullet's
/// own started/ended callbacks keep these, so a step costs nothing per resting contact.
struct ManifoldRecord {
  const btPersistentManifold* manifold = nullptr;
  Collider* a = nullptr;
  Collider* b = nullptr;
};

enum class ManifoldChange : uint8_t { started, ended };

/// What happened to a manifold during a step, in order; applied after the step.
struct ManifoldLogEntry {
  ManifoldChange change = ManifoldChange::started;
  int record = -1;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};            ///< from B toward A
  glm::vec3 relativeVelocity{0.0f};  ///< B's minus A's at the point, before the solver
};

struct WorldState {
  explicit WorldState(const PhysicsSettings& settings);
  ~WorldState();

  PhysicsSettings settings;
  std::unique_ptr<btDefaultCollisionConfiguration> configuration;
  std::unique_ptr<Dispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<DynamicsWorld> world;
  PairFilter filter;

  // The drift world: dynamic bodies with every collider switched off (see BodyPlace).
  std::unique_ptr<btCollisionDispatcher> driftDispatcher;
  std::unique_ptr<btDbvtBroadphase> driftBroadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> driftSolver;
  std::unique_ptr<btDiscreteDynamicsWorld> drift;
  NoPairs noPairs;

  std::vector<Rigidbody*> bodies;     ///< bodies in the world (members, wherever Bullet has them)
  std::vector<Rigidbody*> placed;     ///< bodies in the main or the drift world: polled for moved nodes
  std::vector<Rigidbody*> moving;     ///< dynamic bodies among them: written back, interpolated, counted
  std::vector<Rigidbody*> pending;    ///< bodies whose Bullet side changes at the next ApplyPending
  std::vector<Collider*> standalone;  ///< standalone collider objects in the world
  std::vector<Joint*> joints;         ///< registered joints (their constraints may be out)
  ContactPairTable pairs;
  std::vector<ContactEvent> events;
  std::vector<std::pair<Collider*, Collider*>> ignored;
  std::vector<ManifoldRecord> records;  ///< slot per counted manifold (its m_companionIdA is slot + 1)
  std::vector<int> freeRecords;
  std::vector<ManifoldLogEntry> log;
  bool stepping = false;                             ///< inside Bullet's step: manifold changes wait in the log
  ContactStartedCallback previousStarted = nullptr;  ///< Bullet's global hooks, restored when the world goes
  ContactEndedCallback previousEnded = nullptr;

  uint64_t step = 0;
  int awakeBodies = 0;
  int peakAwakeBodies = 0;
  double bulletStepSeconds = 0.0;
  int droppedEvents = 0;
  int maxDepth = 0;       ///< deepest nesting among the moving bodies at the last step
  int warmedBodies = 0;   ///< the largest warm-up so far
  int warmedProxies = 0;  ///< and the most broadphase room it made

  /// Applies what game code changed since the last call, in one go: bodies leave and join
  /// the worlds, and drop and find pairs. The pairs of every body that drops them go in one
  /// pass over the pair cache, however many bodies; the others re-pair once each by a query
  /// of the broadphase trees. Runs before each step and before each query, so what game code
  /// did is always in place when anyone looks, and costs nothing when nothing changed.
  void ApplyPending();
  /// Finds the pairs OBJECT should now have with its neighbours, after it started to
  /// qualify for pairs it did not have (turned dynamic, collider switched on): a query of
  /// the broadphase trees with its box, each overlap offered to the pair rule.
  void RefindPairs(btCollisionObject& object);
  /// Removes the pairs OBJECT has (freeing their contact points and algorithms): after it
  /// stopped qualifying for some of them, so that stale points hold nothing up. One pass over
  /// all pairs; many objects at once go through ApplyPending instead.
  void DropManifolds(btCollisionObject& object);
  /// Removes every pair that names an object marked with kDropMark, in one pass.
  void DropMarkedPairs();
  /// Every pair dropped and found again (the pair rule changed).
  void RepairAll();
  /// Forgets the contacts of COLLIDER (switched off or going), without exit callbacks.
  void ForgetContacts(Collider& collider);
  /// A counted manifold lost its last point or went: one contact of its pair fewer.
  /// REPORT queues the exit callbacks when it was the pair's last.
  void EndRecord(int record, bool report);
  void QueueExit(ContactPair& pair);
};

}  // namespace detail
}  // namespace td
