// The layout check's eyes: the texts the UI shows after a layout pass, where their ink and
// their laid-out lines land on the screen, and what a player would mind about them: two
// texts drawn over each other, a text wider or taller than its box, a text off the screen.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/scene/Node.h"
#include "platform/ui/Label.h"
#include "platform/ui/UISystem.h"

namespace td::test {

/// One visible text, in screen pixels.
struct ShownText {
  std::string where;   ///< the label's node path below its root canvas
  std::string text;    ///< as shown, tags stripped
  UIRect ink;          ///< around its glyphs and icons
  UIRect lines;        ///< around its lines as aligned (what must stay in the box)
  UIRect box;          ///< the label's own rectangle
  float scale = 1.0f;  ///< the share of its designed size it is drawn at
};

inline std::string NodePath(const Node& node) {
  std::string path = node.name();
  for (const Node* up = node.parent(); up != nullptr; up = up->parent()) path = up->name() + "/" + path;
  return path;
}

/// A rectangle of the label's own space in screen pixels (the bounds of its turned corners).
inline UIRect ToScreen(const Node& node, const UIRect& local) {
  glm::vec2 low(1e9f), high(-1e9f);
  for (const glm::vec2 corner : {local.min(), glm::vec2(local.x + local.width, local.y),
                                 glm::vec2(local.x, local.y + local.height), local.max()}) {
    const glm::vec2 p(node.TransformPoint(glm::vec3(corner, 0.0f)));
    low = glm::min(low, p);
    high = glm::max(high, p);
  }
  return {low.x, low.y, high.x - low.x, high.y - low.y};
}

/// Every text the last layout pass left visible: an enabled label with text, under canvas
/// groups that let it show, and not clipped away.
inline std::vector<ShownText> ShownTexts(UISystem& ui) {
  std::vector<ShownText> shown;
  for (const UIElement& element : ui.elements()) {
    auto* label = dynamic_cast<Label*>(element.graphic);
    if (label == nullptr || element.alpha < 0.05f || label->color.a * label->stateTint.a < 0.05f) continue;
    if (label->text().empty() || label->rectTransform() == nullptr) continue;
    label->Measure(ui);
    if (label->items().empty()) continue;
    UIRect ink = label->items().front().rect;
    for (const TextItem& item : label->items()) {
      const glm::vec2 low = glm::min(ink.min(), item.rect.min());
      const glm::vec2 high = glm::max(ink.max(), item.rect.max());
      ink = {low.x, low.y, high.x - low.x, high.y - low.y};
    }
    ShownText text;
    text.where = NodePath(label->node());
    text.text = label->plainText();
    text.ink = ToScreen(label->node(), ink);
    text.lines = ToScreen(label->node(), label->textBox());
    text.box = label->rectTransform()->screenRect();
    text.scale = label->fittedScale();
    if (element.clipped) {
      const UIRect seen = UIRect::Intersect(text.ink, element.clip);
      if (seen.width <= 0.0f || seen.height <= 0.0f) continue;  // scrolled out of its view
      if (seen.width < text.ink.width - 1.0f || seen.height < text.ink.height - 1.0f) continue;  // half scrolled in
    }
    shown.push_back(std::move(text));
  }
  return shown;
}

/// What a player would mind about TEXTS on a screen of SCREEN pixels, one line a fault.
inline std::vector<std::string> LayoutFaults(const std::vector<ShownText>& texts, glm::vec2 screen) {
  // A pixel of slack: antialiased edges and rounding are no fault.
  constexpr float kSlack = 1.0f;
  std::vector<std::string> faults;
  auto describe = [](const ShownText& t) { return "'" + t.text + "' (" + t.where + ")"; };
  for (const ShownText& t : texts) {
    if (t.lines.x < t.box.x - kSlack || t.lines.y < t.box.y - kSlack ||
        t.lines.x + t.lines.width > t.box.x + t.box.width + kSlack ||
        t.lines.y + t.lines.height > t.box.y + t.box.height + kSlack) {
      faults.push_back(describe(t) + " leaves its box: lines " + std::to_string(t.lines.width) + " x " +
                       std::to_string(t.lines.height) + " in " + std::to_string(t.box.width) + " x " +
                       std::to_string(t.box.height));
    }
    if (t.ink.x < -kSlack || t.ink.y < -kSlack || t.ink.x + t.ink.width > screen.x + kSlack ||
        t.ink.y + t.ink.height > screen.y + kSlack) {
      faults.push_back(describe(t) + " runs off the screen");
    }
    if (t.scale < Label::kMinFontScale - 1e-3f) faults.push_back(describe(t) + " shrunk below its least size");
  }
  for (size_t a = 0; a < texts.size(); ++a) {
    for (size_t b = a + 1; b < texts.size(); ++b) {
      const UIRect both = UIRect::Intersect(texts[a].ink, texts[b].ink);
      if (both.width > kSlack && both.height > kSlack) {
        faults.push_back(describe(texts[a]) + " and " + describe(texts[b]) + " overlap");
      }
    }
  }
  return faults;
}

}  // namespace td::test
