// Level loading on real content: a resource tree made from the built test content set (with
// levels added under chosen ids and bomb lists, or left out), the real asynchronous loader, the
// game state in a temporary folder, the level manager with its three slot anchors, and the
// shipped screens when a test needs the overlay and the loading screen.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control/ControlManager.h"
#include "core/GameData.h"
#include "flow/RoundFlow.h"
#include "levels/LevelManager.h"
#include "platform/anim/AnimationLibrary.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/resources/ResourceCodec.h"
#include "platform/resources/ResourceLoader.h"
#include "platform/scene/Scene.h"
#include "platform/system/Assert.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UIComponents.h"
#include "platform/ui/UISystem.h"
#include "round/HumanoidSkins.h"
#include "round/LevelInfo.h"
#include "round/LevelTransform.h"
#include "round/RubbleBudget.h"
#include "round/bombs/BombManager.h"
#include "screens/UIAnimation.h"
#include "screens/UIManager.h"
#include "support/StepUntil.h"
#include "support/StorageFolder.h"
#include "support/TempDir.h"
#include "ui/ScreenActions.h"

namespace td::test {

constexpr float kFrame = 1.0f / 60.0f;

inline std::vector<uint8_t> ReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  TD_ASSERT(in.good());
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

/// The built test content set, read once: its layer table, two countries of three levels each.
struct TestContent {
  static constexpr int kCountries = 2;
  static constexpr int kLevels = 3;

  std::vector<uint8_t> layerBytes;
  LayerTable layers;
  std::vector<uint8_t> world[kCountries];
  std::vector<uint8_t> mesh[kCountries][kLevels];
  LevelData levels[kCountries][kLevels];

  static const TestContent& Get() {
    static const TestContent content = Read();
    return content;
  }

 private:
  static TestContent Read() {
    TestContent c;
    const std::string root = TD_TEST_CONTENT;
    std::string problem;
    c.layerBytes = ReadBytes(root + "/Config/layers.tdr");
    c.layers = *ResourceCodec::DecodeLayers(c.layerBytes.data(), c.layerBytes.size(), problem);
    for (int country = 0; country < kCountries; ++country) {
      c.world[country] = ReadBytes(root + "/" + LevelManager::CountryPath(country) + ".tdr");
      for (int k = 0; k < kLevels; ++k) {
        const std::string base = root + "/" + LevelManager::LevelPath(country, k);
        const std::vector<uint8_t> level = ReadBytes(base + ".tdr");
        c.levels[country][k] = *ResourceCodec::DecodeLevel(level.data(), level.size(), problem);
        c.mesh[country][k] = ReadBytes(base + "_mesh.tdr");
      }
    }
    return c;
  }
};

/// A resource tree in a temporary folder. It starts with the layer table and the scenery of
/// countries 0 and 1.
class ContentTree {
 public:
  ContentTree() {
    const TestContent& c = TestContent::Get();
    Write("Config/layers", c.layerBytes);
    AddWorld(0);
    AddWorld(1);
  }

  /// COUNTRY's scenery (a copy of test country 0's or 1's).
  void AddWorld(int country) { Write(LevelManager::CountryPath(country), TestContent::Get().world[country % 2]); }
  /// Level ID of COUNTRY: a copy of test level ID % 3 with the bomb list BOMBS (its own when empty).
  void AddLevel(int country, int id, std::vector<BombStackData> bombs = {}, bool withMesh = true) {
    const TestContent& c = TestContent::Get();
    LevelData level = c.levels[country % 2][id % TestContent::kLevels];
    level.country = country;
    level.level = id;
    if (!bombs.empty()) level.bombs = std::move(bombs);
    Write(LevelManager::LevelPath(country, id), ResourceCodec::Encode(level));
    if (withMesh) Write(LevelManager::LevelPath(country, id) + "_mesh", c.mesh[country % 2][id % TestContent::kLevels]);
  }
  /// Levels FIRST..LAST of COUNTRY, each with BOMBS (their own when empty).
  void AddLevels(int country, int first, int last, const std::vector<BombStackData>& bombs = {}) {
    for (int id = first; id <= last; ++id) AddLevel(country, id, bombs);
  }
  void Remove(const std::string& path) { std::filesystem::remove(File(path)); }

  const std::string& root() const { return dir_.path(); }

 private:
  std::string File(const std::string& path) const { return dir_.path() + "/" + path + ".tdr"; }
  void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path file = File(path);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  TempDir dir_;
};

/// The generic bomb only, and one list that also needs the fuse bomb (kind 1, locked at first).
inline const std::vector<BombStackData> kGenOnly{{0, 5}};
inline const std::vector<BombStackData> kNeedsBlack{{0, 4}, {1, 2}};

/// A headless game scene with the level manager on ROOT's content. It holds fewer managers than
/// the game's own scene (level loading, the bomb pools its levels ask for, the flow that holds
/// the save point, and with screens the overlay's input): its tests look at loading alone, on
/// content each test writes, with slot anchors set apart so a test can tell the slots by place.
class LevelGame {
 public:
  explicit LevelGame(const std::string& root, bool withScreens = false, uint64_t seed = 1)
      : storage(), scene(Config(seed)) {
    loader = &scene.AddSystem(std::make_unique<ResourceLoader>(root));
    physics = &scene.AddSystem(std::make_unique<PhysicsWorld>());
    if (withScreens) {
      scene.AddSystem(std::make_unique<UISystem>());
      scene.AddSystem(std::make_unique<AnimationLibrary>(TD_CONTENT_DIR));
      RegisterUIComponents(scene.registry());
      AnimationLibrary::RegisterComponents(scene.registry());
      UIManager::RegisterComponents(scene.registry());
    }
    Node& managers = scene.CreateNode("Managers");
    data = &managers.AddComponent<GameData>();
    // What the levels' figures and pieces ask for in a game scene.
    managers.AddComponent<HumanoidSkins>();
    managers.AddComponent<RubbleBudget>();
    bombs = &managers.AddComponent<BombManager>();
    if (withScreens) {
      control = &managers.AddComponent<ControlManager>();
      RegisterScreenActions(scene.GetSystem<UISystem>()->actions());
      UIManager::CreateUIRoot(scene, TD_CONTENT_DIR);
    }
    Node& levels = scene.CreateNode("Levels");
    for (int s = 0; s < LevelManager::kSlotCount; ++s) {
      anchors[s] = &scene.CreateNode("Stack" + std::to_string(s), &levels);
      anchors[s]->SetLocalPosition(glm::vec3(0.0f, 0.0f, 10.0f * static_cast<float>(s)));
      anchors[s]->AddComponent<LevelTransform>();
    }
    manager = &levels.AddComponent<LevelManager>();
    managers.AddComponent<RoundFlow>();
    Step();
  }

  static SceneConfig Config(uint64_t seed) {
    SceneConfig config;
    config.seed = seed;
    return config;
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) scene.Frame(kFrame);
  }
  void Simulate(float seconds) { Step(static_cast<int>(seconds / kFrame + 0.5f)); }

  /// Steps frames (giving the loader's thread a moment between them) until DONE holds; false
  /// when it still does not after 10 s of real time.
  bool StepUntil(const std::function<bool()>& done) {
    return test::StepUntil([this] { Step(); }, done);
  }
  /// PrepareGame and steps until the level is shown.
  bool Load(bool save = false) {
    const int shows = manager->levelShows;
    manager->PrepareGame(save);
    return StepUntil([&] { return manager->levelShows > shows; });
  }
  /// A slot change, stepped until the new slot's level is shown.
  bool ChangeSlot(bool forward) {
    const int shows = manager->levelShows;
    forward ? manager->NextStack() : manager->PrevStack();
    return StepUntil([&] { return manager->levelShows > shows; });
  }
  /// CalculateNewLevelID, stepped until its callback; the id stored then, or -2 if it never came.
  int NewId(int country, int slot, int* calls = nullptr) {
    int called = 0;
    manager->CalculateNewLevelID(country, slot, [&called] { ++called; });
    if (!StepUntil([&] { return called > 0; })) return -2;
    Step(2);  // a second call would show up here
    if (calls != nullptr) *calls = called;
    return data->cur_lvl_ids(country, slot);
  }
  /// Marks the level in SLOT of COUNTRY won and asks for its replacement, as the results do.
  int WinAndRefill(int country, int slot) {
    data->lvls_done(country, data->cur_lvl_ids(country, slot)) = 1;
    return NewId(country, slot);
  }

  const std::string& LevelName(int slot) const {
    static const std::string none = "(none)";
    Node* level = manager->obj_cur_level[static_cast<size_t>(slot)];
    return level != nullptr ? level->name() : none;
  }
  static float Alpha(UIManager::id screen) {
    return UIManager::Screen(screen)->node().GetComponent<CanvasGroup>()->alpha;
  }

  /// Save files of the game state go to a fresh folder for each scene.
  StorageFolder storage;
  Scene scene;
  ResourceLoader* loader;
  PhysicsWorld* physics;
  GameData* data;
  BombManager* bombs;
  ControlManager* control = nullptr;
  Node* anchors[LevelManager::kSlotCount];
  LevelManager* manager;
};

}  // namespace td::test
