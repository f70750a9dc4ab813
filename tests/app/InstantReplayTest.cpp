// The instant replay on the whole game scene, headless, after a round the bot played to its
// results: the card's Replay shows the round's last seconds (at least the 8 s before the finish,
// or the whole of a shorter round) moving the round's own nodes, then gives every node back its
// pose; nothing paid or saved changes (the save and the preferences stay byte for byte), and the
// game goes on as if the replay had never been watched. A tap ends it early.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/Autoplay.h"
#include "app/GameScene.h"
#include "core/GameData.h"
#include "flow/ReplayFlow.h"
#include "levels/LevelManager.h"
#include "platform/input/TouchInput.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/null/NullRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/ui/TouchPointerSource.h"
#include "platform/ui/UISystem.h"
#include "rewards/GameResults.h"
#include "round/IngameLogic.h"
#include "round/InstantReplay.h"
#include "round/RoundStateHash.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace td {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMostFrames = 60 * 120;

enum class Watch { none, whole, skipped };

struct Outcome {
  bool reachedCard = false;
  float keptBeforeFinish = 0.0f;
  float roundSeconds = 0.0f;
  int replayFrames = 0;
  bool nodesMoved = false;
  uint64_t cardHash = 0, afterReplayHash = 0, laterHash = 0;
  bool saveUnchanged = false, prefsUnchanged = false, cardUnchanged = false;
  float timeScaleAfter = 0.0f;
};

uint64_t Hash() { return RoundStateHash(*IngameLogic::Instance, LevelManager::Instance->CurLvlInfo); }

/// The bot plays one round to its results card (and is sent away); WATCH says what happens to the
/// replay then; the game goes on 120 frames more.
Outcome Play(Watch watch) {
  TempDir storage;
  GameData::SetStorageDirectory(storage.path());
  Outcome outcome;
  {
    Scene scene(SceneConfig{.seed = 21});
    TouchInput& input = scene.AddSystem(std::make_unique<TouchInput>());
    scene.AddSystem(std::make_unique<RenderSystem>(std::make_unique<NullRenderer>(), 540, 960));
    GameSceneConfig config;
    config.contentDir = TD_TEST_CONTENT;
    config.uiContentDir = TD_CONTENT_DIR;
    config.repeatableLoads = true;
    Node& managers = BuildGameScene(scene, config);
    TouchPointerSource pointer(input);
    UISystem& ui = *scene.GetSystem<UISystem>();
    ui.SetPointerSource(&pointer);
    ui.SetScreenSize({540.0f, 960.0f});
    Autoplay& bot = managers.AddComponent<Autoplay>(1, input, 21);
    InstantReplay& replay = *InstantReplay::Instance;
    ReplayFlow& flow = *ReplayFlow::Instance;
    GameResults& results = *GameResults::Instance;
    double roundStart = -1.0, finish = -1.0;
    for (int frame = 0; frame < kMostFrames; ++frame) {
      scene.Frame(kFrame);
      if (roundStart < 0.0 && replay.recording()) roundStart = Time::time();
      if (finish < 0.0 && replay.finishCount() > 0) finish = Time::time();
      if (results.isReadyToNext() && replay.HasReplay() && !replay.recording()) break;
    }
    outcome.reachedCard = results.isReadyToNext() && replay.HasReplay();
    if (!outcome.reachedCard) return outcome;
    outcome.roundSeconds = static_cast<float>(finish - roundStart);
    outcome.keptBeforeFinish = replay.SecondsBeforeFinish();
    scene.Destroy(bot);
    scene.Frame(kFrame);
    const std::string save = ReadBytes(storage.File("save.db"));
    const std::string prefs = ReadBytes(storage.File("prefs.db"));
    const int shown = results.showCount;
    outcome.cardHash = Hash();
    if (watch != Watch::none) {
      results.replayDue.Raise();  // what the card's Replay button does
      for (int frame = 0; frame < kMostFrames && flow.replaying(); ++frame) {
        scene.Frame(kFrame);
        ++outcome.replayFrames;
        outcome.nodesMoved = outcome.nodesMoved || (replay.playing() && Hash() != outcome.cardHash);
        if (watch == Watch::skipped && outcome.replayFrames == 30) results.replaySkipped.Raise();  // a tap
      }
      outcome.afterReplayHash = Hash();
    }
    outcome.timeScaleAfter = Time::timeScale();
    outcome.saveUnchanged = ReadBytes(storage.File("save.db")) == save;
    outcome.prefsUnchanged = ReadBytes(storage.File("prefs.db")) == prefs;
    outcome.cardUnchanged = results.showCount == shown && results.isReadyToNext();
    for (int frame = 0; frame < 120; ++frame) scene.Frame(kFrame);
    outcome.laterHash = Hash();
  }
  GameData::SetStorageDirectory(".");
  return outcome;
}

TEST(InstantReplay, TheCardsReplayShowsTheLastSecondsAndChangesNothing) {
  const Outcome unwatched = Play(Watch::none);
  const Outcome watched = Play(Watch::whole);
  ASSERT_TRUE(watched.reachedCard && unwatched.reachedCard);
  EXPECT_GE(watched.keptBeforeFinish, std::min(8.0f, watched.roundSeconds - 0.1f))
      << "the 8 s before the finish, or the whole of a shorter round";
  EXPECT_TRUE(watched.nodesMoved) << "the replay moves the round's own pieces";
  // Slow motion: the kept seconds take twice as long to show, at 60 frames a second.
  EXPECT_GT(watched.replayFrames, static_cast<int>(watched.keptBeforeFinish / ReplayFlow::kSlowMotion * 60.0f));
  EXPECT_EQ(watched.afterReplayHash, watched.cardHash) << "every piece and cell has its own pose back";
  EXPECT_TRUE(watched.saveUnchanged) << "the save, byte for byte";
  EXPECT_TRUE(watched.prefsUnchanged) << "the preferences, byte for byte";
  EXPECT_TRUE(watched.cardUnchanged) << "the card is back as it was";
  EXPECT_EQ(watched.timeScaleAfter, 1.0f);
  EXPECT_EQ(watched.cardHash, unwatched.cardHash);
  EXPECT_EQ(watched.laterHash, unwatched.laterHash) << "the game goes on as if it had not been watched";
}

TEST(InstantReplay, ATapEndsItEarlyWithEverythingGivenBack) {
  const Outcome skipped = Play(Watch::skipped);
  ASSERT_TRUE(skipped.reachedCard);
  EXPECT_LE(skipped.replayFrames, 33) << "the tap at frame 30 ends it (and one still frame follows)";
  EXPECT_EQ(skipped.afterReplayHash, skipped.cardHash);
  EXPECT_TRUE(skipped.saveUnchanged && skipped.prefsUnchanged && skipped.cardUnchanged);
  EXPECT_EQ(skipped.timeScaleAfter, 1.0f);
}

}  // namespace
}  // namespace td
