// A run repeats: the same seed and scripted throws give the same round, compared by the hash
// of the round's state (progress, pieces broken and fallen, every piece's and cell's pose) at
// several frames; another throw gives another hash, so the hash does see the round. A pause
// (Escape) of any length leaves the round exactly as it was.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/CommandLine.h"
#include "app/RoundScene.h"
#include "core/GameData.h"
#include "levels/LevelManager.h"
#include "platform/input/KeyInput.h"
#include "platform/input/TouchInput.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/null/NullRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"
#include "round/IngameLogic.h"
#include "round/RoundStateHash.h"
#include "support/StorageFolder.h"
#include "ui/PauseMenu.h"

namespace td {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

/// Escape pressed before frame AT, and again PAUSEDFRAMES frames later.
struct PauseAt {
  int at = -1;  ///< -1: no pause
  int pausedFrames = 0;
};

/// The round's hash at each of FRAMES (ascending) of a headless round scene on level 0; FRAMES
/// count the frames game time passed in (a pause's frames are left out).
std::vector<uint64_t> PlayRound(uint64_t seed, float throwX, const std::vector<int>& frames, PauseAt pause = {}) {
  StorageFolder storage;
  Scene scene(SceneConfig{.seed = seed});
  scene.AddSystem(std::make_unique<TouchInput>());
  KeyInput& keys = scene.AddSystem(std::make_unique<KeyInput>());
  scene.AddSystem(std::make_unique<RenderSystem>(std::make_unique<NullRenderer>(), 540, 960));
  Options options;
  options.headless = true;
  options.throws.push_back(ThrowOption{0, throwX, 10.0f, 0.0f});
  options.detonate = true;
  SetUpRoundScene(scene, 0, 0, options, TD_TEST_CONTENT);
  std::vector<uint64_t> hashes;
  int frame = 0;
  auto press = [&](Key key) {
    keys.Push(KeyEvent{KeyEvent::Kind::down, key});
    keys.Push(KeyEvent{KeyEvent::Kind::up, key});
  };
  for (int at : frames) {
    for (; frame < at; ++frame) {
      if (frame == pause.at) {
        press(Key::escape);
        scene.Frame(kFrame);  // the frame that pauses still ran its game time
        EXPECT_TRUE(PauseMenu::Instance->paused());
        EXPECT_EQ(Time::timeScale(), 0.0f);
        for (int i = 1; i < pause.pausedFrames; ++i) scene.Frame(kFrame);
        press(Key::escape);  // the frame that resumes still has none
        scene.Frame(kFrame);
        EXPECT_FALSE(PauseMenu::Instance->paused());
        continue;
      }
      scene.Frame(kFrame);
    }
    EXPECT_NE(IngameLogic::Instance, nullptr);
    hashes.push_back(RoundStateHash(*IngameLogic::Instance, LevelManager::Instance->CurLvlInfo));
  }
  return hashes;
}

TEST(Determinism, TheSameSeedAndThrowsGiveTheSameRoundFrameForFrame) {
  const std::vector<int> frames{120, 200, 300, 420};
  const std::vector<uint64_t> first = PlayRound(7, 0.0f, frames);
  const std::vector<uint64_t> second = PlayRound(7, 0.0f, frames);
  EXPECT_EQ(first, second);
  const std::vector<uint64_t> other = PlayRound(7, 6.0f, frames);
  EXPECT_EQ(first.front(), other.front()) << "nothing has been thrown yet at frame 120";
  EXPECT_NE(first.back(), other.back()) << "another throw makes another round";
}

TEST(Determinism, APauseFreezesTheRoundAndResumesItExactly) {
  const std::vector<int> frames{300, 420};
  const std::vector<uint64_t> straight = PlayRound(7, 0.0f, frames);
  // In flight and mid-collapse; ten thousand frames of pause, or a single one.
  for (const PauseAt pause : {PauseAt{150, 10000}, PauseAt{260, 10000}, PauseAt{260, 1}}) {
    EXPECT_EQ(PlayRound(7, 0.0f, frames, pause), straight) << "paused at " << pause.at << " for " << pause.pausedFrames;
  }
}

}  // namespace
}  // namespace td
