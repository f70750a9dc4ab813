// round: the largest level of the content tree played by the game's bot, headless, with a
// fixed seed, from the menu's play press to the results and back to the menu, RUNS times
// (default 5). For each run it prints:
//   - frame times over the round's frames: from the first live frame (the structure active) to
//     the frame that finished the round; the menu and results frames are no part of them;
//   - heap allocations over every frame from the round's start to the menu, results included
//     (ALLOC_TRACE=1 lists the frames that allocated);
//   - where the settled round frames go: physics (Bullet's steps with the syncing, contact books,
//     callbacks and interpolated poses around them), drawing (the null back end: culling,
//     sorting and the particle meshes) and game logic (everything else), and the frame beside
//     Bullet's own step inside the game's world (which holds only the live bodies; collapse_full
//     sets the game beside a separate bare Bullet world and a naive build).
// The last line gives min/median/max over the runs:
//   round frame_p99_ms=<> logic_share=<> allocs_per_round_frame=<> ratio_vs_bare=<>
// with ratio_vs_bare = mean settled frame / mean Bullet step in it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analytics/ServiceManager.h"
#include "app/CommandLine.h"
#include "app/GameRun.h"
#include "app/RunRecorder.h"
#include "core/GameData.h"
#include "levels/LevelManager.h"
#include "platform/input/TouchInput.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/null/NullRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/system/CountingAllocator.h"
#include "platform/ui/TouchPointerSource.h"
#include "platform/ui/UISystem.h"
#include "round/IngameLogic.h"
#include "round/LevelInfo.h"
#include "support/FrameTimes.h"
#include "support/LevelRound.h"

namespace td {
namespace {

namespace fs = std::filesystem;
constexpr float kFrame = 1.0f / 60.0f;
constexpr uint64_t kSeed = 20261223;
constexpr int64_t kFrameLimit = 60 * 600;

struct RunFigures {
  PlayedRound round;
  bool played = false;
  bench::TimingSummary roundFrames;
  size_t roundFrameCount = 0;
  uint64_t allocations = 0;  ///< from the round's start to the menu
  int64_t allocationFrames = 0;
  int peakAwake = 0;
  int64_t settled = 0;
  RunRecorder::FrameFigures sums;
};

/// Where the round stands after a frame, from what the game's managers show.
struct RoundWatch {
  int starts = 0, finishes = 0;
  bool started = false;  ///< the round has started and the menu is not back yet
  bool live = false;     ///< its structure went active
  bool ended = false;    ///< the round finished (results follow)
};

RunFigures PlayOnce(const std::string& content, const bench::LevelContent& largest, bool trace) {
  const fs::path dataDir = fs::temp_directory_path() / ("td_bench_round_" + std::to_string(::getpid()));
  fs::remove_all(dataDir);
  fs::create_directories(dataDir);
  SetAllocationCounter(&allocations::ThisThreadCount);  // as the game counts: the frames' thread
  Options options;
  options.headless = true;
  options.autoplayRounds = 1;
  options.seed = kSeed;
  RunFigures figures;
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
    bench::FrameTimes roundFrames(static_cast<size_t>(kFrameLimit));
    RoundWatch watch;
    for (int64_t frame = 0; !run.Finished() && frame < kFrameLimit; ++frame) {
      const uint64_t allocationsBefore = AllocationsSoFar();
      const bench::Clock::time_point begin = bench::Clock::now();
      run.Frame(kFrame);
      const double ms = bench::MillisecondsSince(begin);
      const uint64_t allocated = AllocationsSoFar() - allocationsBefore;
      const ServiceManager* service = ServiceManager::Instance;
      if (service != nullptr && service->gameStarts != watch.starts) {
        watch.starts = service->gameStarts;
        watch.started = true;
        watch.live = watch.ended = false;
      }
      if (!watch.started) continue;
      // The frame that hands the results over to the menu begins the menu's own load: it is the
      // menu's first frame, not one of the round's.
      const bool menuEntered = service != nullptr && service->gameFinishes != watch.finishes;
      if (!menuEntered) {
        figures.allocations += allocated;
        ++figures.allocationFrames;
      }
      if (trace && allocated > 0) {
        std::printf("  frame %lld (%s): %llu allocations\n", static_cast<long long>(frame),
                    watch.ended ? "results" : (watch.live ? "round" : "round start"),
                    static_cast<unsigned long long>(allocated));
      }
      const LevelInfo* level = LevelManager::Instance != nullptr ? LevelManager::Instance->CurLvlInfo : nullptr;
      if (!watch.live && !watch.ended && level != nullptr && !level->IsInvoking("BeginGo")) watch.live = true;
      if (watch.live && !watch.ended) {
        roundFrames.Add(ms);
        if (IngameLogic::Instance != nullptr && IngameLogic::Instance->IsFinished()) watch.ended = true;
      }
      if (service != nullptr && service->gameFinishes != watch.finishes) {
        watch.finishes = service->gameFinishes;
        watch.started = false;  // back at the menu
      }
    }
    const PlayReport report = run.recorder().Report();
    figures.played = !report.rounds.empty();
    if (figures.played) figures.round = report.rounds.front();
    figures.roundFrames = roundFrames.Summary();
    figures.roundFrameCount = roundFrames.size();
    figures.peakAwake = report.peak_awake_bodies;
    figures.settled = run.recorder().settledRoundFrames();
    figures.sums = run.recorder().settledSums();
    run.End();
  }
  fs::remove_all(dataDir);
  return figures;
}

struct Spread {
  std::vector<double> values;
  std::string Text(const char* format) const {
    if (values.empty()) return "-";
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    char low[32], middle[32], high[32];
    std::snprintf(low, sizeof(low), format, sorted.front());
    std::snprintf(middle, sizeof(middle), format, sorted[sorted.size() / 2]);
    std::snprintf(high, sizeof(high), format, sorted.back());
    return std::string(low) + "/" + middle + "/" + high;
  }
};

}  // namespace
}  // namespace td

int main(int argc, char** argv) {
  using namespace td;
  const std::string content = argc > 1 ? argv[1] : TD_BENCH_CONTENT;
  const int runs = std::getenv("RUNS") != nullptr ? std::max(1, std::atoi(std::getenv("RUNS"))) : 5;
  const bool trace = std::getenv("ALLOC_TRACE") != nullptr;
  const bench::LevelContent largest = bench::LoadLargestLevel(content);
  if (largest.country < 0) {
    std::fprintf(stderr, "round: no level under %s\n", content.c_str());
    return 1;
  }
  std::printf("level: country %d id %d, %zu pieces, %zu cells\n", largest.country, largest.level,
              largest.data.pieces.size(), largest.data.cells.size());
  Spread p99, logic, allocs, ratio;
  for (int i = 0; i < runs; ++i) {
    const RunFigures f = PlayOnce(content, largest, trace);
    if (!f.played) {
      std::fprintf(stderr, "round: the bot did not finish a round\n");
      return 1;
    }
    const PlayedRound& round = f.round;
    std::printf("run %d: %lld frames, %d bombs thrown, progress %.1f%% (%s), %d of %d pieces broken, peak awake %d\n",
                i + 1, static_cast<long long>(round.frames), round.bombs_thrown, static_cast<double>(round.progress),
                round.grade, round.pieces_broken, round.pieces_total, f.peakAwake);
    std::printf("  %zu round frames (first live to finish), ms: median %.3f p99 %.3f max %.3f\n", f.roundFrameCount,
                f.roundFrames.median, f.roundFrames.p99, f.roundFrames.worst);
    const double perFrame =
        static_cast<double>(f.allocations) / static_cast<double>(f.allocationFrames > 0 ? f.allocationFrames : 1);
    std::printf("  allocations from the round's start to the menu: %llu over %lld frames\n",
                static_cast<unsigned long long>(f.allocations), static_cast<long long>(f.allocationFrames));
    const double frames = static_cast<double>(f.settled > 0 ? f.settled : 1);
    const double frameMs = f.sums.frameMs / frames;
    const double share = f.sums.frameMs > 0.0 ? 1.0 / f.sums.frameMs : 0.0;
    const double logicMs = f.sums.frameMs - f.sums.physicsMs - f.sums.renderMs;
    std::printf(
        "  settled round frames, mean ms: frame %.3f = physics %.3f (Bullet's own steps %.3f) + drawing %.3f + "
        "game logic %.3f; shares %.3f / %.3f / %.3f\n",
        frameMs, f.sums.physicsMs / frames, f.sums.bulletMs / frames, f.sums.renderMs / frames, logicMs / frames,
        f.sums.physicsMs * share, f.sums.renderMs * share, logicMs * share);
    const double bareMs = f.sums.bulletMs / frames;
    p99.values.push_back(f.roundFrames.p99);
    logic.values.push_back(logicMs * share);
    allocs.values.push_back(perFrame);
    ratio.values.push_back(bareMs > 0.0 ? frameMs / bareMs : 0.0);
  }
  std::printf("round frame_p99_ms=%s logic_share=%s allocs_per_round_frame=%s ratio_vs_bare=%s\n",
              p99.Text("%.3f").c_str(), logic.Text("%.3f").c_str(), allocs.Text("%.3f").c_str(),
              ratio.Text("%.2f").c_str());
  return 0;
}
