// Texture: an image the renderer can sample, kept on the CPU too (snapshots read it back
// into one, sprites are cut from one). Apply() after changing pixels re-uploads it.
#pragma once

#include <cstdint>

#include "platform/render/GpuResource.h"
#include "platform/render/Image.h"

namespace td {

enum class TextureFilter { point, bilinear };

class Texture {
 public:
  Texture() = default;
  explicit Texture(Image image, TextureFilter filter = TextureFilter::bilinear);

  int width() const { return image_.width; }
  int height() const { return image_.height; }
  const Image& image() const { return image_; }
  TextureFilter filter() const { return filter_; }
  /// Replaces the pixels (any size); the next draw uploads them.
  void SetImage(Image image);
  /// Marks the pixels as changed after writing into mutableImage().
  Image& mutableImage() { return image_; }
  void Apply() { ++version_; }
  uint32_t version() const { return version_; }

  const GpuSlot& gpu() const { return gpu_; }

 private:
  Image image_;
  TextureFilter filter_ = TextureFilter::bilinear;
  uint32_t version_ = 1;
  GpuSlot gpu_;
};

}  // namespace td
