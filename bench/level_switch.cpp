// level_switch: the level manager on the full content tree with the real asynchronous loader,
// real Bullet and the headless renderer, frames paced at 60 Hz as the game loop paces them.
// Times a slot change (the old level slides out, the new one loads, 0.25 s, shown) and a
// country change (scenery and level) from the request to the show, then runs 50 switches
// unpaced and compares the heap in use before and after them, in the same country, slot and level.
//   level_switch [CONTENT_DIR]
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/GameScene.h"
#include "core/GameData.h"
#include "core/StaticValues.h"
#include "levels/LevelManager.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/null/NullRenderer.h"
#include "platform/resources/ResourceLoader.h"
#include "platform/scene/Scene.h"
#include "platform/system/Log.h"
#include "round/HumanoidSkins.h"
#include "round/LevelInfo.h"
#include "round/LevelTransform.h"
#include "round/RubbleBudget.h"
#include "round/bombs/BombManager.h"
#include "support/FrameTimes.h"

namespace {

using td::bench::Clock;
using td::bench::Median;

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kTimedRuns = 3;      // of each kind; the median is printed
constexpr int kHeapSwitches = 50;  // in cycles of five that end where they began
constexpr int kWarmUpCycles = 3;
constexpr int kMaxSeconds = 30;

/// Bytes the C heap hands out now (small blocks and mapped ones).
long long HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long long>(info.uordblks) + static_cast<long long>(info.hblkhd);
}

struct Game {
  td::Scene scene;
  td::ResourceLoader* loader = nullptr;
  td::GameData* data = nullptr;
  td::LevelManager* manager = nullptr;
  Clock::time_point lastFrame = Clock::now();
  int framesBeforeLoad = 0;  ///< of the last UntilShown: frames before the level load began

  explicit Game(const std::string& content) {
    scene.AddSystem(std::make_unique<td::RenderSystem>(std::make_unique<td::NullRenderer>(), 540, 960));
    // The game's own scene without the player's view, sound or screens: level loading is timed.
    td::GameSceneConfig config;
    config.contentDir = content;
    config.playerView = false;
    config.media = false;
    config.screens = false;
    config.startUp = false;
    td::BuildGameScene(scene, config);
    loader = scene.GetSystem<td::ResourceLoader>();
    data = td::GameData::data;
    manager = td::LevelManager::Instance;
    // Every country of the content offers its first three levels.
    for (int c = 0; c < static_cast<int>(td::StaticValues::CountryLevelMax.size()); ++c) {
      for (int slot = 0; slot < td::LevelManager::kSlotCount; ++slot) data->cur_lvl_ids(c, slot) = slot;
    }
  }

  /// One frame; PACED waits for the next 1/60 s and passes the real frame time, as the game loop does.
  void Frame(bool paced) {
    if (!paced) {
      // As fast as it goes, but a waiting load gets a moment of the loader's thread.
      if (loader->pending() > 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
      scene.Frame(static_cast<float>(kFrameSeconds));
      return;
    }
    const auto next =
        lastFrame + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameSeconds));
    std::this_thread::sleep_until(next);
    const auto now = Clock::now();
    scene.Frame(static_cast<float>(std::chrono::duration<double>(now - lastFrame).count()));
    lastFrame = now;
  }

  /// Frames until the level is shown; -1 if it never is.
  int UntilShown(int shows, bool paced) {
    const auto deadline = Clock::now() + std::chrono::seconds(kMaxSeconds);
    const int loads = manager->loadLevelRequests;
    int frames = 0;
    framesBeforeLoad = 0;
    while (manager->levelShows <= shows) {
      if (Clock::now() > deadline) return -1;
      Frame(paced);
      ++frames;
      if (manager->loadLevelRequests == loads) framesBeforeLoad = frames;
    }
    return frames;
  }
  /// Lets the shown level finish sliding in and the loader go idle.
  void Settle(bool paced) {
    for (int i = 0; i < 90 || loader->pending() > 0; ++i) Frame(paced);
  }

  int SlotChange(bool paced) {
    const int shows = manager->levelShows;
    manager->NextStack();
    return UntilShown(shows, paced);
  }
  int CountryChange(int country, bool paced) {
    const int shows = manager->levelShows;
    data->cur_country = country;
    manager->PrepareGame(false);
    return UntilShown(shows, paced);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const std::string content = argc > 1 ? argv[1] : TD_FULL_CONTENT;
  std::string pattern = (std::filesystem::temp_directory_path() / "level-switch-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  td::GameData::SetStorageDirectory(pattern);
  int status = 0;
  {
    Game game(content);
    game.manager->PrepareGame(false);
    if (game.UntilShown(0, false) < 0) {
      std::fprintf(stderr, "level_switch: the first level of %s never showed\n", content.c_str());
      status = 1;
    } else {
      game.Settle(true);
      std::vector<double> slotMs, countryMs, slotFrames, countryFrames, hideFrames;
      for (int run = 0; run < kTimedRuns && status == 0; ++run) {
        auto start = Clock::now();
        const int slot = game.SlotChange(true);
        slotMs.push_back(td::bench::MillisecondsSince(start));
        slotFrames.push_back(slot);
        hideFrames.push_back(game.framesBeforeLoad);
        game.Settle(true);
        start = Clock::now();
        const int country = game.CountryChange(run % 2 == 0 ? 1 : 0, true);
        countryMs.push_back(td::bench::MillisecondsSince(start));
        countryFrames.push_back(country);
        game.Settle(true);
        if (slot < 0 || country < 0) status = 1;
      }
      // Warm-up of the unpaced cycle, then the measured switches.
      const auto cycle = [&game] {
        for (int i = 0; i < 3; ++i) game.SlotChange(false);
        game.CountryChange(1, false);
        game.CountryChange(0, false);
        game.Settle(false);
      };
      game.CountryChange(0, false);
      game.Settle(false);
      // Pools and arrays grow to their peak over the first cycles (the physics world's free
      // lists, the scene's update list); growth past that would be a leak.
      for (int i = 0; i < kWarmUpCycles; ++i) cycle();
      const long long before = HeapInUse();
      for (int i = 0; i < kHeapSwitches / 5; ++i) cycle();
      const long long after = HeapInUse();

      std::printf("level_switch: %s, %d timed runs of each (median), frames paced at 60 Hz\n", content.c_str(),
                  kTimedRuns);
      std::printf("  slot change     %.1f ms, %.0f frames (%.0f sliding out, then load, 0.25 s, show)\n",
                  Median(slotMs), Median(slotFrames), Median(hideFrames));
      std::printf("  country change  %.1f ms, %.0f frames (scenery, level, mesh, 0.25 s, show)\n", Median(countryMs),
                  Median(countryFrames));
      std::printf("  heap in use     %.1f MB before, %.1f MB after %d switches\n",
                  static_cast<double>(before) / 1048576.0, static_cast<double>(after) / 1048576.0, kHeapSwitches);
      std::printf("level_switch slot_ms=%.1f country_ms=%.1f heap_growth_bytes=%lld\n", Median(slotMs),
                  Median(countryMs), after - before);
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(pattern, ignored);
  return status;
}
