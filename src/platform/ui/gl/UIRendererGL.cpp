/*
 * Draws the UI as an overlay on the rendered picture, in one pass of alpha-blended triangles.
 * Creation builds the shader program, the vertex layout and the icon texture, and only then
 * registers with the render system. Each overlay call lays the UI out for the target's size,
 * builds the draw list, refreshes the glyph texture if the font's version moved, uploads the
 * vertices and indices, and issues one draw call per non-empty batch. Texture unit 0 holds the
 * icons, unit 1 the glyphs and unit 2 the current sprite texture, and the sampler uniforms rely on
 * that split.
 */
#include "platform/ui/gl/UIRendererGL.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <vector>

#include "platform/render/RenderSystem.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/GlShaders.h"
#include "platform/system/Log.h"
#include "platform/ui/Font.h"
#include "platform/ui/IconAtlas.h"
#include "platform/ui/UIDrawList.h"
#include "platform/ui/UISystem.h"

namespace td {
namespace {

// Positions arrive in pixels from the bottom-left corner and are mapped to clip space: on a screen
// 1080 wide, x = 540 becomes 0 and x = 1080 becomes 1. The half size, radius and fill are flat
// because they describe the whole quad, while the local position is interpolated so that the
// fragment shader can measure its distance to the rounded edge.
constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aHalfSize;
layout(location = 5) in float aRadius;
layout(location = 6) in float aFill;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
flat out vec2 vHalfSize;
flat out float vRadius;
flat out float vFill;
void main() {
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
  vUv = aUv;
  vColor = aColor;
  vLocal = aLocal;
  vHalfSize = aHalfSize;
  vRadius = aRadius;
  vFill = aFill;
}
)";

// Icons are stored premultiplied (no dark fringes where they fade out); the output is
// premultiplied too and blended with (1, 1 - source alpha).
constexpr const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
flat in vec2 vHalfSize;
flat in float vRadius;
flat in float vFill;
uniform sampler2D uIcons;
uniform sampler2D uGlyphs;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  vec4 tint = vec4(vColor.rgb * vColor.a, vColor.a);
  if (vFill < 0.5) {
    fragColor = texture(uIcons, vUv) * tint;
  } else if (vFill < 1.5) {
    fragColor = tint * texture(uGlyphs, vUv).r;
  } else if (vFill > 2.5) {
    vec4 t = texture(uTexture, vUv);
    fragColor = vec4(t.rgb * t.a, t.a) * tint;
  } else {
    float radius = min(vRadius, min(vHalfSize.x, vHalfSize.y));
    vec2 q = abs(vLocal) - vHalfSize + vec2(radius);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    fragColor = tint * clamp(0.5 - d, 0.0, 1.0);
  }
}
)";

}  // namespace

std::unique_ptr<UIRendererGL> UIRendererGL::Create(UISystem& ui, RenderSystem& render) {
  std::unique_ptr<UIRendererGL> renderer(new UIRendererGL(ui, render));
  if (!renderer->Init()) return nullptr;
  // Registered last, so the render system never gets to draw a renderer whose program failed to
  // build.
  render.AddOverlay(*renderer);
  return renderer;
}

bool UIRendererGL::Init() {
  program_ = gl::BuildProgram("UI", kVertex, kFragment);
  // Nothing else has been created yet; the remaining ids stay 0, which the destructor skips.
  if (program_ == 0) return false;
  screenLocation_ = glGetUniformLocation(program_, "uScreen");
  // glUniform1i writes to the program in use, so it must be bound first. The unit numbers stay
  // with the program and need setting only once.
  glUseProgram(program_);
  glUniform1i(glGetUniformLocation(program_, "uIcons"), 0);
  glUniform1i(glGetUniformLocation(program_, "uGlyphs"), 1);
  glUniform1i(glGetUniformLocation(program_, "uTexture"), 2);
  glUseProgram(0);

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ebo_);
  // The vertex array records the element buffer binding and, for each attribute, the array buffer
  // bound at that moment, so it is bound before both buffers.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  const auto stride = static_cast<GLsizei>(sizeof(UIVertex));
  auto attribute = [&](GLuint index, GLint size, GLenum type, GLboolean normalized, size_t offset) {
    // With a buffer bound, the pointer argument is read as a byte offset into it, hence the cast
    // from offsetof.
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, type, normalized, stride, reinterpret_cast<void*>(offset));
  };
  attribute(0, 2, GL_FLOAT, GL_FALSE, offsetof(UIVertex, position));
  attribute(1, 2, GL_FLOAT, GL_FALSE, offsetof(UIVertex, uv));
  // Normalized: the shader sees the bytes 0 to 255 as 0 to 1.
  attribute(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(UIVertex, color));
  attribute(3, 2, GL_FLOAT, GL_FALSE, offsetof(UIVertex, local));
  attribute(4, 2, GL_FLOAT, GL_FALSE, offsetof(UIVertex, halfSize));
  attribute(5, 1, GL_FLOAT, GL_FALSE, offsetof(UIVertex, radius));
  attribute(6, 1, GL_FLOAT, GL_FALSE, offsetof(UIVertex, fill));
  glBindVertexArray(0);

  // The icon atlas never changes: premultiply it once and upload it with its mipmaps.
  const IconAtlas& icons = ui_.icons();
  // Works on a copy, leaving the atlas's own pixels with straight alpha.
  std::vector<uint8_t> premultiplied(icons.pixels());
  // Adding 127 before the division rounds to the nearest value: colour 200 at alpha 128 gives
  // (25600 + 127) / 255 = 100. The alpha byte itself is left as it is.
  for (size_t i = 0; i < premultiplied.size(); i += 4) {
    const unsigned alpha = premultiplied[i + 3];
    for (size_t c = 0; c < 3; ++c)
      premultiplied[i + c] = static_cast<uint8_t>((premultiplied[i + c] * alpha + 127) / 255);
  }
  glGenTextures(1, &iconTexture_);
  glBindTexture(GL_TEXTURE_2D, iconTexture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, icons.width(), icons.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               premultiplied.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Only the name is made here; UploadAtlases gives it storage on the first draw that has
  // something to show, since glyphVersion_ starts at 0.
  glGenTextures(1, &glyphTexture_);
  glBindTexture(GL_TEXTURE_2D, 0);
  return true;
}

UIRendererGL::~UIRendererGL() {
  // Unregisters first, so no overlay call can reach the GL objects deleted below.
  render_.RemoveOverlay(*this);
  if (program_ != 0) glDeleteProgram(program_);
  if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
  if (vbo_ != 0) glDeleteBuffers(1, &vbo_);
  if (ebo_ != 0) glDeleteBuffers(1, &ebo_);
  if (iconTexture_ != 0) glDeleteTextures(1, &iconTexture_);
  if (glyphTexture_ != 0) glDeleteTextures(1, &glyphTexture_);
}

// Puts the glyphs on unit 1 and the icons on unit 0, and leaves unit 0 active as DrawOverlay
// expects.
void UIRendererGL::UploadAtlases() {
  Font* font = ui_.font();
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, glyphTexture_);
  if (font == nullptr) {
    // Without a font, a single zero texel stands in for the atlas, so a glyph quad gets zero
    // coverage and shows nothing. Setting the version to 1 keeps this from being repeated each
    // frame.
    if (glyphVersion_ == 0) {
      const uint8_t none = 0;
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &none);
      // The default minifying filter needs mipmaps; without this the one-level texture would be
      // incomplete.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glyphVersion_ = 1;
    }
  } else if (font->version() != glyphVersion_) {
    // Rows hold one byte per pixel without padding. At the default alignment of 4, a width of 510
    // would be read as rows of 512 and the picture would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Respecifies the whole texture rather than a part, because the atlas may have changed size;
    // the mipmaps then have to be rebuilt too.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font->width(), font->height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 font->pixels().data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glyphVersion_ = font->version();
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, iconTexture_);
}

void UIRendererGL::DrawOverlay(RenderBackend& backend, int width, int height) {
  // The UI follows the screen it is drawn on; the layout of this frame's final poses is drawn.
  ui_.SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
  ui_.Layout();
  const UIDrawList& list = ui_.BuildDrawList();
  // Both counters are set before the early return, so an empty frame reports zero instead of the
  // last frame's figures.
  drawCalls_ = 0;
  quads_ = list.quadCount();
  if (list.indices().empty()) return;

  glUseProgram(program_);
  glUniform2f(screenLocation_, static_cast<float>(width), static_cast<float>(height));
  // Comes after BuildDrawList, since laying out text there can add glyphs to the font's atlas, and
  // the quads need the texture that contains them.
  UploadAtlases();
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Fresh storage each frame lets the list grow or shrink freely, and the driver need not wait for
  // the previous frame's draws.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices().size() * sizeof(UIVertex)),
               list.vertices().data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices().size() * sizeof(uint32_t)),
               list.indices().data(), GL_STREAM_DRAW);
  glEnable(GL_BLEND);
  // The shader's output is already multiplied by alpha, so the source factor is one; using source
  // alpha would darken soft edges twice.
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Order in the list alone decides what covers what, so depth must not reject a later quad.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // Sprites' textures are the renderer's: it uploads them (and keeps them) on its side.
  auto* gl = dynamic_cast<GlRenderer*>(&backend);
  // Remembers the sprite texture on unit 2, so consecutive batches that share it skip the lookup
  // and the bind.
  const Texture* bound = nullptr;
  for (const UIBatch& batch : list.batches()) {
    if (batch.indexCount == 0) continue;
    if (batch.texture != nullptr && batch.texture != bound && gl != nullptr) {
      // Unit 2 first: an upload inside TextureName binds the texture to the active unit, which
      // must not be the icons' unit 0.
      glActiveTexture(GL_TEXTURE2);
      const GLuint name = gl->TextureName(*batch.texture);
      glBindTexture(GL_TEXTURE_2D, name);
      glActiveTexture(GL_TEXTURE0);
      bound = batch.texture;
    }
    if (batch.clipped) {
      glEnable(GL_SCISSOR_TEST);
      // The scissor box shares the draw list's bottom-left origin. The corner is truncated and the
      // size rounded: x = 10.7 and width = 100.6 give 10 and 101.
      glScissor(static_cast<GLint>(batch.clip.x), static_cast<GLint>(batch.clip.y),
                static_cast<GLsizei>(batch.clip.width + 0.5f), static_cast<GLsizei>(batch.clip.height + 0.5f));
    } else {
      // The scissor state carries over from the previous batch, so an unclipped one has to turn it
      // off.
      glDisable(GL_SCISSOR_TEST);
    }
    // The last argument is a byte offset into the bound index buffer: first index 6 starts at byte
    // 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(batch.firstIndex) * sizeof(uint32_t)));
    ++drawCalls_;
  }
  // A scissor left on would also cut later drawing and clears down to the last batch's clip.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace td
