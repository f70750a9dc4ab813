#include "platform/ui/Label.h"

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
  term_.clear();
  Assign(text);
}

void Label::Assign(std::string_view text) {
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

void Label::ApplyTerm() {
  if (term_.empty()) return;
  if (Localization* table = Localization::Current()) {
    Assign(table->Get(term_));
  } else {
    Assign(term_);
  }
}

TextLayoutResult Label::Measure(UISystem& system) {
  IconLookup lookup{&system.spriteAssets(), spriteAsset};
  TextLayoutInput input;
  input.text = text_;
  input.runs = &runs_;
  input.font = system.font();
  input.fontSize = fontSize;
  input.color = color * stateTint;
  input.alignment = alignment;
  input.wrap = wrap;
  input.rect = rectTransform() != nullptr ? rectTransform()->rect() : UIRect{};
  input.iconOf = IconOf;
  input.iconContext = &lookup;
  return TextLayout::Run(input, items_);
}

void Label::Populate(UIDrawList& list, const UIDrawContext& context) {
  if (text_.empty()) return;
  Measure(context.system);
  const glm::mat4& toScreen = node().localToWorld();
  const float scale = PixelScale();
  const IconAtlas& icons = context.system.icons();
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
