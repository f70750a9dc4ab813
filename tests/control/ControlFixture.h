// A game scene with touch input, physics, a headless renderer, the managers the player
// control talks to and the real control rig; fake bombs record what touch input asks of them.
#pragma once

#include <memory>

#include "control/BombControls.h"
#include "control/CameraManager.h"
#include "control/ControlManager.h"
#include "control/ControlRig.h"
#include "control/HandsLogic.h"
#include "core/GameData.h"
#include "core/SkinsManager.h"
#include "flow/RoundFlow.h"
#include "levels/LevelManager.h"
#include "platform/input/TouchInput.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/null/NullRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UIComponents.h"
#include "platform/ui/UISystem.h"
#include "round/bombs/BombManager.h"
#include "support/StorageFolder.h"
#include "ui/HelpLogic.h"

namespace td::test {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kDetonatorLayer = 15;
constexpr int kMenuLayer = 16;

class FakeBombs : public BombControls {
 public:
  bool IsLast() const override { return isLast; }
  glm::vec3 BombThrowStartPos() const override { return start; }
  void SetBomb(const glm::vec3& direction) override {
    ++throws;
    lastDirection = direction;
  }
  void ExplodeBombs() override { ++explodes; }

  bool isLast = false;
  glm::vec3 start{0.0f};
  int throws = 0;
  int explodes = 0;
  glm::vec3 lastDirection{0.0f};
};

/// Touch input on the real control rig, in a scene with fewer managers than the game's own: the
/// game state, level loading, the bomb pools, skins, the help and the flow, and a fake of the
/// round's bombs, so that a test sees exactly what a finger asks of them; no level, no sound, no
/// screens beyond the UI system the rig's ring and marker draw on.
class ControlScene {
 public:
  static constexpr int kWidth = 540, kHeight = 960;

  ControlScene()
      : storage(),
        scene(),
        input(scene.AddSystem(std::make_unique<TouchInput>())),
        physics(scene.AddSystem(std::make_unique<PhysicsWorld>())),
        render(scene.AddSystem(std::make_unique<RenderSystem>(std::make_unique<NullRenderer>(), kWidth, kHeight))),
        ui(scene.AddSystem(std::make_unique<UISystem>(glm::vec2(kWidth, kHeight)))) {
    RegisterUIComponents(scene.registry());
    Node& managers = scene.CreateNode("Managers");
    data = &managers.AddComponent<GameData>();
    levels = &managers.AddComponent<LevelManager>();
    bombManager = &managers.AddComponent<BombManager>();
    skins = &managers.AddComponent<SkinsManager>();
    help = &managers.AddComponent<HelpLogic>();
    rig = BuildControlRig(scene, kDetonatorLayer);
    control = rig.control;
    LayerMasks masks;
    masks.layerDetonator = 1u << kDetonatorLayer;
    masks.layerMenuItem = 1u << kMenuLayer;
    control->SetLayerMasks(masks);
    managers.AddComponent<RoundFlow>();  // a tap that throws reaches the help through it
    control->bombs = &bombs;
    hands = rig.hands;
    camera = rig.cameraManager;
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      scene.Frame(kFrame);
      ++frame;
    }
  }
  void Simulate(float seconds) { Step(static_cast<int>(seconds / kFrame + 0.5f)); }

  // Scripted finger, applied at the start of the next frame.
  void Down(glm::vec2 p) { input.Push({TouchEventKind::down, kScriptTouchSource, p}); }
  void Move(glm::vec2 p) { input.Push({TouchEventKind::move, kScriptTouchSource, p}); }
  void Up(glm::vec2 p) { input.Push({TouchEventKind::up, kScriptTouchSource, p}); }

  StorageFolder storage;  ///< save files of the game state in a fresh folder for each scene
  Scene scene;
  TouchInput& input;
  PhysicsWorld& physics;
  RenderSystem& render;
  UISystem& ui;
  GameData* data;
  LevelManager* levels;
  BombManager* bombManager;
  SkinsManager* skins;
  HelpLogic* help;
  ControlRig rig;
  ControlManager* control;
  HandsLogic* hands;
  CameraManager* camera;
  FakeBombs bombs;
  int frame = 0;
};

}  // namespace td::test
