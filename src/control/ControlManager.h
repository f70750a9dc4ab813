// ControlManager: the one-finger touch input. This part holds the input mode and what the
// round and the screens rely on: stopping input (which also switches off the UI event system
// and ends a press without its release action), pausing it for a while, and the UI hit test
// under the finger. The touch handling of each mode grows here with touch input.
//
// Instance is set when the manager wakes and cleared when it goes. Main thread only.
#pragma once

#include <glm/vec2.hpp>

#include "platform/scene/Component.h"

namespace td {

class UISystem;

class ControlManager : public Component {
 public:
  /// The live manager of the game scene, or nullptr.
  static ControlManager* Instance;

  /// The tracked finger's position in screen pixels (origin bottom-left).
  static glm::vec2 fingerCurPos;

  void Awake() override;
  void OnDestroy() override;

  /// Input mode: 0 round, 1 world map, 2 offices, 3 menu and chest screens.
  void SetInputID(int id) { inputID = id; }

  /// Cancels pending calls, disables the manager and the UI event system, and if a press was in
  /// progress ends it and hides the screen Control.
  void StopInput();
  /// StopInput, then input comes back by itself after PAUSETIME seconds (scaled game time). A new
  /// pause replaces one that is running, shorter or longer.
  void PauseInput(float pauseTime);
  /// Gives input back (the UI event system too). Does nothing while the manager is enabled.
  void ControlActivate();
  /// Input is stopped or paused now.
  bool IsPaused() const { return !enabled(); }

  /// A UI element lies under fingerCurPos.
  bool IsPointerOverUIObject() const;

  int inputID = 3;
  bool isPressed = false;
  bool isTap = false;
  float lastPause = 0.0f;  ///< seconds asked by the latest PauseInput

 private:
  UISystem* ui_ = nullptr;
};

}  // namespace td
