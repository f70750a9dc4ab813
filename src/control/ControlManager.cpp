#include "control/ControlManager.h"

#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UISystem.h"
#include "ui/UIManager.h"

namespace td {

ControlManager* ControlManager::Instance = nullptr;
glm::vec2 ControlManager::fingerCurPos{0.0f};

void ControlManager::Awake() {
  Instance = this;
  ui_ = scene().GetSystem<UISystem>();
}

void ControlManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void ControlManager::StopInput() {
  CancelInvoke();
  SetEnabled(false);
  if (ui_ != nullptr) ui_->eventSystem().SetEnabled(false);
  if (isPressed) {
    isPressed = false;
    UIManager::HideUI(UIManager::id::Control, false);
  }
}

void ControlManager::PauseInput(float pauseTime) {
  lastPause = pauseTime;
  StopInput();
  Invoke("ControlActivate", &ControlManager::ControlActivate, pauseTime);
}

void ControlManager::ControlActivate() {
  if (enabled()) return;
  if (ui_ != nullptr) ui_->eventSystem().SetEnabled(true);
  SetEnabled(true);
}

bool ControlManager::IsPointerOverUIObject() const {
  return ui_ != nullptr && ui_->IsPointerOverUIObject(fingerCurPos);
}

}  // namespace td
