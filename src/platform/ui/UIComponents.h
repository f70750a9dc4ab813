// UIComponents: the UI widgets as layout files name them ("RectTransform", "Canvas",
// "CanvasScaler", "CanvasGroup", "Image", "Label", "Button", "Slider", "ScrollView", "Mask",
// "RectMask"), registered with a scene's component registry with their fields.
#pragma once

#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace td {

class ComponentRegistry;

/// Registers every UI widget type.
void RegisterUIComponents(ComponentRegistry& registry);

/// A colour field: "#rrggbb[aa]", a colour name, or [r, g, b(, a)] in 0..1.
std::optional<glm::vec4> ReadColorField(const nlohmann::json& value);

}  // namespace td
