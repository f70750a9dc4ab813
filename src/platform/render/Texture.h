// Texture: an image the renderer can sample, kept on the CPU too (snapshots read it back
// into one, sprites are cut from one). Apply() after changing pixels re-uploads it.
#pragma once

#include <cstdint>

#include "platform/render/GpuResource.h"
#include "platform/render/Image.h"

namespace td {

enum class TextureFilter { point, bilinear };
/// Outside 0..1 the texture coordinates stop at the edge (clamp) or tile the image (repeat:
/// patterns laid over a model).
enum class TextureWrap { clamp, repeat };

class Texture {
 public:
  Texture() = default;
  explicit Texture(Image image, TextureFilter filter = TextureFilter::bilinear, TextureWrap wrap = TextureWrap::clamp);

  int width() const { return image_.width; }
  int height() const { return image_.height; }
  const Image& image() const { return image_; }
  TextureFilter filter() const { return filter_; }
  TextureWrap wrap() const { return wrap_; }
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
  TextureWrap wrap_ = TextureWrap::clamp;
  uint32_t version_ = 1;
  GpuSlot gpu_;
};

}  // namespace td
