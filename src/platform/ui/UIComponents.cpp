/*
 * Builds UI components from JSON fields when a scene template is instantiated. Each Make function
 * adds its component to the node, reads the fields through the small typed readers, and returns
 * false with a message at the first problem. The component is added before its fields are read, so
 * after a failure it stays on the node with whatever was applied up to then. Icon and action names
 * are checked against the scene's UISystem, so that system and its actions have to be set up
 * before a layout using them is instantiated.
 */
#include "platform/ui/UIComponents.h"

#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Label.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RichText.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UISystem.h"

namespace td {
namespace {

using json = nlohmann::json;

// Field readers: each returns false with ERROR set when the field is present but wrong.
bool ReadVec2(const json& fields, const char* key, glm::vec2& out, std::string& error) {
  // An absent key succeeds and leaves OUT alone, so whatever the caller put there beforehand is
  // the default. A key that is present with null is not absent: it fails the type check. The other
  // readers work the same way.
  if (!fields.contains(key)) return true;
  const json& value = fields[key];
  if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
    error = std::string("\"") + key + "\" must be [x, y]";
    return false;
  }
  out = {value[0].get<float>(), value[1].get<float>()};
  return true;
}

bool ReadFloat(const json& fields, const char* key, float& out, std::string& error) {
  if (!fields.contains(key)) return true;
  if (!fields[key].is_number()) {
    error = std::string("\"") + key + "\" must be a number";
    return false;
  }
  out = fields[key].get<float>();
  return true;
}

bool ReadBool(const json& fields, const char* key, bool& out, std::string& error) {
  if (!fields.contains(key)) return true;
  if (!fields[key].is_boolean()) {
    error = std::string("\"") + key + "\" must be true or false";
    return false;
  }
  out = fields[key].get<bool>();
  return true;
}

bool ReadString(const json& fields, const char* key, std::string& out, std::string& error) {
  if (!fields.contains(key)) return true;
  if (!fields[key].is_string()) {
    error = std::string("\"") + key + "\" must be a string";
    return false;
  }
  out = fields[key].get<std::string>();
  return true;
}

bool ReadColor(const json& fields, const char* key, glm::vec4& out, std::string& error) {
  if (!fields.contains(key)) return true;
  // The parsing is shared with ReadColorField, which gives nullopt for a wrong shape as well as
  // for a string that is no colour; both end in the same message.
  const std::optional<glm::vec4> color = ReadColorField(fields[key]);
  if (!color) {
    error = std::string("\"") + key + "\" must be \"#rrggbb\", a colour name or [r, g, b, a]";
    return false;
  }
  out = *color;
  return true;
}

// A missing "enabled" still calls SetEnabled(true), so leaving the field out and writing true come
// to the same thing.
bool ReadEnabled(const json& fields, Component& component, std::string& error) {
  bool enabled = true;
  if (!ReadBool(fields, "enabled", enabled, error)) return false;
  component.SetEnabled(enabled);
  return true;
}

// The chain stops at the first wrong field: ERROR then describes that one, and the fields after it
// are not applied.
bool ReadGraphic(const json& fields, Graphic& graphic, std::string& error) {
  return ReadColor(fields, "color", graphic.color, error) &&
         ReadBool(fields, "raycastTarget", graphic.raycastTarget, error) && ReadEnabled(fields, graphic, error);
}

bool MakeRectTransform(Node& node, const json& fields, std::string& error) {
  // Another widget on the same node may have added the rect transform already, since canvases and
  // graphics create one when it is missing. Reusing it keeps a node to one, whatever order its
  // components are listed in.
  RectTransform* rt = node.GetComponent<RectTransform>();
  if (rt == nullptr) rt = &node.AddComponent<RectTransform>();
  bool stretch = false;
  if (!ReadBool(fields, "stretch", stretch, error)) return false;
  // Stretch comes before the single fields, so a layout can stretch a rectangle and still
  // override, say, only its sizeDelta.
  if (stretch) rt->Stretch();
  return ReadVec2(fields, "anchorMin", rt->anchorMin, error) && ReadVec2(fields, "anchorMax", rt->anchorMax, error) &&
         ReadVec2(fields, "pivot", rt->pivot, error) &&
         ReadVec2(fields, "anchoredPosition", rt->anchoredPosition, error) &&
         ReadVec2(fields, "sizeDelta", rt->sizeDelta, error);
}

bool MakeCanvas(Node& node, const json& fields, std::string& error) {
  if (node.GetComponent<RectTransform>() == nullptr) node.AddComponent<RectTransform>();
  Canvas& canvas = node.AddComponent<Canvas>();
  float order = 0.0f;
  if (!ReadFloat(fields, "sortingOrder", order, error)) return false;
  // The order is read as a JSON number and cut toward zero, so 2.7 becomes 2 and -2.7 becomes -2.
  canvas.sortingOrder = static_cast<int>(order);
  return true;
}

bool MakeCanvasScaler(Node& node, const json& fields, std::string& error) {
  CanvasScaler& scaler = node.AddComponent<CanvasScaler>();
  // The match value goes through a local because the scaler takes it by a setter; without the
  // field the setter receives 0.
  float match = 0.0f;
  if (!ReadVec2(fields, "referenceResolution", scaler.referenceResolution, error) ||
      !ReadFloat(fields, "match", match, error)) {
    return false;
  }
  scaler.SetMatchWidthOrHeight(match);
  return true;
}

// Values go straight into the group's public fields, so a missing field keeps the default the
// component was constructed with.
bool MakeCanvasGroup(Node& node, const json& fields, std::string& error) {
  CanvasGroup& group = node.AddComponent<CanvasGroup>();
  return ReadFloat(fields, "alpha", group.alpha, error) &&
         ReadBool(fields, "blocksRaycasts", group.blocksRaycasts, error) &&
         ReadBool(fields, "interactable", group.interactable, error);
}

// Graphics get their rect transform before anything wakes, so animators binding the node see it.
void EnsureRectTransform(Node& node) {
  if (node.GetComponent<RectTransform>() == nullptr) node.AddComponent<RectTransform>();
}

bool MakeImage(Node& node, const json& fields, std::string& error) {
  EnsureRectTransform(node);
  UIImage& image = node.AddComponent<UIImage>();
  std::string sprite;
  if (!ReadString(fields, "sprite", sprite, error)) return false;
  image.SetSprite(sprite);
  if (!sprite.empty()) {
    // The name is checked while the layout is being built, so a wrong one is reported as a layout
    // error. In a scene without a UISystem the check is skipped, and the name is looked up when
    // the image is first drawn.
    if (UISystem* system = node.scene().GetSystem<UISystem>(); system != nullptr && system->icons().Find(sprite) < 0) {
      error = "unknown icon '" + sprite + "'";
      // An empty name counts as resolved in UIImage, so Populate neither searches for the bad name
      // nor warns about it again.
      image.SetSprite("");  // reported here once; it shows as a plain rectangle
      return false;
    }
  }
  return ReadGraphic(fields, image, error) && ReadFloat(fields, "cornerRadius", image.cornerRadius, error) &&
         ReadBool(fields, "preserveAspect", image.preserveAspect, error);
}

bool MakeLabel(Node& node, const json& fields, std::string& error) {
  EnsureRectTransform(node);
  Label& label = node.AddComponent<Label>();
  std::string text;
  std::string term;
  std::string alignment;
  // Fields with a plain public member are read directly into the label. Text, term and alignment
  // go through locals, because they are applied by calls that must wait until all the reads have
  // succeeded.
  if (!ReadGraphic(fields, label, error) || !ReadString(fields, "text", text, error) ||
      !ReadString(fields, "term", term, error) || !ReadFloat(fields, "fontSize", label.fontSize, error) ||
      !ReadBool(fields, "wrap", label.wrap, error) || !ReadString(fields, "spriteAsset", label.spriteAsset, error) ||
      !ReadString(fields, "alignment", alignment, error) || !ReadColor(fields, "shadow", label.shadowColor, error) ||
      !ReadVec2(fields, "shadowOffset", label.shadowOffset, error)) {
    return false;
  }
  // The text is set even when the field is absent, which gives an empty string. A term is applied
  // after it, and only when one is named.
  label.SetText(text);
  if (!term.empty()) label.SetTerm(term);
  // The alignment is converted last, so an unknown name is reported with the text and the other
  // fields already in place.
  if (!alignment.empty() && !Label::ParseAlignment(alignment, label.alignment)) {
    error = "unknown alignment '" + alignment + "'";
    return false;
  }
  return true;
}

bool MakeButton(Node& node, const json& fields, std::string& error) {
  Button& button = node.AddComponent<Button>();
  bool interactable = true;
  std::string action;
  if (!ReadBool(fields, "interactable", interactable, error) || !ReadString(fields, "action", action, error) ||
      !ReadEnabled(fields, button, error)) {
    return false;
  }
  // Applied only after all the fields were read, so a button with a wrong field keeps its
  // constructed interactable state.
  button.SetInteractable(interactable);
  if (!action.empty()) {
    UISystem* system = node.scene().GetSystem<UISystem>();
    // The action must already be registered when the button is made. A scene without a UISystem
    // has no actions to look in, so there any named action is an error; a button without an action
    // passes in either case.
    if (system == nullptr || !system->actions().Has(action)) {
      error = "unknown action '" + action + "'";
      return false;
    }
    button.action = action;
  }
  return true;
}

bool MakeSlider(Node& node, const json& fields, std::string& error) {
  Slider& slider = node.AddComponent<Slider>();
  // Defaults for missing fields: a range of 0 to 1 with the value at 0.
  float min = 0.0f;
  float max = 1.0f;
  float value = 0.0f;
  std::string action;
  if (!ReadFloat(fields, "min", min, error) || !ReadFloat(fields, "max", max, error) ||
      !ReadFloat(fields, "value", value, error) || !ReadBool(fields, "wholeNumbers", slider.wholeNumbers, error) ||
      !ReadBool(fields, "interactable", slider.interactable, error) ||
      !ReadString(fields, "fill", slider.fillPath, error) || !ReadString(fields, "handle", slider.handlePath, error) ||
      !ReadString(fields, "valueChanged", action, error) || !ReadEnabled(fields, slider, error)) {
    return false;
  }
  // By now wholeNumbers has been read into the slider, and the range is set before the value, so
  // the value arrives with both of its constraints in place. Swapping these two calls would set
  // the value against the old range.
  slider.SetRange(min, max);
  slider.SetValueWithoutNotify(value);
  if (!action.empty()) {
    UISystem* system = node.scene().GetSystem<UISystem>();
    // Slider actions are looked up with HasValue, whereas a button's go through Has, so the name
    // has to be registered as a value action.
    if (system == nullptr || !system->actions().HasValue(action)) {
      error = "unknown value action '" + action + "'";
      return false;
    }
    slider.valueChangedAction = action;
  }
  return true;
}

bool MakeScrollView(Node& node, const json& fields, std::string& error) {
  ScrollView& scroll = node.AddComponent<ScrollView>();
  // The normalized position used when the layout gives none is 1. It is passed to the scroll view
  // only after contentPath has been read.
  float position = 1.0f;
  if (!ReadString(fields, "content", scroll.contentPath, error) || !ReadFloat(fields, "position", position, error) ||
      !ReadEnabled(fields, scroll, error)) {
    return false;
  }
  scroll.SetVerticalNormalizedPosition(position);
  return true;
}

bool MakeMask(Node& node, const json& fields, std::string& error) {
  Mask& mask = node.AddComponent<Mask>();
  return ReadBool(fields, "showMaskGraphic", mask.showMaskGraphic, error) && ReadEnabled(fields, mask, error);
}

bool MakeRectMask(Node& node, const json& fields, std::string& error) {
  // The component is created inside the call's argument, so it is on the node even if "enabled"
  // turns out to be wrong.
  return ReadEnabled(fields, node.AddComponent<RectMask>(), error);
}

}  // namespace

std::optional<glm::vec4> ReadColorField(const json& value) {
  if (value.is_string()) return RichText::ParseColor(value.get<std::string>());
  if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
    // Starting from ones makes a three-number colour opaque: [1, 0.5, 0] becomes (1, 0.5, 0, 1),
    // while a fourth number replaces the alpha.
    glm::vec4 color{1.0f};
    for (size_t i = 0; i < value.size(); ++i) {
      if (!value[i].is_number()) return std::nullopt;
      color[static_cast<int>(i)] = value[i].get<float>();
    }
    return color;
  }
  return std::nullopt;
}

// These strings are the lookup keys for the Make functions, so renaming one breaks the layouts
// that use it.
void RegisterUIComponents(ComponentRegistry& registry) {
  registry.Register("RectTransform", MakeRectTransform);
  registry.Register("Canvas", MakeCanvas);
  registry.Register("CanvasScaler", MakeCanvasScaler);
  registry.Register("CanvasGroup", MakeCanvasGroup);
  registry.Register("Image", MakeImage);
  registry.Register("Label", MakeLabel);
  registry.Register("Button", MakeButton);
  registry.Register("Slider", MakeSlider);
  registry.Register("ScrollView", MakeScrollView);
  registry.Register("Mask", MakeMask);
  registry.Register("RectMask", MakeRectMask);
}

}  // namespace td
