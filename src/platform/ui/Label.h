// Label: a rich-text graphic. The text is parsed into runs when it is set (see RichText);
// a label with a term key takes its text from the localization table each time it is enabled.
// Text that does not fit its rectangle wraps at spaces and, if it still does not fit, shrinks
// (every run alike) down to minFontScale of its designed size; the size found is kept until the
// text, the size or the rectangle changes, so a steady label lays out once a frame as before.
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

  /// Labels shrink to fit down to this share of their designed size, never further.
  static constexpr float kMinFontScale = 0.6f;

  float fontSize = kDefaultFontSize;  ///< canvas units
  /// The smallest share of fontSize the text may shrink to so that it fits (1: never shrinks).
  float minFontScale = kMinFontScale;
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

  /// Lays the text out (as drawing would, shrunk to fit) and returns the lines and size; glyphs
  /// land in items(), in the label's own space.
  TextLayoutResult Measure(UISystem& system);
  /// The share of fontSize the last Measure drew at (below 1 when the text was shrunk to fit).
  float fittedScale() const { return fitScale_; }
  /// The box the last Measure laid the text out in (lines' widths and heights as aligned), in
  /// the label's own space: what must stay inside the rectangle.
  const UIRect& textBox() const { return textBox_; }
  const std::vector<TextItem>& items() const { return items_; }

  /// "topLeft", "top", "topRight", "left", "center", "right", "bottomLeft", "bottom", "bottomRight".
  static bool ParseAlignment(std::string_view name, TextAlignment& out);

 private:
  void ApplyTerm();
  void Assign(std::string_view text);

  TextLayoutResult LayOut(UISystem& system, float scale);

  std::string text_;
  std::string term_;
  // What the fitted scale was found for; a change of any of them looks for it again.
  uint32_t textVersion_ = 0;
  uint32_t fitVersion_ = ~0u;
  float fitFontSize_ = -1.0f;
  glm::vec2 fitRect_{-1.0f};
  bool fitWrap_ = true;
  float fitMin_ = -1.0f;
  const void* fitFont_ = nullptr;
  float fitScale_ = 1.0f;
  UIRect textBox_;
  std::vector<RichRun> runs_;
  std::vector<TextItem> items_;
};

}  // namespace td
