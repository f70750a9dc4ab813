// Label: a rich-text graphic. The text is parsed into runs when it is set (see RichText);
// a label with a term key takes its text from the localization table each time it is enabled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/RichText.h"
#include "platform/ui/TextLayout.h"

namespace td {

class Label : public Graphic {
 public:
  static constexpr float kDefaultFontSize = 48.0f;

  Label();

  float fontSize = kDefaultFontSize;  ///< canvas units
  TextAlignment alignment = TextAlignment::center;
  bool wrap = true;
  std::string spriteAsset = "default";  ///< the inline icon set for <sprite=N>
  /// A drop shadow under the glyphs (alpha 0: none), offset in canvas units; keeps text readable
  /// over a bright world.
  glm::vec4 shadowColor{0.0f};
  glm::vec2 shadowOffset{4.0f, -4.0f};

  const std::string& text() const { return text_; }
  /// Sets and parses the text (keeps the buffers' capacity, so a short update does not allocate).
  /// Text set this way is the label's own: any term key is dropped.
  void SetText(std::string_view text);
  /// The text without tags, line breaks as '\n' and icons as "[sprite N]".
  std::string plainText() const;
  const std::vector<RichRun>& runs() const { return runs_; }

  /// A term key: the label shows its localized text from now on, and again on every enable.
  const std::string& term() const { return term_; }
  void SetTerm(std::string_view term);

  void OnEnable() override;
  void Populate(UIDrawList& list, const UIDrawContext& context) override;

  /// Lays the text out (as drawing would) and returns the lines and size; glyphs land in items().
  TextLayoutResult Measure(UISystem& system);
  const std::vector<TextItem>& items() const { return items_; }

  /// "topLeft", "top", "topRight", "left", "center", "right", "bottomLeft", "bottom", "bottomRight".
  static bool ParseAlignment(std::string_view name, TextAlignment& out);

 private:
  void ApplyTerm();
  void Assign(std::string_view text);

  std::string text_;
  std::string term_;
  std::vector<RichRun> runs_;
  std::vector<TextItem> items_;
};

}  // namespace td
