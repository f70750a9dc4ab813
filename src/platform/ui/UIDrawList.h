// UIDrawList: one frame of UI as batched quads: positions in screen pixels, a texture per
// vertex (icon atlas, glyph atlas or a rounded rectangle worked out in the shader), and
// batches split only where the clip rectangle changes. Buffers are reserved once and reused.
#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "platform/ui/RectTransform.h"

namespace td {

class Texture;

/// What a vertex samples.
enum class UIFill : uint8_t {
  icon = 0,         ///< RGBA from the icon atlas, times the colour
  glyph = 1,        ///< coverage from the glyph atlas, times the colour
  roundedRect = 2,  ///< the colour inside a rounded rectangle (radius 0: a plain rectangle)
  texture = 3,      ///< RGBA from the batch's texture (a sprite of the renderer), times the colour
};

struct UIVertex {
  glm::vec2 position;  ///< screen pixels, origin bottom-left
  glm::vec2 uv;
  glm::u8vec4 color;
  glm::vec2 local;     ///< rounded rectangles: pixels from the rectangle's centre
  glm::vec2 halfSize;  ///< rounded rectangles: half the size in pixels
  float radius;        ///< rounded rectangles: corner radius in pixels
  float fill;          ///< UIFill as a float, for the shader
};

struct UIBatch {
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  const Texture* texture = nullptr;  ///< for UIFill::texture quads; borrowed for the frame
  bool clipped = false;
  UIRect clip;  ///< screen pixels, when clipped
};

class UIDrawList {
 public:
  static constexpr int kInitialQuads = 8192;

  UIDrawList();
  void Clear();

  /// Sets the clip rectangle of the quads that follow (nullptr: none); a change starts a batch.
  void SetClip(const UIRect* clip);

  /// A quad over LOCALRECT in the space of TOSCREEN (a node's local-to-world: world is pixels).
  /// SCALE is the node's pixels per local unit, for rounded corners and their anti-aliasing.
  void AddQuad(const glm::mat4& toScreen, const UIRect& localRect, glm::vec2 uvMin, glm::vec2 uvMax, glm::u8vec4 color,
               UIFill fill, float radius = 0.0f, float scale = 1.0f);
  /// A quad of TEXTURE (UIFill::texture); a texture other than the batch's starts a batch.
  void AddTexturedQuad(const glm::mat4& toScreen, const UIRect& localRect, glm::vec2 uvMin, glm::vec2 uvMax,
                       glm::u8vec4 color, const Texture& texture);

  const std::vector<UIVertex>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }
  const std::vector<UIBatch>& batches() const { return batches_; }
  int quadCount() const { return static_cast<int>(vertices_.size() / 4); }

 private:
  std::vector<UIVertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<UIBatch> batches_;
  void StartBatch();

  bool clipped_ = false;
  UIRect clip_;
  const Texture* texture_ = nullptr;
};

}  // namespace td
