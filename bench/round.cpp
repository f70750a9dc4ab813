// round: the largest level of the content tree played by the game's bot, headless, with a
// fixed seed, from the menu's play press to the results. Prints the run report's figures, then
// the same level's pieces stepped in a bare physics world for the same frames: once resting as
// the game holds them (kinematic until hit) and once naively, every piece dynamic from the start
// with no rubble budget. The last line sums it up:
//   round frame_p99_ms=<a> logic_share=<b> allocs_per_round_frame=<c> ratio_vs_bare=<d> naive_speedup=<e>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameRun.h"
#include "app/RunRecorder.h"
#include "core/GameData.h"
#include "platform/input/TouchInput.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/null/NullRenderer.h"
#include "platform/resources/ResourceCodec.h"
#include "platform/resources/ResourceData.h"
#include "platform/scene/Scene.h"
#include "platform/ui/TouchPointerSource.h"
#include "platform/ui/UISystem.h"
#include "platform/system/CountingAllocator.h"

namespace td {
namespace {

namespace fs = std::filesystem;
constexpr float kFrame = 1.0f / 60.0f;
constexpr uint64_t kSeed = 20261223;
constexpr int64_t kFrameLimit = 60 * 600;

struct Largest {
  int country = -1, level = -1;
  LevelData data;
};

Largest FindLargest(const std::string& content) {
  Largest best;
  for (int c = 0; c < GameData::maxCountries; ++c) {
    char dir[64];
    std::snprintf(dir, sizeof(dir), "%s/Levels/cntr%02d", content.c_str(), c);
    for (int k = 0; k < GameData::levelCountPerCountry; ++k) {
      const std::string path = std::string(dir) + "/lvl" + std::to_string(k) + ".tdr";
      std::ifstream in(path, std::ios::binary);
      if (!in) break;
      const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::string problem;
      auto level = ResourceCodec::DecodeLevel(bytes.data(), bytes.size(), problem);
      if (level && level->pieces.size() > best.data.pieces.size()) best = {c, k, std::move(*level)};
    }
  }
  return best;
}

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

/// Milliseconds per step of LEVEL's pieces over a ground for FRAMES steps.
double BareSteps(const LevelData& level, bool dynamic, int64_t frames) {
  Scene scene(SceneConfig{.seed = kSeed});
  scene.AddSystem(std::make_unique<PhysicsWorld>());
  Node& ground = scene.CreateNode("Ground");
  ground.SetLocalPosition({0.0f, -1.0f, 0.0f});
  ground.AddComponent<BoxCollider>(glm::vec3(4000.0f, 2.0f, 4000.0f));
  for (const PieceData& piece : level.pieces) {
    Node& node = scene.CreateNode("Piece");
    node.SetLocalPose(piece.position, piece.rotation);
    node.AddComponent<BoxCollider>(piece.shape.halfExtents * 2.0f);
    Rigidbody& body = node.AddComponent<Rigidbody>();
    body.SetKinematic(!dynamic);
  }
  scene.Frame(kFrame);  // the world is built
  const double begin = Now();
  for (int64_t i = 0; i < frames; ++i) scene.Frame(kFrame);
  return (Now() - begin) * 1000.0 / static_cast<double>(frames > 0 ? frames : 1);
}

}  // namespace
}  // namespace td

int main(int argc, char** argv) {
  using namespace td;
  const std::string content = argc > 1 ? argv[1] : TD_BENCH_CONTENT;
  const Largest largest = FindLargest(content);
  if (largest.country < 0) {
    std::fprintf(stderr, "round: no level under %s\n", content.c_str());
    return 1;
  }
  std::printf("level: country %d id %d, %zu pieces, %zu cells\n", largest.country, largest.level,
              largest.data.pieces.size(), largest.data.cells.size());

  const fs::path dataDir = fs::temp_directory_path() / ("td_bench_round_" + std::to_string(::getpid()));
  fs::remove_all(dataDir);
  fs::create_directories(dataDir);
  SetAllocationCounter(&allocations::ThisThreadCount);  // as the game counts: the frames' thread
  Options options;
  options.headless = true;
  options.autoplayRounds = 1;
  options.seed = kSeed;
  PlayReport report;
  int64_t settled = 0;
  double logicShare = 0.0;
  {
    Scene scene(SceneConfig{.seed = kSeed});
    TouchInput& input = scene.AddSystem(std::make_unique<TouchInput>());
    scene.AddSystem(std::make_unique<RenderSystem>(std::make_unique<NullRenderer>(), 540, 960));
    GameRun run(scene, options, dataDir.string(), content, TD_UI_CONTENT);
    // The screens follow the touches, as the game's shell connects them.
    TouchPointerSource pointer(input);
    UISystem& ui = *scene.GetSystem<UISystem>();
    ui.SetPointerSource(&pointer);
    ui.SetScreenSize({540.0f, 960.0f});
    // A player past the first level, in front of the largest level.
    GameData& state = *GameData::data;
    state.cur_lvl_number = 1;
    state.cur_country = largest.country;
    state.cur_stack_id[static_cast<size_t>(largest.country)] = 0;
    state.cur_lvl_ids(largest.country, 0) = largest.level;
    int64_t frames = 0;
    while (!run.Finished() && frames < kFrameLimit) {
      run.Frame(kFrame);
      ++frames;
    }
    report = run.recorder().Report();
    settled = run.recorder().settledRoundFrames();
    if (run.recorder().settledFrameMs() > 0.0) {
      logicShare =
          (run.recorder().settledFrameMs() - run.recorder().settledPhysicsMs()) / run.recorder().settledFrameMs();
    }
    run.End();
  }
  fs::remove_all(dataDir);
  if (report.rounds.empty()) {
    std::fprintf(stderr, "round: the bot did not finish a round\n");
    return 1;
  }
  const PlayedRound& round = report.rounds.front();
  std::printf("round: %lld frames, %d bombs thrown, progress %.1f%% (%s), %d of %d pieces broken\n",
              static_cast<long long>(round.frames), round.bombs_thrown, static_cast<double>(round.progress),
              round.grade, round.pieces_broken, round.pieces_total);
  std::printf("frame ms: p50 %.3f p99 %.3f max %.3f; physics ms: p50 %.3f p99 %.3f max %.3f\n", report.frame_ms.p50,
              report.frame_ms.p99, report.frame_ms.max, report.physics_ms.p50, report.physics_ms.p99,
              report.physics_ms.max);
  std::printf("peak awake bodies %d; allocations in %lld settled round frames: %lld\n", report.peak_awake_bodies,
              static_cast<long long>(settled), static_cast<long long>(report.round_frame_allocations));
  const double gameMs = report.frame_ms.p50;
  const double resting = BareSteps(largest.data, false, round.frames);
  const double naive = BareSteps(largest.data, true, round.frames);
  std::printf("bare world, %lld steps: resting (kinematic) %.3f ms, naive (all dynamic, no budget) %.3f ms\n",
              static_cast<long long>(round.frames), resting, naive);
  const double allocsPerFrame =
      settled > 0 ? static_cast<double>(report.round_frame_allocations) / static_cast<double>(settled) : 0.0;
  std::printf(
      "round frame_p99_ms=%.3f logic_share=%.3f allocs_per_round_frame=%.3f ratio_vs_bare=%.2f naive_speedup=%.2f\n",
      report.frame_ms.p99, logicShare, allocsPerFrame, resting > 0.0 ? gameMs / resting : 0.0,
      gameMs > 0.0 ? naive / gameMs : 0.0);
  return 0;
}
