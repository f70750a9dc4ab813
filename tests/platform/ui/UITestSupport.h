// A headless scene with the UI and animation systems, small layout helpers and a scripted
// pointer, for the UI, animator and screen tests.
#pragma once

#include <deque>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/anim/AnimationLibrary.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UIComponents.h"
#include "platform/ui/UISystem.h"

namespace td::test {

constexpr float kUIFrame = 1.0f / 60.0f;

/// A pointer that plays a queue of samples, one a frame, then reports no touch.
class ScriptedPointer : public PointerSource {
 public:
  PointerSample ReadPointer() override {
    if (queue.empty()) return PointerSample{};
    PointerSample next = queue.front();
    queue.pop_front();
    return next;
  }
  /// A finger that goes down at FROM, moves in STEPS to TO and lifts there.
  void Gesture(glm::vec2 from, glm::vec2 to, int steps = 1) {
    queue.push_back({true, 1, from, PointerPhase::began});
    for (int i = 1; i <= steps; ++i) {
      queue.push_back(
          {true, 1, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)), PointerPhase::moved});
    }
    queue.push_back({true, 1, to, PointerPhase::ended});
  }
  void Tap(glm::vec2 at) { Gesture(at, at, 0); }
  std::deque<PointerSample> queue;
};

class UITestScene {
 public:
  explicit UITestScene(glm::vec2 screen = {1080.0f, 1920.0f}, std::string contentDir = TD_CONTENT_DIR)
      : ui(scene.AddSystem(std::make_unique<UISystem>(screen))),
        library(scene.AddSystem(std::make_unique<AnimationLibrary>(contentDir))) {
    RegisterUIComponents(scene.registry());
    AnimationLibrary::RegisterComponents(scene.registry());
    ui.SetPointerSource(&pointer);
  }

  /// Instantiates a node tree from JSON text under PARENT.
  Node& Build(const std::string& json, Node* parent = nullptr, const char* source = "test-layout") {
    std::vector<std::string> errors;
    NodeTemplate tmpl = NodeTemplate::FromJson(nlohmann::json::parse(json), errors);
    return Instantiate(scene, tmpl, parent, source);
  }

  void Simulate(float seconds) {
    const int frames = static_cast<int>(seconds / kUIFrame + 0.5f);
    for (int i = 0; i < frames; ++i) scene.Frame(kUIFrame);
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) scene.Frame(kUIFrame);
  }

  Scene scene;
  UISystem& ui;
  AnimationLibrary& library;
  ScriptedPointer pointer;
};

}  // namespace td::test
