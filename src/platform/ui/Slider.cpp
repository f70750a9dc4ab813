/*
 * Routes every change of value through Set, which limits it, moves the visuals and then notifies.
 * Presses and drags become a fraction of the slider's own width and take the same path. The
 * visuals are only anchor changes, so the fill and handle rectangles follow at the next layout.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

namespace td {

void Slider::OnDestroy() {
  if (UISystem* system = scene().GetSystem<UISystem>()) system->eventSystem().Forget(*this);
}

void Slider::Awake() {
  auto find = [this](const std::string& path) -> RectTransform* {
    Node* target = path.empty() ? nullptr : node().Find(path);
    return target != nullptr ? target->GetComponent<RectTransform>() : nullptr;
  };
  // A rectangle assigned beforehand wins over its path.
  if (fillRect == nullptr) fillRect = find(fillPath);
  if (handleRect == nullptr) handleRect = find(handlePath);
  UpdateVisuals();
}

void Slider::SetRange(float min, float max) {
  min_ = min;
  max_ = std::max(min, max);
  // A value moved by the new range is not announced.
  Set(value_, false);
}

void Slider::SetValue(float value) { Set(value, true); }
void Slider::SetValueWithoutNotify(float value) { Set(value, false); }

// The test avoids dividing by zero when the range is empty.
float Slider::normalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }

void Slider::SetNormalizedValue(float normalized) {
  SetValue(min_ + std::clamp(normalized, 0.0f, 1.0f) * (max_ - min_));
}

void Slider::Set(float value, bool notify) {
  if (!std::isfinite(value)) value = min_;
  value = std::clamp(value, min_, max_);
  if (wholeNumbers) value = std::round(value);
  const bool changed = value != value_;
  // Stored before the callbacks run, so a handler that reads value() sees the new one. The visuals
  // are refreshed even for an equal value, as the range may have changed.
  value_ = value;
  UpdateVisuals();
  if (!changed || !notify) return;
  if (!valueChangedAction.empty()) {
    if (UISystem* system = scene().GetSystem<UISystem>()) system->actions().CallValue(valueChangedAction, value_);
  }
  if (onValueChanged) onValueChanged(value_);
}

void Slider::UpdateVisuals() {
  const float t = normalizedValue();
  if (fillRect != nullptr) fillRect->anchorMax.x = t;
  if (handleRect != nullptr) {
    handleRect->anchorMin.x = t;
    handleRect->anchorMax.x = t;
  }
}

void Slider::SetFromScreen(glm::vec2 position) {
  const RectTransform* rt = node().GetComponent<RectTransform>();
  if (rt == nullptr || rt->rect().width <= 0.0f) return;
  const glm::vec3 local = node().InverseTransformPoint({position.x, position.y, 0.0f});
  // With a width of 200 and a centred pivot, rect x is -100, so a local x of 50 gives 0.75. Points
  // beyond the ends are clamped.
  SetNormalizedValue((local.x - rt->rect().x) / rt->rect().width);
}

void Slider::OnPointerDown(const PointerEventData& event) {
  // Checked here because acceptsPress is true even when the slider is not interactable.
  if (interactable && isActiveAndEnabled()) SetFromScreen(event.position);
}

void Slider::OnDrag(const PointerEventData& event) {
  if (interactable && isActiveAndEnabled()) SetFromScreen(event.position);
}

}  // namespace td
