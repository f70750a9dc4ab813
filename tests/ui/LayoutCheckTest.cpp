// The layout check: every screen laid out headless at the sizes players use (phones, tablets,
// laptops, a 2:3 phone, a large monitor) in each language, failing on two visible texts drawn
// over each other, a text wider or taller than its box, or a text off the screen.
//
// Two passes. The first takes every layout in the content's screens folder (whatever screens
// it holds, those added later too) alone, with the texts it is drawn with. The second plays
// the game itself to the views a player sees (the menu, the round, the results, the settings,
// the upgrades, the offices, the skins), where the texts are the game's own (country names,
// level numbers, prices) and several screens show at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/GameScene.h"
#include "core/GameData.h"
#include "levels/LevelManager.h"
#include "meta/OfficeManager.h"
#include "meta/UpgradeManager.h"
#include "platform/input/TouchInput.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/null/NullRenderer.h"
#include "platform/scene/Node.h"
#include "platform/system/Localization.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/UILayout.h"
#include "platform/ui/UITestSupport.h"
#include "rewards/GameResults.h"
#include "round/IngameLogic.h"
#include "screens/UIAnimation.h"
#include "screens/UIManager.h"
#include "support/StepUntil.h"
#include "support/TempDir.h"
#include "ui/MainMenu.h"
#include "ui/MenuSettings.h"
#include "ui/ScreenActions.h"
#include "ui/SkinsScreen.h"
#include "ui/TextLayoutCheck.h"

namespace td::test {
namespace {

namespace fs = std::filesystem;

struct ScreenSize {
  float width, height;
};
constexpr ScreenSize kSizes[] = {{540, 960}, {768, 1024}, {1024, 1024}, {1280, 720}, {320, 480}, {2560, 1440}};
constexpr const char* kLanguages[] = {"en", "de"};

std::string SizeName(const ScreenSize& size) {
  return std::to_string(static_cast<int>(size.width)) + "x" + std::to_string(static_cast<int>(size.height));
}

/// The faults of what UI shows now at SIZE, each prefixed with where it was seen.
void Check(UISystem& ui, const ScreenSize& size, const std::string& where, std::vector<std::string>& faults) {
  for (const std::string& fault : LayoutFaults(ShownTexts(ui), {size.width, size.height})) {
    faults.push_back(where + " " + SizeName(size) + ": " + fault);
  }
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

TEST(LayoutCheck, EveryScreenOfTheContentFitsAtEverySizeInEveryLanguage) {
  std::vector<fs::path> layouts;
  for (const auto& entry : fs::directory_iterator(fs::path(TD_CONTENT_DIR) / "ui" / "screens")) {
    if (entry.path().extension() == ".json") layouts.push_back(entry.path());
  }
  std::sort(layouts.begin(), layouts.end());
  ASSERT_GE(layouts.size(), static_cast<size_t>(UIManager::kScreenCount)) << "the game's screens, at least";

  std::vector<std::string> faults;
  for (const char* language : kLanguages) {
    UITestScene t;
    t.scene.AddSystem(std::make_unique<Localization>()).Load(std::string(TD_CONTENT_DIR) + "/ui/loc", language);
    UIManager::RegisterComponents(t.scene.registry());
    RegisterScreenActions(t.ui.actions());
    Node& root = t.scene.CreateNode("UIRoot");
    std::vector<std::pair<std::string, Node*>> screens;
    for (const fs::path& path : layouts) {
      Node* screen = UILayout::Instantiate(t.scene, path.string(), &root);
      ASSERT_NE(screen, nullptr) << path;
      screens.emplace_back(path.stem().string(), screen);
    }
    for (const auto& [name, screen] : screens) {
      for (const auto& [other, node] : screens) node->SetActive(node == screen);
      t.Frames(1);                                                                        // awake
      if (UIAnimation* shown = screen->GetComponent<UIAnimation>()) shown->ShowUI(true);  // in its final pose
      t.Frames(2);
      for (const ScreenSize& size : kSizes) {
        t.ui.SetScreenSize({size.width, size.height});
        // The game's scaling rule on this screen's scalers, as UIManager::SetScreen gives it.
        std::vector<CanvasScaler*> scalers;
        screen->GetComponentsInChildren<CanvasScaler>(scalers, true);
        for (CanvasScaler* scaler : scalers)
          UIManager::ScaleFor(*scaler, size.width / size.height > UIManager::kTabletAspect);
        t.ui.Layout();
        Check(t.ui, size, std::string(language) + " " + name, faults);
      }
    }
  }
  EXPECT_TRUE(faults.empty()) << faults.size() << " layout faults:\n" << Joined(faults);
}

/// The whole game, headless, in one language, over a save past the first levels (so the menu
/// shows) with a purse that has something in every counter.
class ViewGame {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  explicit ViewGame(const std::string& language) : scene(SceneConfig{}) {
    GameData::SetStorageDirectory(storage.path());
    scene.AddSystem(std::make_unique<TouchInput>());
    render = &scene.AddSystem(std::make_unique<RenderSystem>(std::make_unique<NullRenderer>(), 540, 960));
    GameSceneConfig config;
    config.contentDir = TD_TEST_CONTENT;
    config.uiContentDir = TD_CONTENT_DIR;
    config.language = language;
    config.repeatableLoads = true;
    BuildGameScene(scene, config);
    ui = scene.GetSystem<UISystem>();
    GameData& data = *GameData::data;
    data.cur_lvl_number = 11;
    data.coins = 123456;
    data.gems = 789;
    data.stars = 4321;
    // A player who has taken every announcement: the views are checked as they are used, not
    // under an announcement's card (each card is checked on its own with the screen files).
    for (auto* taken : {&data.unlock_buttons, &data.unlock_bombs, &data.unlock_continents, &data.unlock_offices})
      std::fill(taken->begin(), taken->end(), 1);
  }
  ~ViewGame() { GameData::SetStorageDirectory("."); }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) scene.Frame(kFrame);
  }
  void Simulate(float seconds) { Step(static_cast<int>(seconds / kFrame + 0.5f)); }
  template <class Done>
  bool StepUntil(Done done) {
    return test::StepUntil([this] { Step(); }, done);
  }
  static float Alpha(UIManager::id screen) {
    return UIManager::Screen(screen)->node().GetComponent<CanvasGroup>()->alpha;
  }

  /// The screen becomes SIZE, as a resized window makes it, and settles for a few frames.
  void Resize(const ScreenSize& size) {
    ui->SetScreenSize({size.width, size.height});
    render->SetScreenSize(static_cast<int>(size.width), static_cast<int>(size.height));
    UIManager::SetScreen(size.width / size.height > UIManager::kTabletAspect);
    Step(3);
  }

  /// The view shown now, checked at every size.
  void CheckView(const std::string& view, std::vector<std::string>& faults) {
    for (const ScreenSize& size : kSizes) {
      Resize(size);
      ui->Layout();
      Check(*ui, size, Localization::Current()->language() + " " + view, faults);
    }
    Resize(kSizes[0]);
  }

  TempDir storage;
  Scene scene;
  RenderSystem* render = nullptr;
  UISystem* ui = nullptr;
};

TEST(LayoutCheck, TheGamesOwnViewsFitAtEverySizeInEveryLanguage) {
  using id = UIManager::id;
  std::vector<std::string> faults;
  for (const char* language : kLanguages) {
    ViewGame game(language);
    MainMenu& menu = *MainMenu::Instance;
    ASSERT_TRUE(game.StepUntil([&] { return !menu.blockStart && ViewGame::Alpha(id::MenuMain) > 0.99f; }));
    // The language as a player chooses it (the device's comes first, then English, German).
    menu.SelectSettings();
    game.Simulate(0.6f);
    for (int press = 0; press < (std::string(language) == "en" ? 1 : 2); ++press)
      MenuSettings::Instance->SelectLanguage();
    ASSERT_EQ(Localization::Current()->language(), language);
    game.CheckView("settings", faults);
    MenuSettings::Instance->SelectClose();
    ASSERT_TRUE(game.StepUntil([&] { return !menu.blockStart && ViewGame::Alpha(id::MenuMain) > 0.99f; }));
    game.CheckView("menu", faults);

    ASSERT_TRUE(game.StepUntil([&] { return !menu.blockStart && ViewGame::Alpha(id::MenuMain) > 0.99f; }));

    menu.SelectUpgrades();
    game.Simulate(0.6f);
    game.CheckView("upgrades", faults);
    UpgradeManager::Instance->HideUpgrades();
    ASSERT_TRUE(game.StepUntil([&] { return !menu.blockStart && ViewGame::Alpha(id::MenuMain) > 0.99f; }));

    menu.SelectSkins();
    game.Simulate(0.6f);
    game.CheckView("skins", faults);
    ASSERT_TRUE(game.ui->actions().Call("SkinsManager.CloseSkins"));
    ASSERT_TRUE(game.StepUntil([&] { return !menu.blockStart && ViewGame::Alpha(id::MenuMain) > 0.99f; }));

    menu.SelectOffice();
    ASSERT_TRUE(game.StepUntil([&] { return ViewGame::Alpha(id::GameOffice) > 0.99f; }));
    game.Simulate(0.6f);
    game.CheckView("offices", faults);
    OfficeManager::Instance->HideOffice();
    ASSERT_TRUE(game.StepUntil([&] { return !menu.blockStart && ViewGame::Alpha(id::MenuMain) > 0.99f; }));

    menu.SelectPlay();
    ASSERT_TRUE(game.StepUntil([&] { return ViewGame::Alpha(id::IngameHUD) > 0.99f; }));
    game.Simulate(0.6f);
    game.CheckView("round", faults);

    const int shown = GameResults::Instance->showCount;
    IngameLogic::Instance->LevelFinish();
    ASSERT_TRUE(game.StepUntil([&] { return GameResults::Instance->showCount > shown; }));
    game.Simulate(2.5f);  // the card counts its rewards up
    game.CheckView("results", faults);
  }
  EXPECT_TRUE(faults.empty()) << faults.size() << " layout faults:\n" << Joined(faults);
}

}  // namespace
}  // namespace td::test
