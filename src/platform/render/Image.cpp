/*
 * Creates, reads, writes and addresses RGBA8 pixels. Reads outside the image give transparent
 * black and writes there are dropped, so callers may run over an edge. The vertical flip is a
 * global stb setting, so both file routines turn it on for one call and off again before they look
 * at the result.
 */
#include "platform/render/Image.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <glm/common.hpp>

#include "platform/system/Log.h"

namespace td {

Image Image::Filled(int width, int height, Color32 color) {
  Image image;
  image.width = std::max(width, 0);
  image.height = std::max(height, 0);
  image.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
  for (size_t i = 0; i < image.pixels.size(); i += 4) std::memcpy(&image.pixels[i], &color[0], 4);
  return image;
}

Color32 Image::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color32(0);
  // Four bytes a pixel: in an image 10 wide, (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
  const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
  return Color32(p[0], p[1], p[2], p[3]);
}

void Image::SetPixel(int x, int y, Color32 color) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  std::memcpy(&pixels[(static_cast<size_t>(y) * width + x) * 4], &color[0], 4);
}

bool Image::SavePng(const std::string& path) const {
  if (empty()) {
    Log::Warning("cannot write image '%s': it has no pixels", path.c_str());
    return false;
  }
  // Bottom row first in memory, top row first in the file.
  stbi_flip_vertically_on_write(1);
  const int written = stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4);
  stbi_flip_vertically_on_write(0);
  if (written == 0) {
    Log::Warning("cannot write image '%s'", path.c_str());
    return false;
  }
  return true;
}

std::optional<Image> Image::Load(const std::string& path) {
  int w = 0, h = 0, channels = 0;
  stbi_set_flip_vertically_on_load(1);
  // The last argument makes stb deliver four channels whatever the file holds, which the w * h * 4
  // copy below relies on.
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  stbi_set_flip_vertically_on_load(0);
  if (data == nullptr) {
    Log::Warning("cannot read image '%s': %s", path.c_str(), stbi_failure_reason());
    return std::nullopt;
  }
  Image image;
  image.width = w;
  image.height = h;
  image.pixels.assign(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  return image;
}

}  // namespace td
