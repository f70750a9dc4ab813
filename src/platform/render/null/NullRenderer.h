// NullRenderer: the headless back end. It draws nothing; the render system still gathers,
// culls and counts every draw, and the components keep all their state. A read-back is a
// plain image of the target's size in the colour the last camera cleared it to.
#pragma once

#include <utility>
#include <vector>

#include "platform/render/RenderBackend.h"

namespace td {

class NullRenderer : public RenderBackend {
 public:
  /// STANDSINFOR: the interface it reports (none by default: a run that draws nothing), so a
  /// test can play the game as a given device would.
  explicit NullRenderer(GraphicsApi standsInFor = {});
  const char* name() const override { return "null"; }
  GraphicsApi api() const override { return api_; }
  void DrawView(const RenderView& view) override;
  bool ReadPixels(const RenderTexture& target, Image& out) override;
  int viewsDrawn() const { return viewsDrawn_; }

 private:
  std::vector<std::pair<const RenderTexture*, glm::vec4>> clears_;  ///< last clear colour by target
  int viewsDrawn_ = 0;
  GraphicsApi api_;
};

}  // namespace td
