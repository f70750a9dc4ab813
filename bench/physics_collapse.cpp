// physics_collapse: towers of 1 000 and 3 000 boxes on a static ground are blown over and
// stepped at 60 Hz until they sleep (or 15 s pass), through the physics layer (a scene
// stepped with Scene::Frame) and directly on Bullet with the same settings, the two worlds
// stepping in turn so that both meet the same machine load (their results are identical,
// which the output checks). Prints ms per step, their ratio, peak awake bodies and heap
// allocations per step after the first second (operator new and Bullet's own, through the
// layer's allocator); then times ray casts and sphere overlaps among 5 000 bodies.
// STEPS=n caps the run at n steps; ALLOC_TRACE=1 lists the steps that allocated.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsAllocator.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Scene.h"
#include "platform/system/CountingAllocator.h"
#include "support/FrameTimes.h"

namespace {

using td::bench::Clock;
using td::bench::Percentile;

constexpr float kStep = 1.0f / 60.0f;
int kMaxSteps = 900;              // 15 s
constexpr int kWarmSteps = 60;    // allocations are counted after the first second
constexpr int kBlastStep = 30;    // the towers stand for half a second, then a blast
constexpr float kBoxSize = 4.0f;  // pieces are 6 to 30 units; rubble boxes are smaller
constexpr float kBoxMass = 10.0f;
constexpr float kAngularDrag = 0.05f;
constexpr int kTowerWidth = 5;  // a tower is 5 x 5 boxes, 8 high: 200 boxes
constexpr int kTowerHeight = 8;
constexpr int kTowersPerRow = 5;
constexpr float kTowerSpacing = 40.0f;
constexpr float kBlastForce = 120.0f;  // impulse at the centre of a 25-unit blast
constexpr float kBlastRadius = 25.0f;

struct Box {
  glm::vec3 position;
};

std::vector<Box> TowerBoxes(int count) {
  std::vector<Box> boxes;
  const int perTower = kTowerWidth * kTowerWidth * kTowerHeight;
  for (int i = 0; i < count; ++i) {
    const int tower = i / perTower;
    const int inTower = i % perTower;
    const int layer = inTower / (kTowerWidth * kTowerWidth);
    const int x = inTower % kTowerWidth;
    const int z = (inTower / kTowerWidth) % kTowerWidth;
    const glm::vec3 base(static_cast<float>(tower % kTowersPerRow) * kTowerSpacing, 0.0f,
                         static_cast<float>(tower / kTowersPerRow) * kTowerSpacing);
    boxes.push_back(
        {base + glm::vec3((static_cast<float>(x) + 0.5f) * kBoxSize, (static_cast<float>(layer) + 0.5f) * kBoxSize,
                          (static_cast<float>(z) + 0.5f) * kBoxSize)});
  }
  return boxes;
}

/// One blast beside the foot of each tower.
std::vector<glm::vec3> BlastCentres(int count) {
  std::vector<glm::vec3> centres;
  const int perTower = kTowerWidth * kTowerWidth * kTowerHeight;
  for (int tower = 0; tower * perTower < count; ++tower) {
    const glm::vec3 base(static_cast<float>(tower % kTowersPerRow) * kTowerSpacing, 0.0f,
                         static_cast<float>(tower / kTowersPerRow) * kTowerSpacing);
    centres.push_back(base + glm::vec3(-2.0f, kBoxSize, kTowerWidth * kBoxSize * 0.5f));
  }
  return centres;
}

glm::vec3 ExplosionImpulse(const glm::vec3& body, const glm::vec3& centre) {
  // The same rule, in the same arithmetic, as Rigidbody::AddExplosionForce (upward modifier 1).
  const float distance = glm::length(body - centre);
  if (distance > kBlastRadius) return glm::vec3(0.0f);
  const float magnitude = kBlastForce * (1.0f - distance / kBlastRadius);
  const glm::vec3 from = centre - glm::vec3(0.0f, 1.0f, 0.0f);
  glm::vec3 direction = body - from;
  const float length = glm::length(direction);
  direction = length > 1e-6f ? direction / length : glm::vec3(0.0f, 1.0f, 0.0f);
  return direction * magnitude;
}

float Damping(float drag) { return 1.0f - std::pow(1.0f - drag * kStep, 1.0f / kStep); }

td::PhysicsSettings BenchSettings() {
  td::PhysicsSettings settings;
  settings.maxBodies = 8192;
  return settings;
}

struct RunFigures {
  std::vector<double> stepMs;
  int peakAwake = 0;
  int steps = 0;
  uint64_t allocations = 0;        // after the first second: operator new and Bullet's own
  uint64_t bulletAllocations = 0;  // of those, Bullet's (blocks its free lists could not serve)
  int measuredSteps = 0;
  int peakManifolds = 0;
  uint64_t poseHash = 14695981039346656037ull;  // of the final box positions: equal when both runs agree
};

uint64_t HashFloats(uint64_t hash, const float* values, int count) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(values);
  for (size_t i = 0; i < sizeof(float) * static_cast<size_t>(count); ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

uint64_t HeapAllocations() { return td::allocations::Count() + td::PhysicsAllocator::stats().systemAllocations; }

/// Times one step of RUN and counts its allocations once the first second is over.
template <class Run>
void TimedStep(Run& run, int step, RunFigures& figures) {
  const uint64_t before = HeapAllocations();
  const uint64_t bulletBefore = td::PhysicsAllocator::stats().systemAllocations;
  const auto start = Clock::now();
  run.Step(step);
  figures.stepMs.push_back(td::bench::MillisecondsSince(start));
  if (step >= kWarmSteps) {
    figures.allocations += HeapAllocations() - before;
    figures.bulletAllocations += td::PhysicsAllocator::stats().systemAllocations - bulletBefore;
    if (std::getenv("ALLOC_TRACE") != nullptr && HeapAllocations() != before) {
      std::printf("  step %d: %llu allocations (%llu bullet)\n", step,
                  static_cast<unsigned long long>(HeapAllocations() - before),
                  static_cast<unsigned long long>(td::PhysicsAllocator::stats().systemAllocations - bulletBefore));
    }
    ++figures.measuredSteps;
  }
  figures.peakAwake = std::max(figures.peakAwake, run.Awake());
  figures.peakManifolds = std::max(figures.peakManifolds, run.Manifolds());
  figures.steps = step + 1;
}

/// Brackets the physics world's fixed step inside Scene::Frame (added before and after it).
class StepClock : public td::SceneSystem {
 public:
  StepClock(Clock::time_point& start, double* elapsedMs) : start_(start), elapsedMs_(elapsedMs) {}
  void FixedStep(float) override {
    if (elapsedMs_ == nullptr) {
      start_ = Clock::now();
    } else {
      *elapsedMs_ += td::bench::MillisecondsSince(start_);
    }
  }

 private:
  Clock::time_point& start_;
  double* elapsedMs_;
};

/// The towers as game content: nodes with Rigidbody and BoxCollider in a scene.
class LayerRun {
 public:
  explicit LayerRun(int count) : blasts_(BlastCentres(count)) {
    scene_.AddSystem(std::make_unique<StepClock>(stepStart_, nullptr));
    world_ = &scene_.AddSystem(std::make_unique<td::PhysicsWorld>(BenchSettings()));
    scene_.AddSystem(std::make_unique<StepClock>(stepStart_, &physicsMs_));
    world_->WarmUp(count);
    td::Node& ground = scene_.CreateNode("ground");
    ground.SetPosition({100.0f, -1.0f, 60.0f});
    ground.AddComponent<td::BoxCollider>(glm::vec3(600.0f, 2.0f, 600.0f));
    bodies_.reserve(static_cast<size_t>(count));
    for (const Box& box : TowerBoxes(count)) {
      td::Node& node = scene_.CreateNode("box");
      node.SetPosition(box.position);
      auto& body = node.AddComponent<td::Rigidbody>();
      body.SetMass(kBoxMass);
      body.SetAngularDrag(kAngularDrag);
      node.AddComponent<td::BoxCollider>(glm::vec3(kBoxSize));
      bodies_.push_back(&body);
    }
  }

  void Step(int step) {
    if (step == kBlastStep) {
      for (td::Rigidbody* body : bodies_) {
        for (const glm::vec3& centre : blasts_) {
          body->AddExplosionForce(kBlastForce, centre, kBlastRadius, 1.0f, td::ForceMode::impulse);
        }
      }
    }
    physicsMs_ = 0.0;
    scene_.Frame(kStep);
    physicsStepMs.push_back(physicsMs_);
  }
  int Awake() const { return world_->awakeBodyCount(); }
  int Manifolds() const { return world_->manifoldCount(); }
  uint64_t Hash() const {
    uint64_t hash = RunFigures{}.poseHash;
    for (td::Rigidbody* body : bodies_) {
      const glm::vec3 c = body->worldCenterOfMass();
      hash = HashFloats(hash, &c.x, 3);
    }
    return hash;
  }

  std::vector<double> physicsStepMs;  ///< PhysicsWorld::FixedStep alone, per frame

 private:
  td::Scene scene_;
  td::PhysicsWorld* world_ = nullptr;
  Clock::time_point stepStart_;
  double physicsMs_ = 0.0;
  std::vector<td::Rigidbody*> bodies_;
  std::vector<glm::vec3> blasts_;
};

/// The same towers straight on Bullet, with the settings the layer uses.
class DirectRun {
 public:
  explicit DirectRun(int count)
      : blasts_(BlastCentres(count)),
        groundShape_(btVector3(300.0f, 1.0f, 300.0f)),
        boxShape_(btVector3(kBoxSize * 0.5f, kBoxSize * 0.5f, kBoxSize * 0.5f)) {
    const td::PhysicsSettings settings = BenchSettings();
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = settings.manifoldPoolSize;
    info.m_defaultMaxCollisionAlgorithmPoolSize = settings.algorithmPoolSize;
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>(info);
    dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       configuration_.get());
    world_->setGravity(btVector3(settings.gravity.x, settings.gravity.y, settings.gravity.z));
    world_->setForceUpdateAllAabbs(false);
    world_->getSolverInfo().m_numIterations = settings.solverIterations;
    gDeactivationTime = settings.deactivationTime;
    WarmUp(count);

    ground_.setCollisionShape(&groundShape_);
    ground_.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(100.0f, -1.0f, 60.0f)));
    world_->addCollisionObject(&ground_, btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    // Static objects rest, as the layer keeps them: no bounding-box update each step.
    ground_.forceActivationState(ISLAND_SLEEPING);

    btVector3 inertia;
    boxShape_.calculateLocalInertia(kBoxMass, inertia);
    // Continuous collision as the layer sets it up, from the shape's bounds.
    btTransform identity;
    identity.setIdentity();
    btVector3 low;
    btVector3 high;
    boxShape_.getAabb(identity, low, high);
    const btVector3 extent = (high - low) * 0.5f;
    const float inner = std::min(extent.x(), std::min(extent.y(), extent.z()));
    bodies_.reserve(static_cast<size_t>(count));
    for (const Box& box : TowerBoxes(count)) {
      btRigidBody::btRigidBodyConstructionInfo bodyInfo(kBoxMass, nullptr, &boxShape_, inertia);
      bodyInfo.m_startWorldTransform =
          btTransform(btQuaternion::getIdentity(), btVector3(box.position.x, box.position.y, box.position.z));
      auto body = std::make_unique<btRigidBody>(bodyInfo);
      body->setDamping(0.0f, Damping(kAngularDrag));
      body->setSleepingThresholds(settings.sleepLinearVelocity, settings.sleepAngularVelocity);
      body->setCcdMotionThreshold(inner * 0.5f);
      body->setCcdSweptSphereRadius(inner * 0.8f);
      world_->addRigidBody(body.get());
      bodies_.push_back(std::move(body));
    }
  }
  ~DirectRun() {
    for (auto& body : bodies_) world_->removeRigidBody(body.get());
    world_->removeCollisionObject(&ground_);
  }

  void Step(int step) {
    if (step == kBlastStep) {
      for (auto& body : bodies_) {
        const btVector3 c = body->getCenterOfMassPosition();
        for (const glm::vec3& centre : blasts_) {
          const glm::vec3 impulse = ExplosionImpulse(glm::vec3(c.x(), c.y(), c.z()), centre);
          if (impulse == glm::vec3(0.0f)) continue;
          body->applyCentralImpulse(btVector3(impulse.x, impulse.y, impulse.z));
          body->activate(true);
        }
      }
    }
    world_->stepSimulation(kStep, 0, kStep);
    awake_ = 0;
    for (auto& body : bodies_) awake_ += body->isActive() ? 1 : 0;
  }
  int Awake() const { return awake_; }
  int Manifolds() const { return dispatcher_->getNumManifolds(); }

  /// What PhysicsWorld::WarmUp does, so that both worlds start from the same state.
  void WarmUp(int bodies) {
    const int count = bodies * 4;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    btBoxShape shape(btVector3(0.5f, 0.5f, 0.5f));
    btVector3 inertia;
    shape.calculateLocalInertia(1.0f, inertia);
    std::vector<std::unique_ptr<btRigidBody>> sheet;
    for (int i = 0; i < count; ++i) {
      btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &shape, inertia);
      info.m_startWorldTransform.setIdentity();
      info.m_startWorldTransform.setOrigin(btVector3(-40000.0f + static_cast<float>(i % side) * 0.9f, -40000.0f,
                                                     -40000.0f + static_cast<float>(i / side) * 0.9f));
      sheet.push_back(std::make_unique<btRigidBody>(info));
      world_->addRigidBody(sheet.back().get(), 1, -1);
    }
    for (int i = 0; i < 3; ++i) world_->stepSimulation(kStep, 0, kStep);
    for (auto& body : sheet) world_->removeRigidBody(body.get());
  }
  uint64_t Hash() const {
    uint64_t hash = RunFigures{}.poseHash;
    for (const auto& body : bodies_) {
      const btVector3 c = body->getCenterOfMassPosition();
      const float xyz[3] = {c.x(), c.y(), c.z()};
      hash = HashFloats(hash, xyz, 3);
    }
    return hash;
  }

 private:
  std::vector<glm::vec3> blasts_;
  std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  btBoxShape groundShape_;
  btCollisionObject ground_;
  btBoxShape boxShape_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  int awake_ = 0;
};

struct CaseFigures {
  double ratio = 0.0;
  double allocsPerStep = 0.0;
};

CaseFigures RunCase(int count) {
  std::vector<double> physicsOnly;
  RunFigures layer;
  RunFigures direct;
  {
    // Both worlds step in turn, so both meet the same machine load; their trajectories
    // are the same, so each pair of steps does the same physics work.
    LayerRun layerRun(count);
    DirectRun directRun(count);
    layer.stepMs.reserve(static_cast<size_t>(kMaxSteps));
    direct.stepMs.reserve(static_cast<size_t>(kMaxSteps));
    layerRun.physicsStepMs.reserve(static_cast<size_t>(kMaxSteps));
    for (int step = 0; step < kMaxSteps; ++step) {
      // Which world goes first alternates, so neither always finds the other's data in cache.
      if (step % 2 == 0) {
        TimedStep(layerRun, step, layer);
        TimedStep(directRun, step, direct);
      } else {
        TimedStep(directRun, step, direct);
        TimedStep(layerRun, step, layer);
      }
      if (step > kBlastStep && layerRun.Awake() == 0 && directRun.Awake() == 0) break;
    }
    layer.poseHash = layerRun.Hash();
    direct.poseHash = directRun.Hash();
    physicsOnly = layerRun.physicsStepMs;
  }
  const double layerMedian = Percentile(layer.stepMs, 50);
  const double directMedian = Percentile(direct.stepMs, 50);
  CaseFigures figures;
  figures.ratio = directMedian > 0.0 ? layerMedian / directMedian : 0.0;
  figures.allocsPerStep = layer.measuredSteps > 0 ? static_cast<double>(layer.allocations) / layer.measuredSteps : 0.0;
  const double directAllocs =
      direct.measuredSteps > 0 ? static_cast<double>(direct.allocations) / direct.measuredSteps : 0.0;
  std::printf(
      "boxes=%d layer:  steps=%d median_ms=%.3f p99_ms=%.3f peak_awake=%d peak_manifolds=%d allocs_per_step=%.3f\n",
      count, layer.steps, layerMedian, Percentile(layer.stepMs, 99), layer.peakAwake, layer.peakManifolds,
      figures.allocsPerStep);
  std::printf(
      "boxes=%d direct: steps=%d median_ms=%.3f p99_ms=%.3f peak_awake=%d peak_manifolds=%d allocs_per_step=%.3f\n",
      count, direct.steps, directMedian, Percentile(direct.stepMs, 99), direct.peakAwake, direct.peakManifolds,
      directAllocs);
  const double physicsMedian = Percentile(physicsOnly, 50);
  // Each pair of steps did the same physics: the median of their ratios is the overhead
  // with the machine's noise mostly cancelled.
  std::vector<double> paired;
  for (size_t i = 0; i < layer.stepMs.size() && i < direct.stepMs.size(); ++i) {
    if (direct.stepMs[i] > 0.0) paired.push_back(layer.stepMs[i] / direct.stepMs[i]);
  }
  std::printf("boxes=%d paired_ratio=%.3f (median over steps of layer/direct)\n", count, Percentile(paired, 50));
  std::printf(
      "boxes=%d layer physics step alone (PhysicsWorld::FixedStep inside the frame): median_ms=%.3f ratio=%.3f\n",
      count, physicsMedian, directMedian > 0.0 ? physicsMedian / directMedian : 0.0);
  std::printf("boxes=%d ratio=%.3f same_result=%s\n", count, figures.ratio,
              layer.poseHash == direct.poseHash ? "yes" : "no");
  return figures;
}

struct QueryFigures {
  double rayMicros = 0.0;
  double overlapMicros = 0.0;
  double rayHits = 0.0;
  double overlapFound = 0.0;
  uint64_t allocations = 0;
};

/// 5 000 kinematic boxes in a block (a building at rest), queried as the game does.
QueryFigures RunQueries() {
  constexpr int kAcross = 25;
  constexpr int kUp = 20;
  constexpr int kDeep = 10;
  constexpr float kSpacing = 3.0f;
  constexpr int kRays = 20000;
  constexpr int kOverlaps = 5000;
  constexpr float kOverlapRadius = 12.0f;
  QueryFigures figures;
  td::Scene scene;
  td::PhysicsWorld& world = scene.AddSystem(std::make_unique<td::PhysicsWorld>(BenchSettings()));
  for (int i = 0; i < kAcross * kUp * kDeep; ++i) {
    td::Node& node = scene.CreateNode("piece");
    node.SetPosition({static_cast<float>(i % kAcross) * kSpacing, static_cast<float>((i / kAcross) % kUp) * kSpacing,
                      static_cast<float>(i / (kAcross * kUp)) * kSpacing});
    node.AddComponent<td::Rigidbody>().SetKinematic(true);
    node.AddComponent<td::BoxCollider>(glm::vec3(2.0f));
  }
  for (int i = 0; i < 10; ++i) scene.Frame(kStep);

  std::vector<td::RaycastHit> hits(2);
  std::vector<td::Collider*> found(256);
  uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  const uint64_t before = HeapAllocations();
  int totalHits = 0;
  auto start = Clock::now();
  for (int i = 0; i < kRays; ++i) {
    // From outside the block at its front, into it.
    const glm::vec3 origin(next() * kAcross * kSpacing, next() * kUp * kSpacing, -20.0f);
    const glm::vec3 direction(next() - 0.5f, next() - 0.5f, 1.0f);
    totalHits += world.Raycast(origin, direction, 100.0f, td::PhysicsWorld::kAllLayers, hits);
  }
  figures.rayMicros = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kRays;
  figures.rayHits = static_cast<double>(totalHits) / kRays;
  int totalFound = 0;
  start = Clock::now();
  for (int i = 0; i < kOverlaps; ++i) {
    const glm::vec3 centre(10.0f + next() * 50.0f, 10.0f + next() * 35.0f, 5.0f + next() * 17.0f);
    totalFound += world.OverlapSphere(centre, kOverlapRadius, td::PhysicsWorld::kAllLayers, found);
  }
  figures.overlapMicros = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kOverlaps;
  figures.overlapFound = static_cast<double>(totalFound) / kOverlaps;
  figures.allocations = HeapAllocations() - before;
  return figures;
}

}  // namespace

int main() {
  if (const char* steps = std::getenv("STEPS")) kMaxSteps = std::atoi(steps);
  // Bullet must allocate through the layer's free lists from its very first block.
  td::PhysicsAllocator::Install();
  const td::PhysicsSettings settings = BenchSettings();
  std::printf(
      "pools: manifolds=%d algorithms=%d contact_pairs=%d contact_events=%d bodies=%d standalone=%d "
      "(Bullet allocations from free lists and 64 KB slabs; warm-up: a sheet of four times the case's boxes, stepped "
      "and removed)\n",
      settings.manifoldPoolSize, settings.algorithmPoolSize, settings.maxContactPairs, settings.maxContactEvents,
      settings.maxBodies, settings.maxStandaloneColliders);
  RunCase(1000);
  const CaseFigures big = RunCase(3000);
  const QueryFigures queries = RunQueries();
  std::printf(
      "queries among 5000 bodies: ray_us=%.2f (2-hit buffer, %.2f hits) overlap_us=%.2f (256 buffer, %.1f found) "
      "allocs=%llu\n",
      queries.rayMicros, queries.rayHits, queries.overlapMicros, queries.overlapFound,
      static_cast<unsigned long long>(queries.allocations));
  const td::PhysicsAllocatorStats bullet = td::PhysicsAllocator::stats();
  std::printf("bullet allocator: requests=%llu from_system=%llu bytes_from_system=%llu\n",
              static_cast<unsigned long long>(bullet.requests),
              static_cast<unsigned long long>(bullet.systemAllocations),
              static_cast<unsigned long long>(bullet.bytesFromSystem));
  std::printf("physics_collapse ratio=%.3f allocs_per_step=%.3f ray_us=%.2f overlap_us=%.2f\n", big.ratio,
              big.allocsPerStep, queries.rayMicros, queries.overlapMicros);
  return 0;
}
