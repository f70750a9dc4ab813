// Slider: a value between a minimum and a maximum, shown by a fill rectangle (its right edge
// at the value) and an optional handle; dragging sets it when interactable. Setting the value
// calls the value-changed action; SetValueWithoutNotify does not.
#pragma once

#include <functional>
#include <string>

#include "platform/scene/Component.h"
#include "platform/ui/PointerHandler.h"

namespace td {

class RectTransform;

class Slider : public Component, public PointerHandler {
 public:
  std::string valueChangedAction;             ///< a registered value action, or ""
  std::function<void(float)> onValueChanged;  ///< set by game code
  bool wholeNumbers = false;
  bool interactable = true;
  RectTransform* fillRect = nullptr;    ///< anchors follow the value (anchorMax.x)
  RectTransform* handleRect = nullptr;  ///< anchored at the value
  std::string fillPath;                 ///< layouts: the fill's path below the slider, found when it wakes
  std::string handlePath;               ///< layouts: the handle's path below the slider

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  /// Sets the range (MAX below MIN is taken as MIN) and re-clamps the value.
  void SetRange(float min, float max);
  float value() const { return value_; }
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  /// The value as a fraction of the range, 0 when the range is empty.
  float normalizedValue() const;
  void SetNormalizedValue(float normalized);

  void Awake() override;
  void OnDestroy() override;

  bool acceptsPress() const override { return true; }
  bool acceptsDrag() const override { return interactable && isActiveAndEnabled(); }
  void OnPointerDown(const PointerEventData& event) override;
  void OnDrag(const PointerEventData& event) override;

 private:
  void Set(float value, bool notify);
  void UpdateVisuals();
  void SetFromScreen(glm::vec2 position);

  float min_ = 0.0f;
  float max_ = 1.0f;
  float value_ = 0.0f;
};

}  // namespace td
