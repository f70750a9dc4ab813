// Image: RGBA8 pixels on the CPU, row 0 at the bottom (as GL reads back and as screen
// pixels count, origin bottom-left). PNG files are written and read top row first.
#pragma once

#include <cstdint>
#include <glm/common.hpp>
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

/// A float colour (0..1) as 8-bit channels, clamped and rounded to nearest. Inline: meshes
/// rebuilt every frame (particles) call it a vertex.
inline Color32 ToColor32(const glm::vec4& color) {
  // Clamped to 0..1, the scaled channels lie in 0.5..255.5, where truncating rounds them.
  return Color32(glm::clamp(color, 0.0f, 1.0f) * 255.0f + 0.5f);
}
inline glm::vec4 ToColor(Color32 color) { return glm::vec4(color) / 255.0f; }

}  // namespace td
