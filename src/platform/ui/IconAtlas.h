// IconAtlas: the UI's icons (coin, gem, star, badge, wrench, lock, bomb) drawn at start-up from
// signed-distance shapes into one RGBA atlas, plus a white cell for solid fills. Drawing them
// in code keeps the look crisp at any size and needs no image files.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace td {

class IconAtlas {
 public:
  static constexpr int kCell = 128;  ///< pixels per icon, square
  static constexpr int kColumns = 8;
  static constexpr int kRows = 2;

  /// Draws the built-in icons.
  IconAtlas();

  /// The icon's index, or -1.
  int Find(std::string_view name) const;
  int count() const { return static_cast<int>(names_.size()); }
  const std::string& name(int index) const { return names_[static_cast<size_t>(index)]; }
  glm::vec2 uvMin(int index) const;
  glm::vec2 uvMax(int index) const;
  /// A texel of pure white, for solid quads drawn through the icon texture.
  glm::vec2 whiteUv() const;

  int width() const { return kCell * kColumns; }
  int height() const { return kCell * kRows; }
  /// RGBA8, straight alpha, row 0 at the bottom.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  /// The pixel at (X, Y) from the bottom-left of icon INDEX's cell, as RGBA.
  uint32_t CellPixel(int index, int x, int y) const;

 private:
  int cellX(int index) const { return index % kColumns; }
  int cellY(int index) const { return index / kColumns; }

  std::vector<std::string> names_;
  std::vector<uint8_t> pixels_;
};

}  // namespace td
