// collapse_full: the largest level of the content tree brought down whole, headless, one core.
//   A  its ground storey is blown out and the rest falls under gravity;
//   C  every piece breaks in the same frame.
// Frames are timed from the first live frame (the structure active) until the collapse is over
// (no body awake for two seconds); allocations (operator new and Bullet's own) are counted over
// every frame from the round's start. Beside them, in the same process:
//   bare   the same live bodies, step by step, in a separate bare Bullet world (BareTwin), timed
//          alone: ratio_vs_bare = the game's A frames / the bare steps of the same frames;
//   naive  the same level with every cell a dynamic body from the start and no rubble budget, on
//          the game's shapes and world settings: naive_slowdown = its mean step over the first
//          kNaiveFrames / the game's mean A frame over as many frames from the blast;
//   x4     a generated level of four copies of the largest side by side (four times its pieces
//          and cells) in scenario A: its p99, and the frame cost per awake body beside 1x's.
// Each is run RUNS times (default 5); the last line gives min/median/max over the runs (for the
// allocations, the worse of A and C a run):
//   collapse_full a_p99_ms=<> c_p99_ms=<> c_max_ms=<> ratio_vs_bare=<> naive_slowdown=<> x4_p99_ms=<>
//   allocs_per_frame=<>
// Pin it to one core (taskset -c N). Usage: collapse_full [content-dir]; RUNS=n, ONLY=a|a-game|c|x4, STAND=n.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/GameData.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsAllocator.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSystem.h"
#include "platform/resources/ContentScene.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/system/CountingAllocator.h"
#include "round/IngameLogic.h"
#include "round/LevelBuilder.h"
#include "round/LevelInfo.h"
#include "round/ObjectBreak.h"
#include "round/PieceFactory.h"
#include "round/RubbleBudget.h"
#include "support/BareTwin.h"
#include "support/FrameTimes.h"
#include "support/LevelRound.h"

namespace td {
namespace {

namespace fs = std::filesystem;
using bench::Clock;

constexpr float kFrame = 1.0f / 60.0f;
constexpr uint64_t kSeed = 20261226;
/// Live frames before the blast: the support check runs 0.15 s after the structure goes live.
constexpr int kStandFrames = 30;
/// STAND=n stands the level for n live frames instead (for profiling the standing level).
int StandFrames() {
  return std::getenv("STAND") != nullptr ? std::max(1, std::atoi(std::getenv("STAND"))) : kStandFrames;
}
/// The collapse is over once no body has been awake for this many frames...
constexpr int kQuietFrames = 120;
/// ...or after this many live frames.
constexpr int kMostLiveFrames = 60 * 45;
constexpr int kNaiveFrames = 300;
/// Damage that breaks any piece at once.
constexpr float kBreakingDamage = 1.0e9f;
/// Room between the copies of the generated level.
constexpr float kCopyGap = 40.0f;

enum class Scenario { a, c };

/// Runs its action in its Update on the frame after it was armed, so the work is in a frame.
class FrameAction : public Component {
 public:
  std::function<void()> action;
  bool armed = false;
  void Update() override {
    if (!armed) return;
    armed = false;
    action();
  }
};

struct Collapse {
  std::vector<double> frameMs;         ///< live frames
  std::vector<int> awake;              ///< awake bodies after each live frame
  std::vector<double> framePhysicsMs;  ///< the physics of each live frame
  int blastFrame = 0;                  ///< index in frameMs of the frame the scenario began in
  int pieces = 0, broken = 0, cells = 0, peakAwake = 0, bursts = 0, frozen = 0;
  int bodiesAtEnd = 0;
  uint64_t allocations = 0;  ///< operator new and Bullet's own, from the round's start
  int64_t countedFrames = 0;
  std::vector<double> bareMs;     ///< with a twin: its step for each live frame
  std::vector<double> twinSpent;  ///< with a twin: its whole share of each live frame
  /// Sums over the live frames: the physics (Bullet's steps with the layer around them and the
  /// interpolated poses), Bullet's own steps within it, and drawing (the null back end).
  double physicsMs = 0.0, bulletMs = 0.0, renderMs = 0.0;
  double buildMs = 0.0;  ///< building the level and sliding it in (Bullet's warm-up included)
};

uint64_t AllocationsNow() { return allocations::ThisThreadCount() + PhysicsAllocator::stats().systemAllocations; }

PhysicsSettings SettingsFor(const bench::LevelContent& content) {
  PhysicsSettings settings;
  // The game's world as it is made (defaults), grown only where a level has more bodies.
  const int bodies = static_cast<int>(content.data.pieces.size() + content.data.cells.size()) + 512;
  if (bodies > settings.maxBodies) {
    const int scale = (bodies + settings.maxBodies - 1) / settings.maxBodies;
    settings.maxBodies *= scale;
    settings.manifoldPoolSize *= scale;
    settings.algorithmPoolSize *= scale;
    settings.maxContactPairs *= scale;
    settings.maxContactEvents *= scale;
  }
  return settings;
}

Collapse RunCollapse(const bench::LevelContent& content, Scenario scenario, bool twin) {
  const PhysicsSettings settings = SettingsFor(content);
  SceneConfig config;
  config.seed = kSeed;
  config.componentCapacity = 1 << 18;
  Scene scene(config);
  const Clock::time_point buildBegin = Clock::now();
  bench::LevelRound round = bench::BuildLevelRound(scene, content, settings);
  const double buildMs = bench::MillisecondsSince(buildBegin);
  bench::BareTwin* bare = twin ? &scene.AddSystem(std::make_unique<bench::BareTwin>(round.world, settings)) : nullptr;
  LevelInfo& info = round.info;
  FrameAction& trigger = scene.CreateNode("Trigger").AddComponent<FrameAction>();
  std::vector<ObjectBreak*> targets;
  trigger.action = [&targets] {
    for (ObjectBreak* piece : targets) piece->Damage(kBreakingDamage);
  };
  targets.reserve(info.breaks.size());

  Collapse result;
  result.frameMs.reserve(kMostLiveFrames);
  result.awake.reserve(kMostLiveFrames);
  result.framePhysicsMs.reserve(kMostLiveFrames);
  if (twin) {
    result.bareMs.reserve(kMostLiveFrames);
    result.twinSpent.reserve(kMostLiveFrames);
  }
  IngameLogic& ingame = *IngameLogic::Instance;
  const int stand = StandFrames();
  const uint64_t allocationsBefore = AllocationsNow();
  ingame.BeginIngame();
  if (std::getenv("ALLOC_TRACE") != nullptr) {
    std::printf("  round start: %llu allocations\n",
                static_cast<unsigned long long>(AllocationsNow() - allocationsBefore));
  }
  bool live = false;
  int quiet = 0;
  for (int64_t frame = 0; result.frameMs.size() < static_cast<size_t>(kMostLiveFrames); ++frame) {
    if (live && static_cast<int>(result.frameMs.size()) == stand) {
      // Into the reserved list: the benchmark's own work must not show among the round's allocations.
      if (scenario == Scenario::a) {
        bench::GroundPieces(info, targets);
      } else {
        targets.assign(info.breaks.begin(), info.breaks.end());
      }
      trigger.armed = true;
      result.blastFrame = stand;
    }
    const size_t bareBefore = bare != nullptr ? bare->stepMs().size() : 0;
    if (bare != nullptr) bare->spentMs = 0.0;
    const double physicsBefore = round.physicsMs;
    const double bulletBefore = round.world.bulletStepSeconds();
    const uint64_t allocationsAtFrame = AllocationsNow();
    const uint64_t bulletAtFrame = PhysicsAllocator::stats().systemAllocations;
    const Clock::time_point begin = Clock::now();
    scene.Frame(kFrame);
    const double ms = bench::MillisecondsSince(begin);
    ++result.countedFrames;
    if (std::getenv("ALLOC_TRACE") != nullptr && AllocationsNow() != allocationsAtFrame) {
      std::printf("  frame %lld (live %zu): %llu allocations, %llu of them Bullet's\n", static_cast<long long>(frame),
                  result.frameMs.size(), static_cast<unsigned long long>(AllocationsNow() - allocationsAtFrame),
                  static_cast<unsigned long long>(PhysicsAllocator::stats().systemAllocations - bulletAtFrame));
    }
    if (!live) {
      // Live from the frame the structure went active in.
      live = !info.IsInvoking("BeginGo");
      if (!live) continue;
    }
    result.frameMs.push_back(ms);
    result.physicsMs += round.physicsMs - physicsBefore;
    result.framePhysicsMs.push_back(round.physicsMs - physicsBefore);
    if (std::getenv("BLAST_DETAIL") != nullptr && result.frameMs.size() >= static_cast<size_t>(stand) &&
        result.frameMs.size() < static_cast<size_t>(stand) + 4) {
      std::printf("  live frame %zu: %.2f ms, physics %.2f (Bullet %.2f), drawing %.2f\n", result.frameMs.size() - 1,
                  ms, round.physicsMs - physicsBefore, (round.world.bulletStepSeconds() - bulletBefore) * 1000.0,
                  round.render.lastRenderSeconds() * 1000.0);
    }
    result.bulletMs += (round.world.bulletStepSeconds() - bulletBefore) * 1000.0;
    result.renderMs += round.render.lastRenderSeconds() * 1000.0;
    const int awake = round.world.awakeBodyCount();
    result.awake.push_back(awake);
    result.peakAwake = std::max(result.peakAwake, awake);
    if (bare != nullptr) {
      double step = 0.0;
      for (size_t i = bareBefore; i < bare->stepMs().size(); ++i) step += bare->stepMs()[i];
      result.bareMs.push_back(step);
      result.twinSpent.push_back(bare->spentMs);
    }
    if (static_cast<int>(result.frameMs.size()) > stand + 1) {
      quiet = awake == 0 ? quiet + 1 : 0;
      if (quiet >= kQuietFrames) break;
    }
  }
  result.allocations = AllocationsNow() - allocationsBefore;
  result.pieces = static_cast<int>(info.breaks.size());
  result.cells = info.cellCount;
  for (const ObjectBreak* piece : info.breaks) result.broken += piece->IsBreak() ? 1 : 0;
  result.bursts = round.budget.burstCount();
  result.frozen = round.budget.frozenCount();
  result.bodiesAtEnd = round.world.bodyCount();
  result.buildMs = buildMs;
  return result;
}

/// Every cell of the level as a dynamic body from the start, no rubble budget: the level as a
/// plain physics build would have it. Returns ms per step over FRAMES steps.
std::vector<double> RunNaive(const bench::LevelContent& content, int frames) {
  const PhysicsSettings settings = SettingsFor(content);
  SceneConfig config;
  config.seed = kSeed;
  config.componentCapacity = 1 << 18;
  Scene scene(config);
  PhysicsWorld& world = scene.AddSystem(std::make_unique<PhysicsWorld>(settings));
  ContentScene::ApplyLayers(content.layers, world);
  LevelBuilder builder(content.layers);
  builder.BuildStatic(scene, MeshData{}, content.world.colliders, nullptr, "World");
  for (const glm::vec3& at : content.meshCopies) {
    std::vector<StaticBoxData> colliders = content.mesh.colliders;
    for (StaticBoxData& box : colliders) box.center += at;
    builder.BuildStatic(scene, MeshData{}, colliders, nullptr, "LevelMesh");
  }
  const LevelData& level = content.data;
  for (const PieceData& piece : level.pieces) {
    for (uint32_t c = piece.firstCell; c < piece.firstCell + piece.cellCount && c < level.cells.size(); ++c) {
      const CellData& cell = level.cells[c];
      ShapeSpec shape;
      shape.halfExtents = cell.shape.halfExtents;
      if (cell.shape.kind == ShapeKind::hull && cell.shape.hull < level.hulls.size()) {
        const HullData& hull = level.hulls[cell.shape.hull];
        for (uint32_t i = 0; i < hull.indexCount; ++i) {
          shape.triangles.push_back(level.hullPoints[hull.firstPoint + level.hullIndices[hull.firstIndex + i]]);
        }
      }
      Node& node = scene.CreateNode("cell");
      node.SetLayer(builder.fragmentLayer());
      node.SetPose(piece.position + piece.rotation * cell.position, piece.rotation);
      // The game's cell shape: a mesh collider on the cell's mesh (a box shape when it is a box).
      const std::shared_ptr<Mesh> mesh = PieceFactory::MakeMesh(shape, Color32{255, 255, 255, 255});
      Rigidbody& body = node.AddComponent<Rigidbody>();
      body.SetMass(cell.mass);
      body.SetInterpolate(true);
      node.AddComponent<MeshCollider>(std::span<const glm::vec3>(mesh->vertices()));
    }
  }
  scene.Frame(kFrame);  // every body in the world
  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    const Clock::time_point begin = Clock::now();
    scene.Frame(kFrame);
    ms.push_back(bench::MillisecondsSince(begin));
  }
  return ms;
}

double Mean(const std::vector<double>& values, size_t from = 0, size_t count = SIZE_MAX) {
  const size_t end = std::min(values.size(), count == SIZE_MAX ? values.size() : from + count);
  if (end <= from) return 0.0;
  double sum = 0.0;
  for (size_t i = from; i < end; ++i) sum += values[i];
  return sum / static_cast<double>(end - from);
}

/// Frame milliseconds per awake body, in microseconds, over the frames from the blast with any
/// body awake.
/// Milliseconds of TIMES (a frame's, or its physics') per awake body, in microseconds, over the
/// frames from the blast with any body awake.
double MicrosecondsPerAwake(const Collapse& run, const std::vector<double>& times) {
  double ms = 0.0;
  double awake = 0.0;
  for (size_t i = static_cast<size_t>(run.blastFrame); i < times.size(); ++i) {
    if (run.awake[i] == 0) continue;
    ms += times[i];
    awake += run.awake[i];
  }
  return awake > 0.0 ? ms * 1000.0 / awake : 0.0;
}
double MicrosecondsPerAwake(const Collapse& run) { return MicrosecondsPerAwake(run, run.frameMs); }

struct Spread {
  std::vector<double> values;
  void Add(double v) { values.push_back(v); }
  std::string Text(const char* format = "%.2f") const {
    if (values.empty()) return "-";
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    char one[32], two[32], three[32];
    std::snprintf(one, sizeof(one), format, sorted.front());
    std::snprintf(two, sizeof(two), format, sorted[sorted.size() / 2]);
    std::snprintf(three, sizeof(three), format, sorted.back());
    return std::string(one) + "/" + two + "/" + three;
  }
};

void PrintCollapse(const char* name, const Collapse& run) {
  const bench::TimingSummary summary = [&] {
    bench::FrameTimes times(run.frameMs.size());
    for (double ms : run.frameMs) times.Add(ms);
    return times.Summary();
  }();
  const double blast = run.frameMs.size() > static_cast<size_t>(run.blastFrame) ? run.frameMs[run.blastFrame] : 0.0;
  std::printf(
      "  %-3s %zu live frames, %d of %d pieces broken, %d cells: frame ms median %.2f p99 %.2f max %.2f "
      "(blast frame %.2f); peak awake %d, %.1f us/awake body (physics %.1f); burst %d, frozen %d; bodies at the end "
      "%d; "
      "%.3f allocations a frame over %lld frames\n",
      name, run.frameMs.size(), run.broken, run.pieces, run.cells, summary.median, summary.p99, summary.worst, blast,
      run.peakAwake, MicrosecondsPerAwake(run), MicrosecondsPerAwake(run, run.framePhysicsMs), run.bursts, run.frozen,
      run.bodiesAtEnd,
      static_cast<double>(run.allocations) / static_cast<double>(std::max<int64_t>(1, run.countedFrames)),
      static_cast<long long>(run.countedFrames));
  const double frames = static_cast<double>(std::max<size_t>(1, run.frameMs.size()));
  const double total = Mean(run.frameMs);
  std::printf(
      "      live frames, mean ms: frame %.3f = physics %.3f (Bullet's own steps %.3f) + drawing %.3f + game "
      "logic %.3f; standing before the blast %.3f; the level took %.0f ms to build and show\n",
      total, run.physicsMs / frames, run.bulletMs / frames, run.renderMs / frames,
      total - (run.physicsMs + run.renderMs) / frames, Mean(run.frameMs, 0, static_cast<size_t>(run.blastFrame)),
      run.buildMs);
}

double P99(const std::vector<double>& ms) { return bench::Percentile(ms, 99); }

/// Allocations a frame, from the round's start to the end of the collapse.
double PerFrame(const Collapse& run) {
  return static_cast<double>(run.allocations) / static_cast<double>(std::max<int64_t>(1, run.countedFrames));
}

}  // namespace
}  // namespace td

int main(int argc, char** argv) {
  using namespace td;
  const std::string content = argc > 1 ? argv[1] : TD_BENCH_CONTENT;
  const int runs = std::getenv("RUNS") != nullptr ? std::max(1, std::atoi(std::getenv("RUNS"))) : 5;
  const std::string only = std::getenv("ONLY") != nullptr ? std::getenv("ONLY") : "";
  const bench::LevelContent largest = bench::LoadLargestLevel(content);
  if (largest.country < 0) {
    std::fprintf(stderr, "collapse_full: no level under %s\n", content.c_str());
    return 1;
  }
  const bench::LevelContent x4 = bench::TiledLevel(largest, 2, kCopyGap);
  std::printf("level: country %d id %d (%s), %zu pieces, %zu cells; x4: %zu pieces, %zu cells\n", largest.country,
              largest.level, largest.data.archetype.c_str(), largest.data.pieces.size(), largest.data.cells.size(),
              x4.data.pieces.size(), x4.data.cells.size());

  const fs::path storage = fs::temp_directory_path() / ("td_bench_collapse_" + std::to_string(::getpid()));
  fs::create_directories(storage);
  GameData::SetStorageDirectory(storage.string());

  Spread aP99, cP99, cMax, ratio, naiveSlowdown, x4P99, allocs, aCost, x4Cost, aPhysicsCost, x4PhysicsCost;
  for (int run = 0; run < runs; ++run) {
    std::printf("run %d\n", run + 1);
    double runAllocs = 0.0;  // the worse of A and C on the largest level
    double aMeanFromBlast = 0.0;
    if (only.empty() || only == "a" || only == "a-game") {
      const Collapse a = RunCollapse(largest, Scenario::a, false);
      PrintCollapse("A", a);
      aP99.Add(P99(a.frameMs));
      aCost.Add(MicrosecondsPerAwake(a));
      aPhysicsCost.Add(MicrosecondsPerAwake(a, a.framePhysicsMs));
      aMeanFromBlast = Mean(a.frameMs, static_cast<size_t>(a.blastFrame), kNaiveFrames);
      // ONLY=a-game leaves out the twin and the naive build (for profiling the game alone).
      if (only == "a-game") continue;
      // The twin's run copies the game's live bodies after each step and steps them again in a
      // bare Bullet world; the simulation is the same as in the run above (the twin changes
      // nothing), so its steps stand beside that run's frames one for one. Alongside, the game's
      // frames of the twin's own run (its share taken off) with the twin's steps of the same
      // frames: both meet the same load on the machine, but each evicts the other's data from
      // the caches, so that ratio runs higher.
      const Collapse twin = RunCollapse(largest, Scenario::a, true);
      const size_t frames = std::min(a.frameMs.size(), twin.bareMs.size());
      const double game = Mean(a.frameMs, 0, frames);
      const double bare = Mean(twin.bareMs, 0, frames);
      double sameFrames = 0.0;
      for (size_t i = 0; i < twin.frameMs.size(); ++i) sameFrames += twin.frameMs[i] - twin.twinSpent[i];
      sameFrames /= static_cast<double>(std::max<size_t>(1, twin.frameMs.size()));
      const double sameBare = Mean(twin.bareMs);
      std::printf(
          "  bare: %zu frames (%zu in the twin's run): the game's frame mean %.3f ms, a bare Bullet step of the same "
          "live bodies %.3f ms (p99 %.2f): ratio %.2f; in the same frames %.3f / %.3f = %.2f\n",
          frames, twin.frameMs.size(), game, bare, P99(twin.bareMs), bare > 0.0 ? game / bare : 0.0, sameFrames,
          sameBare, sameBare > 0.0 ? sameFrames / sameBare : 0.0);
      ratio.Add(bare > 0.0 ? game / bare : 0.0);
      runAllocs = std::max(runAllocs, PerFrame(a));
      const std::vector<double> naive = RunNaive(largest, kNaiveFrames);
      const double naiveMean = Mean(naive);
      std::printf(
          "  naive: %d steps of %zu dynamic cells, mean %.2f ms p99 %.2f; game A from the blast mean %.3f ms; "
          "slowdown %.1f\n",
          kNaiveFrames, largest.data.cells.size(), naiveMean, P99(naive), aMeanFromBlast,
          aMeanFromBlast > 0.0 ? naiveMean / aMeanFromBlast : 0.0);
      naiveSlowdown.Add(aMeanFromBlast > 0.0 ? naiveMean / aMeanFromBlast : 0.0);
    }
    if (only.empty() || only == "c") {
      const Collapse c = RunCollapse(largest, Scenario::c, false);
      PrintCollapse("C", c);
      cP99.Add(P99(c.frameMs));
      cMax.Add(*std::max_element(c.frameMs.begin(), c.frameMs.end()));
      runAllocs = std::max(runAllocs, PerFrame(c));
    }
    if (only.empty() || only == "a" || only == "a-game" || only == "c") allocs.Add(runAllocs);
    if (only.empty() || only == "x4") {
      const Collapse big = RunCollapse(x4, Scenario::a, false);
      PrintCollapse("x4", big);
      x4P99.Add(P99(big.frameMs));
      x4Cost.Add(MicrosecondsPerAwake(big));
      x4PhysicsCost.Add(MicrosecondsPerAwake(big, big.framePhysicsMs));
    }
  }
  std::error_code ignored;
  fs::remove_all(storage, ignored);
  std::printf("cost per awake body (us a frame, from the blast): 1x %s, x4 %s; of it physics: 1x %s, x4 %s\n",
              aCost.Text().c_str(), x4Cost.Text().c_str(), aPhysicsCost.Text().c_str(), x4PhysicsCost.Text().c_str());
  std::printf(
      "collapse_full a_p99_ms=%s c_p99_ms=%s c_max_ms=%s ratio_vs_bare=%s naive_slowdown=%s x4_p99_ms=%s "
      "allocs_per_frame=%s\n",
      aP99.Text().c_str(), cP99.Text().c_str(), cMax.Text().c_str(), ratio.Text().c_str(),
      naiveSlowdown.Text("%.1f").c_str(), x4P99.Text().c_str(), allocs.Text("%.3f").c_str());
  return 0;
}
