// WorldLabel: rich text standing at a point of the 3D world, like a sign: the offices' room
// names and prices, and the world map's country names. It always faces the screen and is drawn
// with the UI, under every screen, where the camera sees its point, shrinking with distance as
// a sign in the world would. Labels float above what they name, so none is hidden behind the
// world's geometry; nearer labels draw over farther ones.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/ui/RichText.h"
#include "platform/ui/TextLayout.h"

namespace td {

class Camera;
class UIDrawList;
class UISystem;

class WorldLabel : public Component {
 public:
  WorldLabel();

  glm::vec4 color{1.0f};  ///< times the runs' own colours; alpha 0 hides the label
  float fontSize = 4.0f;  ///< world units: the height of one line
  float width = 40.0f;    ///< world units: lines wrap inside this width
  TextAlignment alignment = TextAlignment::center;
  std::string spriteAsset = "default";            ///< the inline icon set for <sprite=N>
  glm::vec4 shadowColor{0.0f, 0.0f, 0.0f, 0.6f};  ///< under the glyphs, alpha 0: none
  float shadowShare = 0.06f;                      ///< the shadow's offset, a share of fontSize
  /// The camera it is seen through; nullptr: the scene's main camera. Not owned.
  const Camera* camera = nullptr;

  void SetText(std::string_view text);
  const std::string& text() const { return text_; }
  /// The text without tags, line breaks as '\n' and icons as "[sprite N]".
  std::string plainText() const;

  /// Where the label is seen this frame.
  struct Placement {
    bool visible = false;        ///< in front of the camera, within its far plane, not transparent
    glm::vec2 screen{0.0f};      ///< pixels, origin bottom-left: the label's point
    float pixelsPerUnit = 0.0f;  ///< screen pixels per world unit at the label's distance
    float distance = 0.0f;       ///< along the camera's view
  };
  Placement Place() const;

  void OnEnable() override;
  void OnDisable() override;

  /// Fills LIST with the glyphs and icons at PLACEMENT (the UI system calls it while drawing).
  void Populate(UIDrawList& list, UISystem& system, const Placement& placement);

 private:
  const Camera* View() const;

  std::string text_;
  std::vector<RichRun> runs_;
  std::vector<TextItem> items_;
  UISystem* system_ = nullptr;
};

}  // namespace td
