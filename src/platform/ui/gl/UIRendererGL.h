// UIRendererGL: draws the UISystem's draw list over the cameras' picture with OpenGL 3.3:
// one shader for icons, glyphs and anti-aliased rounded rectangles, one vertex buffer refilled
// each frame, a draw call per clip batch. It keeps its own textures of the icon and glyph
// atlases (mipmapped, re-uploaded when the glyph atlas grows). Needs a current GL context for
// its whole life; destroy it before the scene's render system and the window. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/render/RenderOverlay.h"

namespace td {

class RenderSystem;
class UISystem;

class UIRendererGL : public RenderOverlay {
 public:
  /// Registers with RENDER as an overlay; nullptr (and an error in the log) when the shader fails.
  static std::unique_ptr<UIRendererGL> Create(UISystem& ui, RenderSystem& render);
  ~UIRendererGL() override;
  UIRendererGL(const UIRendererGL&) = delete;
  UIRendererGL& operator=(const UIRendererGL&) = delete;

  void DrawOverlay(RenderBackend& backend, int width, int height) override;

  /// Draw calls and quads of the last frame.
  int drawCalls() const { return drawCalls_; }
  int quads() const { return quads_; }

 private:
  UIRendererGL(UISystem& ui, RenderSystem& render) : ui_(ui), render_(render) {}
  bool Init();
  void UploadAtlases();

  UISystem& ui_;
  RenderSystem& render_;
  unsigned int program_ = 0;
  unsigned int vao_ = 0;
  unsigned int vbo_ = 0;
  unsigned int ebo_ = 0;
  unsigned int iconTexture_ = 0;
  unsigned int glyphTexture_ = 0;
  uint32_t glyphVersion_ = 0;
  int screenLocation_ = -1;
  int drawCalls_ = 0;
  int quads_ = 0;
};

}  // namespace td
