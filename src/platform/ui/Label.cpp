/*
 * Keeps a label's text parsed into runs, finds the scale at which it fits the rectangle and sends
 * the resulting quads to the draw list. Both direct text and localized terms go through Assign,
 * which parses and marks a change. Populate calls Measure first, and Measure refills items_
 * through LayOut, so the quads drawn come from the layout just made. The search for a scale is
 * repeated only when one of the remembered inputs differs.
 */
#include "platform/ui/Label.h"

#include <algorithm>
#include <array>

#include "platform/scene/Node.h"
#include "platform/system/Localization.h"
#include "platform/ui/IconAtlas.h"
#include "platform/ui/SpriteAssetTable.h"
#include "platform/ui/UISystem.h"

namespace td {
namespace {

constexpr size_t kReservedText = 64;
constexpr size_t kReservedRuns = 8;
constexpr size_t kReservedItems = 64;

struct IconLookup {
  const SpriteAssetTable* table;
  std::string_view set;
};

// The context is the IconLookup on LayOut's stack, so it may be used only while TextLayout::Run is
// running.
int IconOf(const void* context, int entry) {
  const auto* lookup = static_cast<const IconLookup*>(context);
  return lookup->table->IconOf(lookup->set, entry);
}

}  // namespace

Label::Label() {
  raycastTarget = false;  // text rarely catches touches; the button under it does
  text_.reserve(kReservedText);
  runs_.reserve(kReservedRuns);
  items_.reserve(kReservedItems);
}

void Label::SetText(std::string_view text) {
  // Without this the next OnEnable would replace the text with the term's.
  term_.clear();
  Assign(text);
}

void Label::Assign(std::string_view text) {
  // Setting the same text again keeps the version, and with it the scale already found.
  if (text != text_) ++textVersion_;
  text_.assign(text);
  RichText::Parse(text_, runs_);
}

std::string Label::plainText() const {
  std::string plain;
  RichText::PlainText(text_, runs_, plain);
  return plain;
}

void Label::SetTerm(std::string_view term) {
  term_.assign(term);
  ApplyTerm();
}

void Label::OnEnable() { ApplyTerm(); }

// Goes through Assign because SetText would drop the term. With no localization table the key
// itself is shown.
void Label::ApplyTerm() {
  if (term_.empty()) return;
  if (Localization* table = Localization::Current()) {
    Assign(table->Get(term_));
  } else {
    Assign(term_);
  }
}

TextLayoutResult Label::LayOut(UISystem& system, float scale) {
  IconLookup lookup{&system.spriteAssets(), spriteAsset};
  TextLayoutInput input;
  input.text = text_;
  input.runs = &runs_;
  input.font = system.font();
  input.fontSize = fontSize;
  input.sizeScale = scale;
  input.color = color * stateTint;
  input.alignment = alignment;
  input.wrap = wrap;
  input.rect = rectTransform() != nullptr ? rectTransform()->rect() : UIRect{};
  input.iconOf = IconOf;
  input.iconContext = &lookup;
  TextLayoutResult result = TextLayout::Run(input, items_);
  textBox_ = result.box;
  return result;
}

TextLayoutResult Label::Measure(UISystem& system) {
  const UIRect rect = rectTransform() != nullptr ? rectTransform()->rect() : UIRect{};
  const glm::vec2 size(rect.width, rect.height);
  const void* font = system.font();
  // fitVersion_ starts at the largest value while textVersion_ starts at 0, so the first Measure
  // does search.
  const bool known = fitVersion_ == textVersion_ && fitFontSize_ == fontSize && fitRect_ == size && fitWrap_ == wrap &&
                     fitMin_ == minFontScale && fitFont_ == font;
  // A known scale spares the search but not the layout: a colour or alignment changed since then
  // still has to reach items_.
  if (known) return LayOut(system, fitScale_);
  fitVersion_ = textVersion_;
  fitFontSize_ = fontSize;
  fitRect_ = size;
  fitWrap_ = wrap;
  fitMin_ = minFontScale;
  fitFont_ = font;
  // Half a canvas unit of slack: a text that fits exactly must not shrink by rounding.
  constexpr float kSlack = 0.5f;
  auto fits = [&](const TextLayoutResult& r) { return r.size.x <= size.x + kSlack && r.size.y <= size.y + kSlack; };
  fitScale_ = 1.0f;
  TextLayoutResult result = LayOut(system, 1.0f);
  const float least = std::clamp(minFontScale, 0.0f, 1.0f);
  if (fits(result) || least >= 1.0f || text_.empty()) return result;
  // The largest scale that fits, by halving the interval (sizes a twentieth of a percent apart
  // look the same); the least is kept when nothing fits.
  float low = least, high = 1.0f;
  if (!fits(LayOut(system, least))) {
    fitScale_ = least;
    return LayOut(system, least);
  }
  constexpr int kSteps = 8;
  // low is a scale known to fit and high one known not to. Eight halvings of 0.6 to 1 leave a gap
  // of 0.4 / 256, about 0.0016.
  for (int i = 0; i < kSteps; ++i) {
    const float middle = 0.5f * (low + high);
    if (fits(LayOut(system, middle))) {
      low = middle;
    } else {
      high = middle;
    }
  }
  fitScale_ = low;
  // The last trial may have been a scale that did not fit, and items_ and textBox_ still hold it,
  // so the chosen scale is laid out once more.
  return LayOut(system, low);
}

void Label::Populate(UIDrawList& list, const UIDrawContext& context) {
  if (text_.empty()) return;
  Measure(context.system);
  const glm::mat4& toScreen = node().localToWorld();
  const float scale = PixelScale();
  const IconAtlas& icons = context.system.icons();
  // Shadows are added in a pass of their own, before the text, so that one glyph's shadow does not
  // come after its neighbour in the list. Inline icons cast none.
  if (shadowColor.a > 0.0f) {
    const glm::vec4 shade{glm::vec3(shadowColor), shadowColor.a * color.a * stateTint.a * context.alpha};
    const glm::u8vec4 rgba(glm::round(glm::clamp(shade, glm::vec4(0.0f), glm::vec4(1.0f)) * 255.0f));
    for (const TextItem& item : items_) {
      if (item.fill != UIFill::glyph) continue;
      UIRect moved = item.rect;
      moved.x += shadowOffset.x;
      moved.y += shadowOffset.y;
      list.AddQuad(toScreen, moved, item.uvMin, item.uvMax, rgba, UIFill::glyph, 0.0f, scale);
    }
  }
  for (const TextItem& item : items_) {
    // The item's colour comes from a layout that was given the state tint, so only the canvas
    // alpha is applied here.
    glm::vec4 tint = item.color;
    tint.a *= context.alpha;
    const glm::u8vec4 rgba(glm::round(glm::clamp(tint, glm::vec4(0.0f), glm::vec4(1.0f)) * 255.0f));
    if (item.fill == UIFill::icon) {
      if (item.icon < 0) continue;
      list.AddQuad(toScreen, item.rect, icons.uvMin(item.icon), icons.uvMax(item.icon), rgba, UIFill::icon, 0.0f,
                   scale);
    } else {
      list.AddQuad(toScreen, item.rect, item.uvMin, item.uvMax, rgba, UIFill::glyph, 0.0f, scale);
    }
  }
}

bool Label::ParseAlignment(std::string_view name, TextAlignment& out) {
  // The position in this list is cast to TextAlignment, so the order must match the enumerators.
  // An unknown name leaves out untouched.
  constexpr std::array<std::string_view, 9> kNames{"topLeft", "top",        "topRight", "left",       "center",
                                                   "right",   "bottomLeft", "bottom",   "bottomRight"};
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) {
      out = static_cast<TextAlignment>(i);
      return true;
    }
  }
  return false;
}

}  // namespace td
