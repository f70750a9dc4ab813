// RenderTexture: a colour + depth target a camera renders into (snapshots, the screen's own
// frame); read back to an Image through RenderSystem::ReadPixels.
#pragma once

#include <cstdint>

#include "platform/render/GpuResource.h"

namespace td {

class RenderTexture {
 public:
  /// WIDTH x HEIGHT pixels, each at least 1 (smaller values are raised to 1).
  RenderTexture(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  /// Changes the size; the back end remakes the target before its next use.
  void Resize(int width, int height);
  uint32_t version() const { return version_; }
  /// Samples a pixel for smoothing edges (1: none); read-backs see the resolved picture.
  int antiAliasing() const { return antiAliasing_; }
  /// 1, 2, 4 or 8 (other values are taken as the next lower of these).
  void SetAntiAliasing(int samples);

  const GpuSlot& gpu() const { return gpu_; }

 private:
  int width_;
  int height_;
  int antiAliasing_ = 1;
  uint32_t version_ = 1;
  GpuSlot gpu_;
};

}  // namespace td
