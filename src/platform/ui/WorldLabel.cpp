/*
 * Turns a string of rich text at a world point into quads in the UI draw list. Setting the text
 * parses it once into runs; each placement then projects the node's position through the camera
 * into a pixel position, a scale and a distance. With a visible placement, the text is laid out in
 * world units about its own origin and a matrix carries the quads onto the screen. While enabled,
 * the label is registered with the UI system.
 */
#include "platform/ui/WorldLabel.h"

#include <cmath>
#include <glm/common.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Camera.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/ui/IconAtlas.h"
#include "platform/ui/SpriteAssetTable.h"
#include "platform/ui/UIDrawList.h"
#include "platform/ui/UISystem.h"

namespace td {
namespace {

constexpr size_t kReservedText = 64;
constexpr size_t kReservedRuns = 8;
constexpr size_t kReservedItems = 64;
constexpr float kInvisibleAlpha = 0.004f;  // less than one step of an 8-bit channel
constexpr float kLinesTall = 8.0f;         // the layout box's height in lines; the text is centred in it

struct IconLookup {
  const SpriteAssetTable* table;
  std::string_view set;
};

// TextLayout knows nothing of sprite assets, so it calls back here; the context must point to an
// IconLookup that lives as long as the layout run.
int IconOf(const void* context, int entry) {
  const auto* lookup = static_cast<const IconLookup*>(context);
  return lookup->table->IconOf(lookup->set, entry);
}

glm::u8vec4 Bytes(const glm::vec4& color) {
  return glm::u8vec4(glm::round(glm::clamp(color, glm::vec4(0.0f), glm::vec4(1.0f)) * 255.0f));
}

}  // namespace

WorldLabel::WorldLabel() {
  text_.reserve(kReservedText);
  runs_.reserve(kReservedRuns);
  items_.reserve(kReservedItems);
}

void WorldLabel::SetText(std::string_view text) {
  text_.assign(text);
  // Parses the stored copy, because the runs are later read together with text_; the two must
  // change together.
  RichText::Parse(text_, runs_);
}

std::string WorldLabel::plainText() const {
  std::string plain;
  RichText::PlainText(text_, runs_, plain);
  return plain;
}

void WorldLabel::OnEnable() {
  system_ = scene().GetSystem<UISystem>();
  if (system_ != nullptr) system_->AddWorldLabel(*this);
}

void WorldLabel::OnDisable() {
  if (system_ != nullptr) system_->RemoveWorldLabel(*this);
  system_ = nullptr;
}

const Camera* WorldLabel::View() const { return camera != nullptr ? camera : Camera::Main(scene()); }

WorldLabel::Placement WorldLabel::Place() const {
  Placement placement;
  const Camera* view = View();
  // An early return hands back the default placement, whose visible is false, and Populate then
  // adds nothing.
  if (view == nullptr || text_.empty() || color.a < kInvisibleAlpha || !view->isActiveAndEnabled()) return placement;
  const glm::vec3 point = view->WorldToScreenPoint(node().position());
  if (point.z <= view->nearClipPlane || point.z > view->farClipPlane) return placement;
  // A world unit at distance d spans height / (2 tan(fov / 2) d) pixels.
  const float halfFov = glm::radians(view->fieldOfView) * 0.5f;
  // With a 60 degree field of view and 1920 pixels of height, a unit 10 away spans about 166
  // pixels, and 20 away about 83.
  placement.pixelsPerUnit = static_cast<float>(view->pixelHeight()) / (2.0f * std::tan(halfFov) * point.z);
  placement.screen = glm::vec2(point);
  placement.distance = point.z;
  placement.visible = true;
  return placement;
}

void WorldLabel::Populate(UIDrawList& list, UISystem& system, const Placement& placement) {
  if (!placement.visible) return;
  IconLookup lookup{&system.spriteAssets(), spriteAsset};
  TextLayoutInput input;
  input.text = text_;
  input.runs = &runs_;
  input.font = system.font();
  input.fontSize = fontSize;
  input.color = color;
  input.alignment = alignment;
  input.wrap = true;
  const float tall = fontSize * kLinesTall;
  // The box is centred on the origin, the label's point: width 40 and font size 4 give a box from
  // (-20, -16) to (20, 16).
  input.rect = UIRect{-width * 0.5f, -tall * 0.5f, width, tall};
  input.iconOf = IconOf;
  input.iconContext = &lookup;
  TextLayout::Run(input, items_);
  // The label's own space is world units about its point, scaled onto the screen there.
  const glm::mat4 toScreen = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(placement.screen, 0.0f)),
                                        glm::vec3(placement.pixelsPerUnit, placement.pixelsPerUnit, 1.0f));
  const IconAtlas& icons = system.icons();
  if (shadowColor.a > 0.0f) {
    // The shadow's alpha is scaled by the label's, so both fade together: 0.6 under a
    // half-transparent label gives 0.3.
    const glm::u8vec4 shade = Bytes({glm::vec3(shadowColor), shadowColor.a * color.a});
    const float offset = fontSize * shadowShare;
    for (const TextItem& item : items_) {
      // The shadows go in before the first glyph, so none darkens a neighbouring letter; icons
      // cast none.
      if (item.fill != UIFill::glyph) continue;
      UIRect moved = item.rect;
      moved.x += offset;
      // Screen y grows upwards, so subtracting moves the shadow down.
      moved.y -= offset;
      list.AddQuad(toScreen, moved, item.uvMin, item.uvMax, shade, UIFill::glyph, 0.0f, placement.pixelsPerUnit);
    }
  }
  for (const TextItem& item : items_) {
    const glm::u8vec4 rgba = Bytes(item.color);
    if (item.fill == UIFill::icon) {
      // A negative index means there is no icon to draw and must not reach the atlas lookups.
      if (item.icon < 0) continue;
      list.AddQuad(toScreen, item.rect, icons.uvMin(item.icon), icons.uvMax(item.icon), rgba, UIFill::icon, 0.0f,
                   placement.pixelsPerUnit);
    } else {
      list.AddQuad(toScreen, item.rect, item.uvMin, item.uvMax, rgba, UIFill::glyph, 0.0f, placement.pixelsPerUnit);
    }
  }
}

}  // namespace td
