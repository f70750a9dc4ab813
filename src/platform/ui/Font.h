// Font: a TrueType face rasterised with FreeType into a single-channel glyph atlas at one base
// size; labels scale the quads to their own size. Latin-1 is baked when the font opens, other
// characters on first use (a full atlas shows them as '?').
#pragma once

#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace td {

struct GlyphInfo {
  bool valid = false;
  float advance = 0.0f;    ///< base-size pixels to the next pen position
  glm::vec2 offset{0.0f};  ///< base-size pixels from the pen on the baseline to the bitmap's bottom-left
  glm::vec2 size{0.0f};    ///< base-size pixels
  glm::vec2 uvMin{0.0f};
  glm::vec2 uvMax{0.0f};
};

class Font {
 public:
  static constexpr int kBasePixels = 64;
  static constexpr int kAtlasSize = 1024;
  static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  /// Opens PATH; nullptr with a warning naming the path when it cannot be read.
  static std::unique_ptr<Font> Load(const std::string& path);
  ~Font();

  /// The glyph of CODEPOINT, rasterised on first use; '?' when the font or the atlas cannot give it.
  const GlyphInfo& Glyph(uint32_t codepoint);

  // Metrics at the base size, in pixels.
  float ascender() const { return ascender_; }
  float descender() const { return descender_; }  ///< negative: below the baseline
  float lineHeight() const { return lineHeight_; }

  /// R8 coverage, row 0 at the bottom.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  int width() const { return kAtlasSize; }
  int height() const { return kAtlasSize; }
  /// Bumped whenever glyphs were added (the atlas must be uploaded again).
  uint32_t version() const { return version_; }

 private:
  Font() = default;
  GlyphInfo Rasterize(uint32_t codepoint);

  struct Impl;
  std::unique_ptr<Impl> impl_;
  static constexpr uint32_t kDirect = 0x250;  ///< Latin-1 and Latin Extended-A/B live in a flat table
  std::array<GlyphInfo, kDirect> direct_{};
  std::array<bool, kDirect> directDone_{};
  std::unordered_map<uint32_t, GlyphInfo> others_;
  std::vector<uint8_t> pixels_;
  int shelfX_ = 1;
  int shelfY_ = 1;
  int shelfHeight_ = 0;
  float ascender_ = 0.0f;
  float descender_ = 0.0f;
  float lineHeight_ = 0.0f;
  uint32_t version_ = 1;
};

}  // namespace td
