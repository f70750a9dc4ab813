// A game scene with the managers a round talks to, and a level root to play on.
#pragma once

#include "analytics/ServiceManager.h"
#include "control/CameraFollow.h"
#include "control/CameraManager.h"
#include "control/ControlManager.h"
#include "control/HandsLogic.h"
#include "core/GameData.h"
#include "core/SkinsManager.h"
#include "flow/RoundFlow.h"
#include "levels/LevelManager.h"
#include "media/AudioManager.h"
#include "media/HapticsManager.h"
#include "media/ParticleManager.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"
#include "rewards/GameResults.h"
#include "round/IngameLogic.h"
#include "round/LevelInfo.h"
#include "round/LevelObject.h"
#include "round/bombs/BombManager.h"
#include "support/StorageFolder.h"
#include "ui/HelpLogic.h"

namespace td::test {

constexpr float kFrame = 1.0f / 60.0f;

class RoundScene {
 public:
  /// With PHYSICS the scene gets its physics world before the managers, so the bomb manager
  /// builds its pools as in the game.
  explicit RoundScene(uint64_t seed = 1, bool physics = false) : storage(), scene(MakeConfig(seed)) {
    if (physics) scene.AddSystem(std::make_unique<PhysicsWorld>());
    Node& managers = scene.CreateNode("Managers");
    data = &managers.AddComponent<GameData>();
    levelManager = &managers.AddComponent<LevelManager>();
    bombManager = &managers.AddComponent<BombManager>();
    ingame = &managers.AddComponent<IngameLogic>();
    control = &managers.AddComponent<ControlManager>();
    hands = &managers.AddComponent<HandsLogic>();
    camera = &managers.AddComponent<CameraManager>();
    audio = &managers.AddComponent<AudioManager>();
    particles = &managers.AddComponent<ParticleManager>();
    haptics = &managers.AddComponent<HapticsManager>();
    help = &managers.AddComponent<HelpLogic>();
    service = &managers.AddComponent<ServiceManager>();
    results = &managers.AddComponent<GameResults>();
    skins = &managers.AddComponent<SkinsManager>();
    flow = &managers.AddComponent<RoundFlow>();
    // The rig the round frames the level on (no path, no look target: it only holds the view).
    follow = &scene.CreateNode("CameraRig").AddComponent<CameraFollow>();
  }

  static SceneConfig MakeConfig(uint64_t seed) {
    SceneConfig config;
    config.seed = seed;
    return config;
  }

  /// An empty level root with its LevelObject, made current.
  LevelInfo& MakeLevel(std::vector<BombManager::BombInfo> bombs = {{BombManager::BombType::gen, 3, 0}}) {
    Node& root = scene.CreateNode("Level");
    level = &root.AddComponent<LevelInfo>();
    level->LevelBombs = std::move(bombs);
    structure = &scene.CreateNode("Structure", &root);
    structure->AddComponent<LevelObject>();
    level->masks.layerMaskTerrain = 1u << kTerrainLayer;
    level->masks.layerMaskObject = 1u << kObjectLayer;
    levelManager->SetCurrentLevel(level);
    return *level;
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) scene.Frame(kFrame);
  }
  void Simulate(float seconds) { Step(static_cast<int>(seconds / kFrame + 0.5f)); }

  static constexpr int kTerrainLayer = 8;
  static constexpr int kObjectLayer = 9;

  /// Save files of the game state go to a fresh folder for each scene.
  StorageFolder storage;
  Scene scene;
  GameData* data;
  LevelManager* levelManager;
  BombManager* bombManager;
  IngameLogic* ingame;
  ControlManager* control;
  HandsLogic* hands;
  CameraManager* camera;
  AudioManager* audio;
  ParticleManager* particles;
  HapticsManager* haptics;
  HelpLogic* help;
  ServiceManager* service;
  GameResults* results;
  SkinsManager* skins;
  RoundFlow* flow;
  CameraFollow* follow;
  LevelInfo* level = nullptr;
  Node* structure = nullptr;
};

}  // namespace td::test
