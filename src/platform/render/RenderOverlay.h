// RenderOverlay: something drawn over the cameras' picture on the screen each frame (the UI).
#pragma once

namespace td {

class RenderBackend;

class RenderOverlay {
 public:
  virtual ~RenderOverlay() = default;
  /// Called after the screen cameras, with the screen target bound; WIDTH x HEIGHT pixels.
  virtual void DrawOverlay(RenderBackend& backend, int width, int height) = 0;
};

}  // namespace td
