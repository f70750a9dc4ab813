/*
 * Keeps the registered canvases and world labels, and flattens the active canvas trees into one
 * back-to-front list of elements. Layout rebuilds that list; Raycast walks it from the end to find
 * the topmost hit, and BuildDrawList walks it forward to draw. BeginFrame lays out and then
 * handles the pointer, and EndFrame lays out again so drawing sees what changed in between. The
 * list holds raw graphic pointers, so a listed graphic must stay alive until the next Layout if
 * the list is used before then.
 */
#include "platform/ui/UISystem.h"

#include <algorithm>
#include <array>

#include "platform/anim/Animator.h"
#include "platform/scene/Node.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WorldLabel.h"

namespace td {
namespace {

constexpr int kMaxDepth = 64;  // deeper UI trees sort as if cut at this depth

// Sibling indices from the root down, for comparing hierarchy order.
int Path(const Node& node, std::array<int, kMaxDepth>& out) {
  std::array<const Node*, kMaxDepth> chain{};
  int depth = 0;
  for (const Node* at = &node; at != nullptr && depth < kMaxDepth; at = at->parent())
    chain[static_cast<size_t>(depth++)] = at;
  // The chain was gathered from the node upward, so it is read backwards here. A node without a
  // parent gives -1: the third child of a root's first child gets {-1, 0, 2}.
  for (int i = 0; i < depth; ++i) {
    const Node* at = chain[static_cast<size_t>(depth - 1 - i)];
    out[static_cast<size_t>(i)] = at->parent() != nullptr ? at->siblingIndex() : -1;
  }
  return depth;
}

}  // namespace

UISystem::UISystem(glm::vec2 screenSize)
    : screenSize_(screenSize), events_(*this), spriteAssets_(icons_), fontPath_(Font::kDefaultPath) {
  // For elements and seen labels the reserved capacity is also the limit: entries that do not fit
  // are left out and the buffers do not grow.
  canvases_.reserve(256);
  elements_.reserve(kElementCapacity);
  worldLabels_.reserve(kWorldLabelCapacity);
  seenLabels_.reserve(kWorldLabelCapacity);
}

UISystem::~UISystem() = default;

void UISystem::BeginFrame() {
  // The pointer is handled after this, so hit tests made while processing it use rectangles that
  // are up to date.
  Layout();
  if (pointer_ != nullptr) events_.Process(pointer_->ReadPointer());
}

void UISystem::EndFrame() { Layout(); }

void UISystem::AddCanvas(Canvas& canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), &canvas) != canvases_.end()) return;
  canvases_.push_back(&canvas);
  // Sorting waits for the next Layout, so adding many canvases costs one sort. Removing one needs
  // none, because erasing keeps the others in order.
  canvasesDirty_ = true;
}

void UISystem::RemoveCanvas(Canvas& canvas) {
  auto it = std::find(canvases_.begin(), canvases_.end(), &canvas);
  if (it != canvases_.end()) canvases_.erase(it);
}

void UISystem::AddWorldLabel(WorldLabel& label) {
  if (std::find(worldLabels_.begin(), worldLabels_.end(), &label) != worldLabels_.end()) return;
  worldLabels_.push_back(&label);
}

void UISystem::RemoveWorldLabel(WorldLabel& label) {
  auto it = std::find(worldLabels_.begin(), worldLabels_.end(), &label);
  if (it != worldLabels_.end()) worldLabels_.erase(it);
}

void UISystem::SortCanvases() {
  canvasesDirty_ = false;
  std::stable_sort(canvases_.begin(), canvases_.end(), [](const Canvas* a, const Canvas* b) {
    // Lower orders come first and so are drawn underneath. Equal orders compare by place in the
    // tree: {-1, 0, 5} goes before {-1, 2}, and a canvas goes before the canvases nested in it.
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    std::array<int, kMaxDepth> pathA{};
    std::array<int, kMaxDepth> pathB{};
    const int depthA = Path(a->node(), pathA);
    const int depthB = Path(b->node(), pathB);
    // Different roots: the root scene nodes' order is their creation order; keep registration order.
    for (int i = 0; i < std::min(depthA, depthB); ++i) {
      if (pathA[static_cast<size_t>(i)] != pathB[static_cast<size_t>(i)]) {
        return pathA[static_cast<size_t>(i)] < pathB[static_cast<size_t>(i)];
      }
    }
    return depthA < depthB;
  });
}

void UISystem::Layout() {
  if (canvasesDirty_) SortCanvases();
  elements_.clear();
  for (Canvas* canvas : canvases_) {
    // Only root canvases start a walk. A nested canvas is reached as an ordinary node by its
    // root's walk, so starting here too would list its graphics twice.
    if (!canvas->isActiveAndEnabled() || !canvas->isRootCanvas()) continue;
    Node& node = canvas->node();
    const CanvasScaler* scaler = node.GetComponent<CanvasScaler>();
    const float scale = scaler != nullptr ? scaler->ScaleFactor(screenSize_) : 1.0f;
    canvas->scaleFactor_ = scale;
    RectTransform* rt = node.GetComponent<RectTransform>();
    if (rt == nullptr) rt = &node.AddComponent<RectTransform>();
    // The root canvas covers the screen: its pivot sits at the matching screen point, so
    // world space below it is screen pixels whatever the UI root's own pose (kept at identity).
    rt->SetRootRect(screenSize_ / scale);
    // On a 1920 by 1080 screen with scale 1.5 the root rectangle is 1280 by 720 units, and a pivot
    // of (0.5, 0.5) puts the node at (960, 540).
    const glm::vec3 place{rt->pivot * screenSize_, 0.0f};
    if (node.localPosition() != place) node.SetLocalPosition(place);
    const glm::vec3 scale3{scale, scale, 1.0f};
    if (node.localScale() != scale3) node.SetLocalScale(scale3);
    Visit(node, rt->rect(), 1.0f, true, false, UIRect{}, true);
  }
}

// Walks the tree depth first, adding a node's own graphics before its children's, so children draw
// over their parent and later siblings over earlier ones. Alpha, raycast and clip are passed by
// value or const reference, so what one branch changes does not reach its siblings.
void UISystem::Visit(Node& node, const UIRect& parentRect, float alpha, bool raycast, bool clipped, const UIRect& clip,
                     bool isRoot) {
  if (!node.activeInHierarchy()) return;
  RectTransform* rt = nullptr;
  CanvasGroup* group = nullptr;
  ScrollView* scroll = nullptr;
  Animator* animator = nullptr;
  bool clipsChildren = false;
  for (int i = 0; i < node.componentCount(); ++i) {
    Component& component = node.component(i);
    if (auto* r = dynamic_cast<RectTransform*>(&component))
      rt = r;
    else if (auto* g = dynamic_cast<CanvasGroup*>(&component))
      group = g;
    else if (auto* s = dynamic_cast<ScrollView*>(&component))
      scroll = s;
    else if (dynamic_cast<Mask*>(&component) != nullptr || dynamic_cast<RectMask*>(&component) != nullptr) {
      clipsChildren = clipsChildren || component.enabled();
    }
  }
  if (group != nullptr && group->enabled()) {
    // Nested groups multiply, so 0.5 inside 0.5 shows at 0.25. Once a group stops raycasts, no
    // group below it can turn them back on.
    alpha *= group->alpha;
    raycast = raycast && group->blocksRaycasts;
  }
  // An invisible group is skipped whole: not laid out, not drawn, not hit.
  if (alpha < CanvasGroup::kInvisibleAlpha) return;
  if (rt != nullptr) {
    // The parent's rectangle is final by now because parents are visited first. The screen
    // rectangle follows from this layout, and the scroll content is positioned before the children
    // are visited. The root is left out because Layout has already set its rectangle.
    if (!isRoot) rt->ApplyLayout(parentRect);
    rt->UpdateScreenRect();
    if (scroll != nullptr && scroll->enabled()) scroll->ApplyContentPosition();
    // An animator that may skip its transforms off screen learns here whether it is on screen.
    if (animator != nullptr && animator->cullingMode == Animator::Culling::cullUpdateTransforms) {
      const UIRect& r = rt->screenRect();
      animator->visible = UIRect::Intersect(r, UIRect{0.0f, 0.0f, screenSize_.x, screenSize_.y}).width > 0.0f &&
                          UIRect::Intersect(r, UIRect{0.0f, 0.0f, screenSize_.x, screenSize_.y}).height > 0.0f;
    }
  }
  const Mask* mask = node.GetComponent<Mask>();
  for (int i = 0; i < node.componentCount(); ++i) {
    auto* graphic = dynamic_cast<Graphic*>(&node.component(i));
    if (graphic == nullptr || !graphic->enabled()) continue;
    // The hidden graphic of a mask is neither drawn nor hit, yet the mask still clips the
    // children.
    if (mask != nullptr && mask->enabled() && !mask->showMaskGraphic) continue;
    if (elements_.size() == elements_.capacity()) continue;  // beyond capacity: not drawn rather than a reallocation
    elements_.push_back(UIElement{graphic, clipped, clip, alpha, raycast});
  }
  // The node's own graphics were stored with the incoming clip; its mask narrows only what lies
  // below it. Nested masks intersect, so a child shows only where all of them overlap.
  UIRect childClip = clip;
  bool childClipped = clipped;
  if (clipsChildren && rt != nullptr) {
    childClip = clipped ? UIRect::Intersect(clip, rt->screenRect()) : rt->screenRect();
    childClipped = true;
  }
  // Children of a node without a RectTransform are laid out against a default UIRect, not against
  // the nearest ancestor's rectangle.
  const UIRect ownRect = rt != nullptr ? rt->rect() : UIRect{};
  for (int i = 0; i < node.childCount(); ++i) {
    Visit(node.child(i), ownRect, alpha, raycast, childClipped, childClip, false);
  }
}

int UISystem::Raycast(glm::vec2 screenPoint, Graphic** out, int capacity) const {
  int found = 0;
  // Going backwards puts the topmost graphic in out[0]. At most CAPACITY entries are written, and
  // the return value says how many.
  for (auto it = elements_.rbegin(); it != elements_.rend() && found < capacity; ++it) {
    const UIElement& element = *it;
    // The active state is tested again because a graphic may have been switched off since Layout
    // listed it.
    if (!element.raycast || !element.graphic->raycastTarget || !element.graphic->isActiveAndEnabled()) continue;
    if (element.clipped && !element.clip.Contains(screenPoint)) continue;
    if (!element.graphic->HitTest(screenPoint)) continue;
    out[found++] = element.graphic;
  }
  return found;
}

Font* UISystem::font() {
  if (!fontTried_) {
    // The attempt is recorded before loading, so a font that fails to load is not tried on every
    // call; the result stays null until SetFontPath allows a new attempt.
    fontTried_ = true;
    font_ = Font::Load(fontPath_);
  }
  return font_.get();
}

void UISystem::SetFontPath(const std::string& path) {
  fontPath_ = path;
  fontTried_ = false;
  font_.reset();
}

const UIDrawList& UISystem::BuildDrawList() {
  drawList_.Clear();
  // The world's labels lie under every screen; a nearer one draws over a farther one.
  seenLabels_.clear();
  for (WorldLabel* label : worldLabels_) {
    // Labels are taken in registration order until the reserved room is full, before any sorting
    // by distance.
    if (!label->isActiveAndEnabled() || seenLabels_.size() == seenLabels_.capacity()) continue;
    const WorldLabel::Placement placement = label->Place();
    if (placement.visible) seenLabels_.push_back({label, placement.distance});
  }
  std::sort(seenLabels_.begin(), seenLabels_.end(),
            [](const SeenLabel& a, const SeenLabel& b) { return a.distance > b.distance; });
  drawList_.SetClip(nullptr);
  // Only the label and its distance were kept for sorting, so the placement is worked out again
  // for drawing.
  for (const SeenLabel& seen : seenLabels_) seen.label->Populate(drawList_, *this, seen.label->Place());
  for (const UIElement& element : elements_) {
    // Neighbouring elements with the same clip share a batch, since SetClip ignores a rectangle
    // equal to the current one.
    drawList_.SetClip(element.clipped ? &element.clip : nullptr);
    UIDrawContext context{*this, element.alpha};
    element.graphic->Populate(drawList_, context);
  }
  return drawList_;
}

}  // namespace td
