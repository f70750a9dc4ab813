/*
 * Opens a face through FreeType, renders characters at one pixel height and packs their coverage
 * bitmaps into a shared atlas. Load must set up the face and the cleared pixel buffer before it
 * asks for a glyph, because Glyph hands new characters to Rasterize, which reads the one and
 * writes the other. Glyph keeps what Rasterize returns, failures included, and falls back to '?'
 * for characters that have no usable entry.
 */
#include "platform/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/system/Log.h"

namespace td {

struct Font::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // The face goes first: FT_Done_FreeType also frees faces the library still holds, so the other
  // order would release it twice. The null checks cover a Load that stopped halfway.
  ~Impl() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

namespace {
constexpr int kPadding = 2;  // empty texels around each glyph so bilinear filtering stays inside
// FreeType's 26.6 fixed point counts 64 units to a pixel, so an ascender of 3840 is 60 pixels.
constexpr float k26Dot6 = 1.0f / 64.0f;
}  // namespace

std::unique_ptr<Font> Font::Load(const std::string& path) {
  std::unique_ptr<Font> font(new Font());
  font->impl_ = std::make_unique<Impl>();
  if (FT_Init_FreeType(&font->impl_->library) != 0) {
    Log::Warning("Font %s: FreeType could not start", path.c_str());
    return nullptr;
  }
  if (FT_New_Face(font->impl_->library, path.c_str(), 0, &font->impl_->face) != 0) {
    Log::Warning("Font %s: cannot be read; labels are not drawn", path.c_str());
    return nullptr;
  }
  FT_Set_Pixel_Sizes(font->impl_->face, 0, kBasePixels);
  const FT_Size_Metrics& metrics = font->impl_->face->size->metrics;
  font->ascender_ = static_cast<float>(metrics.ascender) * k26Dot6;
  font->descender_ = static_cast<float>(metrics.descender) * k26Dot6;
  font->lineHeight_ = static_cast<float>(metrics.height) * k26Dot6;
  font->pixels_.assign(static_cast<size_t>(kAtlasSize * kAtlasSize), 0);
  for (uint32_t c = 32; c < 0x180; ++c) font->Glyph(c);
  return font;
}

Font::~Font() = default;

const GlyphInfo& Font::Glyph(uint32_t codepoint) {
  if (codepoint < kDirect) {
    if (!directDone_[codepoint]) {
      // Set before the result is known, so a character that fails is not rasterised again on later
      // calls.
      directDone_[codepoint] = true;
      direct_[codepoint] = Rasterize(codepoint);
    }
    // '?' is returned even when invalid; otherwise the fallback below would call itself without
    // end.
    if (direct_[codepoint].valid || codepoint == '?') return direct_[codepoint];
    return Glyph('?');
  }
  auto it = others_.find(codepoint);
  if (it == others_.end()) it = others_.emplace(codepoint, Rasterize(codepoint)).first;
  if (it->second.valid) return it->second;
  return Glyph('?');
}

GlyphInfo Font::Rasterize(uint32_t codepoint) {
  GlyphInfo info;
  FT_Face face = impl_->face;
  const FT_UInt index = FT_Get_Char_Index(face, codepoint);
  if (index == 0 && codepoint != ' ') return info;
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
    return info;
  }
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  const int w = static_cast<int>(bitmap.width);
  const int h = static_cast<int>(bitmap.rows);
  // Starts a new shelf when the glyph would cross the right edge: at x 1000 a glyph 30 wide needs
  // 1032 of 1024. The new shelf begins above the tallest glyph of the old one.
  if (shelfX_ + w + kPadding > kAtlasSize) {
    shelfX_ = 1;
    shelfY_ += shelfHeight_ + kPadding;
    shelfHeight_ = 0;
  }
  if (shelfY_ + h + kPadding > kAtlasSize) return info;  // full: the caller shows '?'
  // FreeType rows run top-down; the atlas keeps row 0 at the bottom like every UI texture.
  for (int y = 0; y < h; ++y) {
    const uint8_t* source = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
    uint8_t* target =
        pixels_.data() + static_cast<size_t>(shelfY_ + (h - 1 - y)) * kAtlasSize + static_cast<size_t>(shelfX_);
    for (int x = 0; x < w; ++x) target[x] = source[x];
  }
  info.valid = true;
  info.advance = static_cast<float>(face->glyph->advance.x) * k26Dot6;
  // bitmap_top is measured up from the baseline, so subtracting the height gives the bottom edge:
  // top 45 and height 60 give -15, a descender.
  info.offset = {static_cast<float>(face->glyph->bitmap_left), static_cast<float>(face->glyph->bitmap_top - h)};
  info.size = {static_cast<float>(w), static_cast<float>(h)};
  info.uvMin = {static_cast<float>(shelfX_) / kAtlasSize, static_cast<float>(shelfY_) / kAtlasSize};
  info.uvMax = {static_cast<float>(shelfX_ + w) / kAtlasSize, static_cast<float>(shelfY_ + h) / kAtlasSize};
  shelfX_ += w + kPadding;
  shelfHeight_ = std::max(shelfHeight_, h);
  ++version_;
  return info;
}

}  // namespace td
