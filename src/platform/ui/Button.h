// Button: calls its action when clicked (pressed and lifted over it) while interactable.
// Its graphic on the same node is tinted for the pressed and disabled looks.
#pragma once

#include <functional>
#include <string>

#include "platform/scene/Component.h"
#include "platform/ui/PointerHandler.h"

namespace td {

class Graphic;

class Button : public Component, public PointerHandler {
 public:
  static constexpr float kPressedShade = 0.78f;
  static constexpr float kDisabledAlpha = 0.5f;

  std::string action;             ///< a registered action name, or "" for none
  std::function<void()> onClick;  ///< set by game code; runs after the named action

  bool interactable() const { return interactable_; }
  void SetInteractable(bool interactable);
  bool isPressed() const { return pressed_; }
  /// How many clicks went through (tests and the bot read it).
  int clickCount() const { return clickCount_; }

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// Interactable here and under every canvas group above.
  bool IsInteractable() const;
  bool acceptsPress() const override { return true; }
  void OnPointerDown(const PointerEventData& event) override;
  void OnPointerUp(const PointerEventData& event) override;
  void OnPointerClick(const PointerEventData& event) override;
  /// Runs the click as a tap on it would (the bot and tests).
  void Click();

 private:
  void UpdateTint();

  Graphic* target_ = nullptr;
  bool interactable_ = true;
  bool pressed_ = false;
  int clickCount_ = 0;
};

}  // namespace td
