// Image: RGBA8 pixels on the CPU, row 0 at the bottom (as GL reads back and as screen
// pixels count, origin bottom-left). PNG files are written and read top row first.
#pragma once

#include <cstdint>
#include <glm/vec4.hpp>
#include <optional>
#include <string>
#include <vector>

namespace td {

using Color32 = glm::u8vec4;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  ///< width * height * 4 bytes, bottom row first

  /// An image of WIDTH x HEIGHT filled with COLOR (sizes below 0 are taken as 0).
  static Image Filled(int width, int height, Color32 color);

  bool empty() const { return width <= 0 || height <= 0; }
  /// The pixel at (X, Y) from the bottom-left; transparent black outside the image.
  Color32 Pixel(int x, int y) const;
  void SetPixel(int x, int y, Color32 color);

  /// Writes a PNG; false (and a warning naming PATH) when it cannot be written.
  bool SavePng(const std::string& path) const;
  /// Reads a PNG or other stb-readable image; empty (and a warning naming PATH) when it cannot.
  static std::optional<Image> Load(const std::string& path);
};

/// A float colour (0..1) as 8-bit channels, clamped.
Color32 ToColor32(const glm::vec4& color);
glm::vec4 ToColor(Color32 color);

}  // namespace td
