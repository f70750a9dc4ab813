#include "app/GameScene.h"

#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>

#include "analytics/ServiceManager.h"
#include "app/MediaScene.h"
#include "control/CameraFollow.h"
#include "control/ControlManager.h"
#include "control/ControlRig.h"
#include "control/HandModels.h"
#include "core/CurrencyManager.h"
#include "core/GameData.h"
#include "core/SkinsManager.h"
#include "core/SpriteManager.h"
#include "flow/MetaFlow.h"
#include "flow/ReplayFlow.h"
#include "flow/RewardsFlow.h"
#include "flow/RoundFlow.h"
#include "flow/SkinsFlow.h"
#include "flow/UnlockLogic.h"
#include "levels/LevelManager.h"
#include "levels/MapManager.h"
#include "media/SkinPreview.h"
#include "media/SkinSnapshots.h"
#include "meta/DaysManager.h"
#include "meta/OfficeManager.h"
#include "meta/UpgradeManager.h"
#include "platform/anim/AnimationLibrary.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/resources/ResourceLoader.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/system/Assert.h"
#include "platform/system/Localization.h"
#include "platform/system/Log.h"
#include "platform/ui/UIComponents.h"
#include "platform/ui/UISystem.h"
#include "rewards/ChestManager.h"
#include "rewards/GameResults.h"
#include "rewards/PrizeManager.h"
#include "rewards/RewardManager.h"
#include "rewards/ShopLogic.h"
#include "round/HumanoidSkins.h"
#include "round/IngameLogic.h"
#include "round/InstantReplay.h"
#include "round/LevelTransform.h"
#include "round/PerfectLogic.h"
#include "round/RubbleBudget.h"
#include "round/bombs/BombFactory.h"
#include "round/bombs/BombManager.h"
#include "round/bombs/BombTemplate.h"
#include "screens/GameHUD.h"
#include "screens/RewardAnimationHUD.h"
#include "screens/UIAnimation.h"
#include "screens/UIManager.h"
#include "ui/HelpLogic.h"
#include "ui/IngameScreen.h"
#include "ui/MainMenu.h"
#include "ui/MenuSettings.h"
#include "ui/PauseMenu.h"
#include "ui/ScenesManager.h"
#include "ui/ScreenActions.h"
#include "ui/SkinsScreen.h"

namespace td {
namespace {

constexpr glm::vec3 kSunDirection{-0.4f, -1.0f, 0.5f};

}  // namespace

bool BombManagerControls::IsLast() const { return BombManager::Instance == nullptr || BombManager::Instance->IsLast(); }

glm::vec3 BombManagerControls::BombThrowStartPos() const {
  return BombManager::Instance != nullptr ? BombManager::Instance->BombThrowStartPos() : glm::vec3(0.0f);
}

void BombManagerControls::SetBomb(const glm::vec3& direction) {
  if (BombManager::Instance != nullptr) BombManager::Instance->SetBomb(direction);
}

void BombManagerControls::ExplodeBombs() {
  if (BombManager::Instance != nullptr) BombManager::Instance->ExplodeBombs();
}

void GameStartUp::Start() {
  // Behind the loading screen play is ignored until the menu has come.
  if (MainMenu::Instance != nullptr) MainMenu::Instance->blockStart = true;
  if (snapshots != nullptr && !snapshots->done()) {
    snapshots->picturesTaken.Connect<&GameStartUp::PicturesTaken>(this);
    return;
  }
  PicturesTaken();
}

void GameStartUp::OnDestroy() {
  // The snapshots may have gone first (a scene torn down during the start-up).
  if (snapshots != nullptr && snapshots == SkinSnapshots::Instance) snapshots->picturesTaken.Disconnect(this);
}

void GameStartUp::PicturesTaken() {
  // The tiles have their icons (PrepareSkinCases), the retention chests take theirs. Then the
  // menu, or the very first level.
  if (RewardManager::Instance != nullptr) RewardManager::Instance->PrepareRetentionChests();
  if (ScenesManager::Instance != nullptr) ScenesManager::Instance->LoadDelayFinished();
}

Node& BuildGameScene(Scene& scene, const GameSceneConfig& config) {
  if (scene.GetSystem<PhysicsWorld>() == nullptr) scene.AddSystem(std::make_unique<PhysicsWorld>());
  if (scene.GetSystem<ResourceLoader>() == nullptr)
    scene.AddSystem(std::make_unique<ResourceLoader>(config.contentDir));
  scene.GetSystem<ResourceLoader>()->SetWaitInPump(config.repeatableLoads);
  if (config.screens) {
    if (scene.GetSystem<Localization>() == nullptr) {
      scene.AddSystem(std::make_unique<Localization>()).Load(config.uiContentDir + "/ui/loc", config.language);
    }
    if (scene.GetSystem<AnimationLibrary>() == nullptr) {
      scene.AddSystem(std::make_unique<AnimationLibrary>(config.uiContentDir));
    }
    if (scene.GetSystem<UISystem>() == nullptr) scene.AddSystem(std::make_unique<UISystem>());
    ComponentRegistry& registry = scene.registry();
    RegisterUIComponents(registry);
    AnimationLibrary::RegisterComponents(registry);
    UIManager::RegisterComponents(registry);
  }

  // The game state first: everything else reads the loaded save.
  Node& managers = scene.CreateNode("Managers");
  managers.AddComponent<GameData>();
  managers.AddComponent<CurrencyManager>();
  SkinsManager& skins = managers.AddComponent<SkinsManager>();
  // The display models the skins screen's preview and the snapshots draw.
  for (int kind = 0; kind < kBombTypeCount; ++kind) {
    skins.mesh_bombs[static_cast<size_t>(kind)] =
        BombFactory::DisplayMesh(BombTemplate::Defaults()[static_cast<size_t>(kind)]);
  }
  skins.mesh_hand = hand_models::DisplayGlove();
  managers.AddComponent<SpriteManager>();
  // Days by network time, on a node of their own (the days manager finds its NTPDate there).
  Node& days = scene.CreateNode("Days");
  days.AddComponent<NTPDate>(config.networkTime);
  days.AddComponent<DaysManager>();
  // The bystander figures' models, before any level is built with figure spots.
  managers.AddComponent<HumanoidSkins>();
  // Level loading: its three slot anchors below it, where the slots' levels are put.
  Node& levels = scene.CreateNode("Levels");
  for (int slot = 0; slot < GameData::kLevelSlots; ++slot) {
    scene.CreateNode("Stack" + std::to_string(slot), &levels).AddComponent<LevelTransform>();
  }
  levels.AddComponent<LevelManager>();
  managers.AddComponent<BombManager>();
  managers.AddComponent<IngameLogic>();
  managers.AddComponent<RubbleBudget>();
  Node* ears = nullptr;
  if (config.playerView) {
    // The player's view: the camera rig, the hands with their detonator, touch input.
    const ControlRig rig = BuildControlRig(scene);
    CameraFollow::ResetCamera();
    if (rig.control != nullptr) rig.control->bombs = &managers.AddComponent<BombManagerControls>();
    ears = rig.gameCamera != nullptr ? &rig.gameCamera->node() : nullptr;
  }
  Node& sun = scene.CreateNode("Sun");
  sun.SetRotation(LookRotation(kSunDirection));
  Light& light = sun.AddComponent<Light>();
  if (config.media) AddMediaManagers(scene, &managers, config.contentDir, MediaSceneParts{ears, &light});
  // The round's last seconds, kept for the instant replay (after the effects, which it listens to).
  managers.AddComponent<InstantReplay>();
  managers.AddComponent<HelpLogic>();
  managers.AddComponent<ServiceManager>();

  Node& screens = scene.CreateNode("ScreenManagers");
  if (config.screens) {
    // The screens (their buttons' actions first), then the managers that find their widgets in them.
    RegisterScreenActions(scene.GetSystem<UISystem>()->actions());
    UIManager::CreateUIRoot(scene, config.uiContentDir);
    screens.AddComponent<GameHUD>();
    SkinsScreen& skinsScreen = screens.AddComponent<SkinsScreen>();
    skinsScreen.prt_skin = &scene.CreateNode("SkinPreview").AddComponent<SkinPreview>();
    skinsScreen.layoutDirectory = config.uiContentDir;
    // The feedback message lives on its widget.
    UIAnimation* perfect = UIManager::Screen(UIManager::id::IngamePerfect);
    if (Node* message = perfect != nullptr ? perfect->node().Find("Panel/Message") : nullptr) {
      message->AddComponent<PerfectLogic>();
    } else {
      Log::Warning("the IngamePerfect screen has no Panel/Message: no feedback messages");
    }
  }
  // The results' rules and payments hold without a screen; the card then shows nothing.
  screens.AddComponent<GameResults>();
  // The chests, their flows and the shop; the rules hold without the screens.
  Node& rewards = scene.CreateNode("Rewards");
  rewards.AddComponent<ChestManager>();
  rewards.AddComponent<RewardManager>();
  rewards.AddComponent<ShopLogic>();
  rewards.AddComponent<PrizeManager>();
  // The bomb upgrades, and the offices, whose building loads by path; their rules hold
  // without a screen too.
  screens.AddComponent<UpgradeManager>();
  scene.CreateNode("Office").AddComponent<OfficeManager>();
  // The world map, whose board loads by path like the office's building.
  scene.CreateNode("Map").AddComponent<MapManager>();
  if (config.screens) {
    // The settings first: the menu applies them each time it shows.
    screens.AddComponent<MenuSettings>(config.qualityCheck, config.uiContentDir + "/ui/privacy.html",
                                       config.runLanguage);
    screens.AddComponent<MainMenu>();
    screens.AddComponent<IngameScreen>();
    screens.AddComponent<ScenesManager>();
    scene.CreateNode("RewardIcons").AddComponent<RewardAnimationHUD>();
    if (config.startUp) {
      GameStartUp& startUp = screens.AddComponent<GameStartUp>();
      startUp.snapshots = &scene.CreateNode("Snapshots").AddComponent<SkinSnapshots>();
    }
  }
  // The pause works with or without screens: a headless round scene pauses as the game does.
  managers.AddComponent<PauseMenu>();
  // Last: what happens between them all.
  managers.AddComponent<RoundFlow>();
  managers.AddComponent<MetaFlow>();
  managers.AddComponent<RewardsFlow>();
  managers.AddComponent<ReplayFlow>();
  managers.AddComponent<SkinsFlow>();
  managers.AddComponent<UnlockLogic>();
  return managers;
}

void ShowCheckLevel(int country, int level) {
  GameData* state = GameData::data;
  LevelManager* levels = LevelManager::Instance;
  TD_ASSERT(state != nullptr && levels != nullptr);
  state->KeepSaveUntouched();
  state->cur_country = country;
  state->cur_stack_id[static_cast<size_t>(country)] = 0;
  state->cur_lvl_ids(country, 0) = level;
  levels->PrepareGame(false);
}

}  // namespace td
