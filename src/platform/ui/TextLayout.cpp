/*
 * Places styled runs as glyph and icon rectangles in two passes. The first walks the runs with a
 * pen, wraps at spaces and records each line's width and largest size, with items positioned
 * relative to their line's start and baseline. The second knows the total height, so it can align
 * the lines in the rectangle and shift each item by its line's origin. Without a font, text
 * produces no items but is still measured by estimated advances.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <array>

#include "platform/ui/Font.h"

namespace td {
namespace {

constexpr int kMaxLines = 128;  // a label longer than this keeps its last lines on the last one
// Without a font (a headless run with no font file) the metrics are DejaVu's, roughly.
constexpr float kEstimatedAscender = 0.76f;
constexpr float kEstimatedDescender = -0.24f;
constexpr float kEstimatedLineHeight = 1.17f;
constexpr float kEstimatedAdvance = 0.6f;
// Inline icons are a little taller than the font's ascender, sit a little below the baseline
// and get a small gap on each side, as inline sprites usually do.
constexpr float kIconHeight = 1.15f;
constexpr float kIconDrop = 0.16f;
constexpr float kIconGap = 0.05f;

// Width decides horizontal alignment, and maxSize decides the line's height and baseline.
struct Line {
  float width = 0.0f;
  float maxSize = 0.0f;
  int firstItem = 0;
};

}  // namespace

// Decodes one UTF-8 character and moves INDEX past it; INDEX must be inside TEXT. The bytes E2 82
// AC give 2, then 0x82, then 0x20AC as six bits are added at a time.
uint32_t TextLayout::NextCodepoint(std::string_view text, size_t& index) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(index);
  int extra = 0;
  uint32_t cp = 0;
  if (lead < 0x80) {
    ++index;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    ++index;
    return 0xFFFD;
  }
  for (int i = 1; i <= extra; ++i) {
    if (index + static_cast<size_t>(i) >= text.size() || (byte(index + static_cast<size_t>(i)) & 0xC0) != 0x80) {
      // Stops at the byte that broke the sequence, so that byte is decoded next as a character of
      // its own.
      index += static_cast<size_t>(i);
      return 0xFFFD;
    }
    cp = (cp << 6) | (byte(index + static_cast<size_t>(i)) & 0x3F);
  }
  index += static_cast<size_t>(extra) + 1;
  return cp;
}

TextLayoutResult TextLayout::Run(const TextLayoutInput& input, std::vector<TextItem>& out) {
  out.clear();
  TextLayoutResult result;
  if (input.runs == nullptr) return result;
  Font* font = input.font;
  const float base = static_cast<float>(Font::kBasePixels);
  const float ascender = font != nullptr ? font->ascender() : kEstimatedAscender * base;
  const float descender = font != nullptr ? font->descender() : kEstimatedDescender * base;
  const float lineHeight = font != nullptr ? font->lineHeight() : kEstimatedLineHeight * base;

  std::array<Line, kMaxLines> lines{};
  int line = 0;
  float x = 0.0f;
  int breakItem = -1;        // first item after the last space of this line
  float breakWidth = 0.0f;   // the line's width up to that space
  float breakResume = 0.0f;  // pen position just after that space

  auto newLine = [&]() {
    // The maximum matters once the line limit is reached and the last line is used again: it keeps
    // its widest extent.
    lines[static_cast<size_t>(line)].width = std::max(lines[static_cast<size_t>(line)].width, x);
    if (line + 1 < kMaxLines) ++line;
    lines[static_cast<size_t>(line)].firstItem = static_cast<int>(out.size());
    x = 0.0f;
    breakItem = -1;
  };
  auto wrapIfNeeded = [&]() {
    // Without a space on the line there is nowhere to break, so a word wider than the rectangle
    // runs over its edge.
    if (!input.wrap || x <= input.rect.width || breakItem < 0 || line + 1 >= kMaxLines) return;
    // Everything after the last space moves to a new line.
    Line& current = lines[static_cast<size_t>(line)];
    current.width = breakWidth;
    ++line;
    Line& next = lines[static_cast<size_t>(line)];
    next.firstItem = breakItem;
    // Sizes are not kept per item, so the new line starts with the old line's height.
    next.maxSize = current.maxSize;
    for (size_t i = static_cast<size_t>(breakItem); i < out.size(); ++i) {
      // With advances of 10 and a width of 50, "aa bbb" overflows at x = 60. The first line's
      // width becomes 20, and the three letters move from 30, 40 and 50 to 0, 10 and 20.
      out[i].rect.x -= breakResume;
      out[i].line = line;
    }
    x -= breakResume;
    breakItem = -1;
  };

  for (const RichRun& run : *input.runs) {
    const float size = (run.size > 0.0f ? run.size : input.fontSize) * run.sizeScale * input.sizeScale;
    const float scale = size / base;
    glm::vec4 color = input.color;
    // The label's alpha multiplies the tag's, so fading the label fades coloured text too.
    if (run.hasColor) color = glm::vec4(glm::vec3(run.color), run.color.a * input.color.a);
    Line& current = lines[static_cast<size_t>(line)];
    // Done before the kind is examined, so a line break gives its size to the line it ends, even
    // an empty one.
    current.maxSize = std::max(current.maxSize, size);
    switch (run.kind) {
      case RichRunKind::newline: newLine(); break;
      case RichRunKind::sprite: {
        const float side = ascender * kIconHeight * scale;
        TextItem item;
        item.fill = UIFill::icon;
        item.icon = input.iconOf != nullptr ? input.iconOf(input.iconContext, run.sprite) : -1;
        // A side of 20 puts the icon 1 unit after the pen and 3.2 below the baseline, and advances
        // the pen by 22.
        item.rect = {x + side * kIconGap, -side * kIconDrop, side, side};
        item.color = {1.0f, 1.0f, 1.0f, input.color.a};  // icons keep their own colours
        item.line = line;
        out.push_back(item);
        x += side * (1.0f + 2.0f * kIconGap);
        wrapIfNeeded();
        break;
      }
      case RichRunKind::text: {
        size_t index = run.begin;
        const size_t end = static_cast<size_t>(run.begin) + run.length;
        // Cut at the run's end so that a broken character cannot read bytes of the next run.
        const std::string_view text = input.text.substr(0, end);
        while (index < end) {
          const uint32_t cp = NextCodepoint(text, index);
          // The width is taken before the space, so a trailing space does not disturb centring or
          // right alignment.
          if (cp == ' ') {
            breakWidth = x;
            breakItem = static_cast<int>(out.size());
          }
          float advance = kEstimatedAdvance * size;
          if (font != nullptr) {
            const GlyphInfo& glyph = font->Glyph(cp);
            advance = glyph.advance * scale;
            // Glyphs with no area, such as blanks, only move the pen.
            if (glyph.size.x > 0.0f && glyph.size.y > 0.0f) {
              TextItem item;
              item.fill = UIFill::glyph;
              item.rect = {x + glyph.offset.x * scale, glyph.offset.y * scale, glyph.size.x * scale,
                           glyph.size.y * scale};
              item.uvMin = glyph.uvMin;
              item.uvMax = glyph.uvMax;
              item.color = color;
              item.line = line;
              out.push_back(item);
            }
          }
          x += advance;
          // A space never triggers a wrap itself; it may hang over the edge until the next visible
          // character or icon.
          if (cp == ' ')
            breakResume = x;
          else
            wrapIfNeeded();
        }
        break;
      }
    }
  }
  lines[static_cast<size_t>(line)].width = std::max(lines[static_cast<size_t>(line)].width, x);
  const int lineCount = line + 1;

  float totalHeight = 0.0f;
  float widest = 0.0f;
  for (int i = 0; i < lineCount; ++i) {
    Line& l = lines[static_cast<size_t>(i)];
    // A line that no run touched, such as the one after a final line break, gets the label's own
    // size.
    if (l.maxSize <= 0.0f) l.maxSize = input.fontSize * input.sizeScale;
    totalHeight += lineHeight * l.maxSize / base;
    widest = std::max(widest, l.width);
  }
  // The value is row times 3 plus column: 5 is the middle row, right column.
  const auto column = static_cast<int>(input.alignment) % 3;  // 0 left, 1 centre, 2 right
  const auto row = static_cast<int>(input.alignment) / 3;     // 0 top, 1 middle, 2 bottom
  const UIRect& rect = input.rect;
  float top = rect.y + rect.height;
  // With y up, a block 40 high in a rectangle from 0 to 100 has its top at 70.
  if (row == 1) top = rect.y + rect.height * 0.5f + totalHeight * 0.5f;
  if (row == 2) top = rect.y + totalHeight;
  // The first line's glyphs sit below its top by the ascender; extra leading goes below them.
  std::array<glm::vec2, kMaxLines> origin{};
  for (int i = 0; i < lineCount; ++i) {
    const Line& l = lines[static_cast<size_t>(i)];
    const float scale = l.maxSize / base;
    // Half of the extra leading goes above the glyphs. With an ascender of 76, a descender of -24
    // and a line height of 117, the extra is 17 and the baseline lies 84.5 below the top.
    const float baseline = top - (ascender + (lineHeight - ascender + descender) * 0.5f) * scale;
    float left = rect.x;
    if (column == 1) left = rect.x + (rect.width - l.width) * 0.5f;
    if (column == 2) left = rect.x + rect.width - l.width;
    origin[static_cast<size_t>(i)] = {left, baseline};
    top -= lineHeight * scale;
  }
  for (TextItem& item : out) {
    item.rect.x += origin[static_cast<size_t>(item.line)].x;
    item.rect.y += origin[static_cast<size_t>(item.line)].y;
  }
  result.lines = lineCount;
  result.size = {widest, totalHeight};
  {
    // Worked out again because top has moved down past the lines; the box takes the widest line,
    // so it encloses the measured extent of them all.
    float boxTop = rect.y + rect.height;
    if (row == 1) boxTop = rect.y + rect.height * 0.5f + totalHeight * 0.5f;
    if (row == 2) boxTop = rect.y + totalHeight;
    float boxLeft = rect.x;
    if (column == 1) boxLeft = rect.x + (rect.width - widest) * 0.5f;
    if (column == 2) boxLeft = rect.x + rect.width - widest;
    result.box = {boxLeft, boxTop - totalHeight, widest, totalHeight};
  }
  return result;
}

}  // namespace td
