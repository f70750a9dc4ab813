// Small fixtures for scene tests: a component that records its lifecycle calls.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/Scene.h"

namespace td::test {

/// Shared journal of "name.Event" lines, in call order.
using Journal = std::vector<std::string>;

class Recorder : public Component {
 public:
  Recorder(Journal& journal, std::string tag) : journal_(journal), tag_(std::move(tag)) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Note(const char* event) { journal_.push_back(tag_ + "." + event); }

 private:
  Journal& journal_;
  std::string tag_;
};

constexpr float kFrame = 1.0f / 60.0f;

}  // namespace td::test
