#include "app/GameScene.h"

#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>

#include "analytics/ServiceManager.h"
#include "app/MediaScene.h"
#include "control/CameraFollow.h"
#include "control/ControlManager.h"
#include "control/ControlRig.h"
#include "core/CurrencyManager.h"
#include "core/GameData.h"
#include "core/SkinsManager.h"
#include "flow/MetaFlow.h"
#include "flow/ReplayFlow.h"
#include "flow/RoundFlow.h"
#include "levels/LevelManager.h"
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
#include "platform/ui/UIComponents.h"
#include "platform/ui/UISystem.h"
#include "rewards/GameResults.h"
#include "rewards/RewardManager.h"
#include "round/HumanoidSkins.h"
#include "round/IngameLogic.h"
#include "round/InstantReplay.h"
#include "round/LevelTransform.h"
#include "round/RubbleBudget.h"
#include "round/bombs/BombManager.h"
#include "screens/GameHUD.h"
#include "screens/RewardAnimationHUD.h"
#include "screens/UIManager.h"
#include "ui/HelpLogic.h"
#include "ui/IngameScreen.h"
#include "ui/MainMenu.h"
#include "ui/ScenesManager.h"
#include "ui/ScreenActions.h"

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
  managers.AddComponent<SkinsManager>();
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
  managers.AddComponent<RewardManager>();

  Node& screens = scene.CreateNode("ScreenManagers");
  if (config.screens) {
    // The screens (their buttons' actions first), then the managers that find their widgets in them.
    RegisterScreenActions(scene.GetSystem<UISystem>()->actions());
    UIManager::CreateUIRoot(scene, config.uiContentDir);
    screens.AddComponent<GameHUD>();
  }
  // The results' rules and payments hold without a screen; the card then shows nothing.
  screens.AddComponent<GameResults>();
  // The bomb upgrades, and the offices, whose building loads by path; their rules hold
  // without a screen too.
  screens.AddComponent<UpgradeManager>();
  scene.CreateNode("Office").AddComponent<OfficeManager>();
  if (config.screens) {
    screens.AddComponent<MainMenu>();
    screens.AddComponent<IngameScreen>();
    screens.AddComponent<ScenesManager>();
    scene.CreateNode("RewardIcons").AddComponent<RewardAnimationHUD>();
    if (config.startUp) screens.AddComponent<GameStartUp>();
  }
  // Last: what happens between them all.
  managers.AddComponent<RoundFlow>();
  managers.AddComponent<MetaFlow>();
  managers.AddComponent<ReplayFlow>();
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
