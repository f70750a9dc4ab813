// UISystem: the scene's UI facility. It lays out every root canvas for the screen size, keeps
// the visible graphics in draw order (hierarchy order, clip rectangles and canvas-group alpha
// applied), answers hit tests, runs the event system on the pointer at the start of each frame
// and fills the draw list that a graphics back end draws: the labels standing in the 3D world
// first (far to near), then the canvases. In a headless run nothing is drawn,
// but every widget keeps its state and the layout and hit tests work the same.
//
// Lists are reserved at start-up; a layout pass allocates nothing. Main thread only.
#pragma once

#include <glm/vec2.hpp>
#include <memory>
#include <vector>

#include "platform/scene/SceneSystem.h"
#include "platform/ui/ActionRegistry.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/IconAtlas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SpriteAssetTable.h"
#include "platform/ui/UIDrawList.h"

namespace td {

class Canvas;
class Font;
class WorldLabel;
class Graphic;
class Node;

/// A graphic as the last layout pass found it.
struct UIElement {
  Graphic* graphic = nullptr;
  bool clipped = false;
  UIRect clip;          ///< screen pixels, when clipped
  float alpha = 1.0f;   ///< product of the canvas groups above
  bool raycast = true;  ///< no canvas group above blocks raycasts
};

class UISystem : public SceneSystem {
 public:
  static constexpr int kElementCapacity = 8192;
  static constexpr int kWorldLabelCapacity = 256;

  explicit UISystem(glm::vec2 screenSize = {1080.0f, 1920.0f});
  ~UISystem() override;

  glm::vec2 screenSize() const { return screenSize_; }
  void SetScreenSize(glm::vec2 size) { screenSize_ = size; }

  /// Lays everything out, then reads the pointer (if a source is set) into the event system.
  void BeginFrame() override;
  /// Lays everything out again after the frame's deferred destroys, so no element outlives its
  /// graphic and hit tests between frames see the frame's final poses. (The back end lays out
  /// once more right before drawing, after the animators have run.)
  void EndFrame() override;

  /// Places every root canvas on the screen and every rect transform in its parent, and
  /// gathers the visible graphics in draw order.
  void Layout();
  const std::vector<UIElement>& elements() const { return elements_; }

  /// Up to CAPACITY raycast-target graphics under SCREENPOINT, topmost first; returns how many.
  int Raycast(glm::vec2 screenPoint, Graphic** out, int capacity) const;
  bool IsPointerOverUIObject(glm::vec2 screenPoint) const { return events_.IsPointerOverUIObject(screenPoint); }

  EventSystem& eventSystem() { return events_; }
  ActionRegistry& actions() { return actions_; }
  const IconAtlas& icons() const { return icons_; }
  SpriteAssetTable& spriteAssets() { return spriteAssets_; }

  /// The pointer the event system follows (not owned; nullptr: none). It must outlive its use.
  void SetPointerSource(PointerSource* source) { pointer_ = source; }

  /// The label font, opened on first use from PATH (default DejaVu Sans Bold); nullptr when
  /// it cannot be read (labels then keep their state but draw nothing).
  Font* font();
  void SetFontPath(const std::string& path);

  /// Fills and returns the frame's draw list from the last layout (the back end draws it).
  const UIDrawList& BuildDrawList();

  // Canvas registration (Canvas::OnEnable / OnDisable).
  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);
  int canvasCount() const { return static_cast<int>(canvases_.size()); }
  // World label registration (WorldLabel::OnEnable / OnDisable).
  void AddWorldLabel(WorldLabel& label);
  void RemoveWorldLabel(WorldLabel& label);
  const std::vector<WorldLabel*>& worldLabels() const { return worldLabels_; }

 private:
  void SortCanvases();
  void Visit(Node& node, const UIRect& parentRect, float alpha, bool raycast, bool clipped, const UIRect& clip,
             bool isRoot);

  glm::vec2 screenSize_;
  std::vector<Canvas*> canvases_;
  bool canvasesDirty_ = false;
  std::vector<UIElement> elements_;
  std::vector<WorldLabel*> worldLabels_;
  /// Scratch of BuildDrawList: the world labels seen this frame with their distances.
  struct SeenLabel {
    WorldLabel* label;
    float distance;
  };
  std::vector<SeenLabel> seenLabels_;
  EventSystem events_;
  ActionRegistry actions_;
  IconAtlas icons_;
  SpriteAssetTable spriteAssets_;
  std::unique_ptr<Font> font_;
  std::string fontPath_;
  bool fontTried_ = false;
  UIDrawList drawList_;
  PointerSource* pointer_ = nullptr;
};

}  // namespace td
