// scene_frame: 10 000 nodes, 2 000 components updating, 1 000 pending named calls.
// Prints time per frame and heap allocations per frame after a warm-up.
#include <cstdio>
#include <vector>

#include "platform/scene/Scene.h"
#include "platform/system/CountingAllocator.h"
#include "support/FrameTimes.h"

namespace {

constexpr int kNodes = 10000;
constexpr int kUpdaters = 2000;
constexpr int kPendingCalls = 1000;
constexpr int kWarmupFrames = 120;
constexpr int kFrames = 1200;

// Spins a node a little every frame: a typical cheap per-frame behaviour.
class Spinner : public td::Component {
 public:
  void Update() override {
    angle_ += td::Time::deltaTime();
    node().SetLocalRotation(glm::angleAxis(angle_, glm::vec3(0.0f, 1.0f, 0.0f)));
  }

 private:
  float angle_ = 0.0f;
};

// Keeps one named call pending: each firing schedules the next, as timed sequences do.
class Ticker : public td::Component {
 public:
  explicit Ticker(float period) : period_(period) {}
  void Start() override { Invoke("Tick", &Ticker::Tick, period_); }
  void Tick() {
    ++ticks;
    Invoke("Tick", &Ticker::Tick, period_);
  }
  int ticks = 0;

 private:
  float period_;
};

}  // namespace

int main() {
  td::Scene scene;
  td::Node& root = scene.CreateNode("root");
  std::vector<td::Node*> nodes;
  nodes.reserve(kNodes);
  // A shallow forest: 100 groups of 99 children.
  for (int i = 0; i < kNodes; ++i) {
    td::Node* parent = (i % 100 == 0) ? &root : nodes[static_cast<size_t>(i - i % 100)];
    nodes.push_back(&scene.CreateNode("n", parent));
  }
  for (int i = 0; i < kUpdaters; ++i) nodes[static_cast<size_t>(i * (kNodes / kUpdaters))]->AddComponent<Spinner>();
  for (int i = 0; i < kPendingCalls; ++i) {
    nodes[static_cast<size_t>(i * 7 + 1)]->AddComponent<Ticker>(0.05f + 0.001f * static_cast<float>(i % 200));
  }

  const float frame = 1.0f / 60.0f;
  for (int i = 0; i < kWarmupFrames; ++i) scene.Frame(frame);

  td::bench::FrameTimes times(kFrames);
  const uint64_t allocsBefore = td::allocations::Count();
  for (int i = 0; i < kFrames; ++i) times.Time([&] { scene.Frame(frame); });
  const uint64_t allocs = td::allocations::Count() - allocsBefore;
  const td::bench::TimingSummary frameMs = times.Summary();
  const double mean = frameMs.mean;
  std::printf("nodes=%d updating=%d pending_calls=%d frames=%d\n", kNodes, kUpdaters, scene.scheduler().PendingCalls(),
              kFrames);
  std::printf("frame ms: mean=%.4f median=%.4f p99=%.4f max=%.4f\n", mean, frameMs.median, frameMs.p99, frameMs.worst);
  std::printf("scene_frame ms_per_frame=%.4f allocs_per_frame=%.3f\n", mean, static_cast<double>(allocs) / kFrames);
  return 0;
}
