/*
 * Turns pointer calls into a pressed state, a tint and a click. Whatever changes pressed_ or
 * interactable_ calls UpdateTint afterwards, which derives the graphic's look from the two.
 */
#include "platform/ui/Button.h"

#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UISystem.h"

namespace td {

void Button::OnDestroy() {
  // The event system holds plain pointers to the handlers of the current press, so it must drop
  // this one before the button is gone.
  if (UISystem* system = scene().GetSystem<UISystem>()) system->eventSystem().Forget(*this);
}

void Button::Awake() {
  target_ = node().GetComponent<Graphic>();
  UpdateTint();
}

void Button::OnDisable() {
  pressed_ = false;
  UpdateTint();
}

void Button::SetInteractable(bool interactable) {
  interactable_ = interactable;
  if (!interactable) pressed_ = false;
  UpdateTint();
}

bool Button::IsInteractable() const {
  if (!interactable_) return false;
  // The walk starts at the button's own node, so a group placed there counts too.
  for (const Node* at = &node(); at != nullptr; at = at->parent()) {
    if (const CanvasGroup* group = at->GetComponent<CanvasGroup>(); group != nullptr && !group->interactable)
      return false;
  }
  return true;
}

void Button::OnPointerDown(const PointerEventData&) {
  if (!IsInteractable() || !isActiveAndEnabled()) return;
  pressed_ = true;
  UpdateTint();
}

void Button::OnPointerUp(const PointerEventData&) {
  pressed_ = false;
  UpdateTint();
}

void Button::OnPointerClick(const PointerEventData&) { Click(); }

void Button::Click() {
  // Asked again because the button may have been switched off since the press, and Click can also
  // be called without one.
  if (!IsInteractable() || !isActiveAndEnabled()) return;
  ++clickCount_;
  if (!action.empty()) {
    if (UISystem* system = scene().GetSystem<UISystem>()) system->actions().Call(action);
  }
  if (onClick) onClick();
}

void Button::UpdateTint() {
  if (target_ == nullptr) return;
  // Disabled comes before pressed.
  if (!interactable_) {
    target_->stateTint = {1.0f, 1.0f, 1.0f, kDisabledAlpha};
  } else if (pressed_) {
    target_->stateTint = {kPressedShade, kPressedShade, kPressedShade, 1.0f};
  } else {
    target_->stateTint = glm::vec4(1.0f);
  }
}

}  // namespace td
