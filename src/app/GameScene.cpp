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
#include "levels/LevelManager.h"
#include "meta/DaysManager.h"
#include "platform/anim/AnimationLibrary.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/resources/ResourceLoader.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/system/Localization.h"
#include "platform/ui/UIComponents.h"
#include "platform/ui/UISystem.h"
#include "rewards/GameResults.h"
#include "rewards/RewardManager.h"
#include "rewards/SkinsManager.h"
#include "round/HumanoidSkins.h"
#include "round/IngameLogic.h"
#include "round/LevelTransform.h"
#include "round/RubbleBudget.h"
#include "round/bombs/BombManager.h"
#include "ui/GameHUD.h"
#include "ui/HelpLogic.h"
#include "ui/IngameScreen.h"
#include "ui/MainMenu.h"
#include "ui/RewardAnimationHUD.h"
#include "ui/ScenesManager.h"
#include "ui/UIManager.h"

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

  // The game state first: everything else reads the loaded save.
  Node& managers = scene.CreateNode("Managers");
  managers.AddComponent<GameData>();
  managers.AddComponent<CurrencyManager>();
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
  // The player's view: the camera rig, the hands with their detonator, touch input.
  const ControlRig rig = BuildControlRig(scene);
  CameraFollow::ResetCamera();
  if (rig.control != nullptr) rig.control->bombs = &managers.AddComponent<BombManagerControls>();
  Node& sun = scene.CreateNode("Sun");
  sun.SetRotation(LookRotation(kSunDirection));
  Light& light = sun.AddComponent<Light>();
  Node* ears = rig.gameCamera != nullptr ? &rig.gameCamera->node() : nullptr;
  AddMediaManagers(scene, &managers, config.contentDir, MediaSceneParts{ears, &light});
  managers.AddComponent<HelpLogic>();
  managers.AddComponent<ServiceManager>();
  managers.AddComponent<SkinsManager>();
  managers.AddComponent<RewardManager>();

  // The screens, then the managers that find their widgets in them.
  UIManager::CreateUIRoot(scene, config.uiContentDir);
  Node& screens = scene.CreateNode("ScreenManagers");
  screens.AddComponent<GameHUD>();
  screens.AddComponent<GameResults>();
  screens.AddComponent<MainMenu>();
  screens.AddComponent<IngameScreen>();
  screens.AddComponent<ScenesManager>();
  scene.CreateNode("RewardIcons").AddComponent<RewardAnimationHUD>();
  if (config.startUp) screens.AddComponent<GameStartUp>();
  return managers;
}

}  // namespace td
