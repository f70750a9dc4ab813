// TextLayout: places a label's rich-text runs as glyph and icon quads inside its rectangle:
// line breaks, word wrap at spaces, per-run sizes and colours, nine-way alignment.
// Output goes into a caller-owned buffer, so laying out a label allocates nothing once warm.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string_view>
#include <vector>

#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"
#include "platform/ui/UIDrawList.h"

namespace td {

class Font;

enum class TextAlignment : uint8_t { topLeft, top, topRight, left, center, right, bottomLeft, bottom, bottomRight };

struct TextItem {
  UIFill fill = UIFill::glyph;  ///< glyph or icon
  UIRect rect;                  ///< in the label's own space
  glm::vec2 uvMin{0.0f};
  glm::vec2 uvMax{0.0f};
  glm::vec4 color{1.0f};
  int icon = -1;  ///< icon items: the atlas index (-1: an unknown sprite, drawn as nothing)
  int line = 0;
};

struct TextLayoutInput {
  std::string_view text;
  const std::vector<RichRun>* runs = nullptr;
  Font* font = nullptr;  ///< nullptr: metrics are estimated and no glyph quads are made
  float fontSize = 48.0f;
  float sizeScale = 1.0f;  ///< every run's size is multiplied by it (a label shrunk to fit)
  glm::vec4 color{1.0f};
  TextAlignment alignment = TextAlignment::center;
  bool wrap = true;
  UIRect rect;
  /// Icon index for sprite entry N, or -1.
  int (*iconOf)(const void* context, int entry) = nullptr;
  const void* iconContext = nullptr;
};

struct TextLayoutResult {
  int lines = 0;
  glm::vec2 size{0.0f};  ///< width of the widest line, total height
  UIRect box;            ///< the lines as placed by the alignment (widest line by total height)
};

class TextLayout {
 public:
  /// Lays out INPUT into OUT (cleared first).
  static TextLayoutResult Run(const TextLayoutInput& input, std::vector<TextItem>& out);
  /// The next code point of UTF-8 TEXT at byte INDEX (advanced); U+FFFD for a broken sequence.
  static uint32_t NextCodepoint(std::string_view text, size_t& index);
};

}  // namespace td
