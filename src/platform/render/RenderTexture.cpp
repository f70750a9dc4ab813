/*
 * Keeps a target's size and sample count within the allowed values, and raises version_ only when
 * one of them really changes, so setting the same values again leaves the version alone.
 */
#include "platform/render/RenderTexture.h"

#include <algorithm>

namespace td {

RenderTexture::RenderTexture(int width, int height) : width_(std::max(width, 1)), height_(std::max(height, 1)) {}

void RenderTexture::Resize(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  ++version_;
}

void RenderTexture::SetAntiAliasing(int samples) {
  const int allowed = samples >= 8 ? 8 : samples >= 4 ? 4 : samples >= 2 ? 2 : 1;
  if (allowed == antiAliasing_) return;
  antiAliasing_ = allowed;
  ++version_;
}

}  // namespace td
