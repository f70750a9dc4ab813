// A game scene with the managers a round talks to, and a level root to play on.
#pragma once

#include "analytics/ServiceManager.h"
#include "app/GameScene.h"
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
  /// The game's own scene (the one builder) without its screens and start-up: a round is played
  /// on a level root the test makes. Its content is the test set, for the sounds and effects.
  /// It leaves out the player's view and the media too. The tests throw from an anchor of their
  /// own, and the hands' colliders, which stand at the origin until a level's camera path takes
  /// the rig away, would sit inside the structures the tests build there; and the effect pools
  /// each take a seed from the game's random numbers when they are made, which would move every
  /// seeded fall and tumble these tests were measured with. Bare hands, touch input, camera,
  /// rig follower, sound, effect and haptics managers stand in, for the tests that look at what
  /// the round asks of them.
  /// PHYSICS is kept for the callers that ask for it; the game scene always has its physics
  /// world, so the bomb manager builds its pools as in the game.
  explicit RoundScene(uint64_t seed = 1, bool physics = false) : storage(), scene(MakeConfig(seed)) {
    (void)physics;
    GameSceneConfig config;
    config.contentDir = TD_ROUND_TEST_CONTENT;  // the test set: level loading finds its layers
    config.repeatableLoads = true;
    config.playerView = false;
    config.screens = false;
    config.startUp = false;
    config.media = false;
    Node& managers = BuildGameScene(scene, config);
    managers.AddComponent<ControlManager>();
    managers.AddComponent<HandsLogic>();
    managers.AddComponent<CameraManager>();
    managers.AddComponent<AudioManager>();
    managers.AddComponent<ParticleManager>();
    managers.AddComponent<HapticsManager>();
    // The follower alone (no path, no look target): the view the round frames its level in.
    follow = &scene.CreateNode("CameraRig").AddComponent<CameraFollow>();
    data = GameData::data;
    levelManager = LevelManager::Instance;
    bombManager = BombManager::Instance;
    ingame = IngameLogic::Instance;
    control = ControlManager::Instance;
    hands = HandsLogic::Instance;
    camera = CameraManager::Instance;
    audio = AudioManager::Instance;
    particles = ParticleManager::Instance;
    haptics = HapticsManager::Instance;
    help = HelpLogic::Instance;
    service = ServiceManager::Instance;
    results = GameResults::Instance;
    skins = SkinsManager::Instance;
    flow = RoundFlow::Instance;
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
