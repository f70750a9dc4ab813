// The whole game scene, headless, over save files in a temp folder: what the menu, the HUD and
// the results tests play on. A level root with a given break total stands in for a loaded level.
#pragma once

#include <memory>
#include <string>

#include "analytics/ServiceManager.h"
#include "app/GameScene.h"
#include "core/GameData.h"
#include "core/SkinsManager.h"
#include "core/SpriteManager.h"
#include "levels/LevelManager.h"
#include "media/AudioManager.h"
#include "media/SkinSnapshots.h"
#include "platform/input/TouchInput.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/null/NullRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/ui/CanvasGroup.h"
#include "rewards/GameResults.h"
#include "rewards/RewardManager.h"
#include "round/IngameLogic.h"
#include "round/LevelInfo.h"
#include "round/LevelObject.h"
#include "round/bombs/BombManager.h"
#include "screens/GameHUD.h"
#include "screens/UIAnimation.h"
#include "screens/UIManager.h"
#include "support/StepUntil.h"
#include "support/TempDir.h"
#include "ui/MainMenu.h"
#include "ui/SkinsScreen.h"

namespace td::test {

class LoopGame {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  /// STARTUP: the game starts into the menu (else the test drives the screens itself).
  /// NETWORKTIME: the time servers the game asks (none by default). QUALITYCHECK: the settings
  /// may lower the quality by the frame rate, as in interactive play. DEVICE: the graphics
  /// interface the headless renderer reports (none: a headless run's).
  explicit LoopGame(const std::string& dataDir = "", bool startUp = false, NetworkTimeSettings networkTime = {},
                    bool qualityCheck = false, GraphicsApi device = {})
      : scene(SceneConfig{}) {
    GameData::SetStorageDirectory(dataDir.empty() ? storage.path() : dataDir);
    scene.AddSystem(std::make_unique<TouchInput>());
    scene.AddSystem(std::make_unique<RenderSystem>(std::make_unique<NullRenderer>(device), 540, 960));
    GameSceneConfig config;
    config.contentDir = TD_TEST_CONTENT;
    config.uiContentDir = TD_CONTENT_DIR;
    config.startUp = startUp;
    config.repeatableLoads = true;
    config.qualityCheck = qualityCheck;
    config.networkTime = std::move(networkTime);
    BuildGameScene(scene, config);
    data = GameData::data;
    results = GameResults::Instance;
    menu = MainMenu::Instance;
    hud = GameHUD::Instance;
    ingame = IngameLogic::Instance;
    levels = LevelManager::Instance;
    service = ServiceManager::Instance;
    rewards = RewardManager::Instance;
    bombs = BombManager::Instance;
    audio = AudioManager::Instance;
    skins = SkinsManager::Instance;
    sprites = SpriteManager::Instance;
    skinsScreen = SkinsScreen::Instance;
    snapshots = SkinSnapshots::Instance;
  }
  ~LoopGame() { GameData::SetStorageDirectory("."); }

  /// A level root with break total TOTAL and BOMBS, made current (as level loading would).
  LevelInfo& MakeLevel(float total, std::vector<BombManager::BombInfo> bombStacks) {
    Node& root = scene.CreateNode("Level");
    level = &root.AddComponent<LevelInfo>();
    level->LevelBombs = std::move(bombStacks);
    scene.CreateNode("Structure", &root).AddComponent<LevelObject>();
    level->break_progress = total;
    levels->SetCurrentLevel(level);
    return *level;
  }

  /// Starts a round on the level and breaks PERCENT of its target.
  void PlayTo(float percent) {
    ingame->BeginIngame();
    ingame->BreakDone(ingame->BreaksTotal() * percent / 100.0f);
    ingame->RefreshProgress();
  }

  /// Level loading leaves the scene (after the round has started): new level ids then come only
  /// when the test hands them over with NewLvlIdReceived.
  void WithoutLevelLoading() {
    scene.Destroy(*levels);
    Step();
    levels = nullptr;
  }

  /// Ends the round as the round controller does (a win after its short pause) and steps until
  /// the results have opened.
  void FinishRound() {
    const int shown = results->showCount;
    ingame->LevelFinish();
    for (int i = 0; i < 300 && results->showCount == shown; ++i) Step();
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) scene.Frame(kFrame);
  }
  void Simulate(float seconds) { Step(static_cast<int>(seconds / kFrame + 0.5f)); }
  /// Steps until DONE or SECONDS have passed; returns the seconds it took (or -1).
  template <class Done>
  float Until(Done done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      if (done()) return static_cast<float>(i) * kFrame;
      Step();
    }
    return done() ? seconds : -1.0f;
  }

  /// Steps frames, giving the loader's thread a moment between them, until DONE holds; false
  /// when it still does not after 10 s of real time.
  template <class Done>
  bool StepUntil(Done done) {
    return test::StepUntil([this] { Step(); }, done);
  }

  static float Alpha(UIManager::id screen) {
    return UIManager::Screen(screen)->node().GetComponent<CanvasGroup>()->alpha;
  }

  TempDir storage;
  Scene scene;
  GameData* data = nullptr;
  GameResults* results = nullptr;
  MainMenu* menu = nullptr;
  GameHUD* hud = nullptr;
  IngameLogic* ingame = nullptr;
  LevelManager* levels = nullptr;
  ServiceManager* service = nullptr;
  RewardManager* rewards = nullptr;
  BombManager* bombs = nullptr;
  AudioManager* audio = nullptr;
  SkinsManager* skins = nullptr;
  SpriteManager* sprites = nullptr;
  SkinsScreen* skinsScreen = nullptr;
  SkinSnapshots* snapshots = nullptr;  ///< only with the start-up
  LevelInfo* level = nullptr;
};

}  // namespace td::test
