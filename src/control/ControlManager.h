// ControlManager: the one-finger touch input. This part holds what the screens rely on:
// stopping input (which also switches off the UI event system and ends a press without its
// release action), pausing it for a while, and the UI hit test under the finger.
//
// Instance is set when the manager wakes and cleared when it goes. Main thread only.
#pragma once

#include <glm/vec2.hpp>

#include "platform/scene/Component.h"

namespace td {

class UISystem;

class ControlManager : public Component {
 public:
  static ControlManager* Instance;

  /// The tracked finger's position in screen pixels (origin bottom-left).
  static glm::vec2 fingerCurPos;

  bool isPressed = false;
  bool isTap = false;
  int input_id = 3;

  void Awake() override;
  void OnDestroy() override;

  /// Cancels pending calls, disables the manager and the UI event system, and if a press was in
  /// progress ends it and hides the screen Control.
  void StopInput();
  /// StopInput, then input comes back by itself after PAUSETIME seconds (scaled game time).
  void PauseInput(float pauseTime);
  /// Gives input back (the UI event system too). Does nothing while the manager is enabled.
  void ControlActivate();

  /// A UI element lies under fingerCurPos.
  bool IsPointerOverUIObject() const;

 private:
  UISystem* ui_ = nullptr;
};

}  // namespace td
