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
  NullRenderer();
  const char* name() const override { return "null"; }
  void DrawView(const RenderView& view) override;
  bool ReadPixels(const RenderTexture& target, Image& out) override;
  int viewsDrawn() const { return viewsDrawn_; }

 private:
  std::vector<std::pair<const RenderTexture*, glm::vec4>> clears_;  ///< last clear colour by target
  int viewsDrawn_ = 0;
};

}  // namespace td
