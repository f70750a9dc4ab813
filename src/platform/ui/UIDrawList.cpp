/*
 * Collects a frame's quads into one vertex and one index array, cut into batches that share a clip
 * rectangle and a texture. Clear starts a frame; SetClip then applies to the quads added after it.
 * The fill kind travels in each vertex, so icons, glyphs and rectangles can share a batch, and
 * plain quads may follow textured ones without a split.
 */
#include "platform/ui/UIDrawList.h"

namespace td {

UIDrawList::UIDrawList() {
  // Room for 8192 quads is 32768 vertices and 49152 indices; a larger frame makes the vectors
  // grow.
  vertices_.reserve(kInitialQuads * 4);
  indices_.reserve(kInitialQuads * 6);
  batches_.reserve(256);
}

void UIDrawList::Clear() {
  vertices_.clear();
  indices_.clear();
  batches_.clear();
  clipped_ = false;
  texture_ = nullptr;
}

void UIDrawList::SetClip(const UIRect* clip) {
  const bool clipped = clip != nullptr;
  // Setting the same clip again, or none twice, keeps the current batch open.
  if (clipped == clipped_ && (!clipped || (clip->x == clip_.x && clip->y == clip_.y && clip->width == clip_.width &&
                                           clip->height == clip_.height))) {
    return;
  }
  clipped_ = clipped;
  if (clipped) clip_ = *clip;
  StartBatch();
}

void UIDrawList::StartBatch() {
  // A batch that received no quads is dropped, so several clip changes in a row leave no empty
  // ones between. The last batch of a frame can still have an indexCount of 0.
  if (!batches_.empty() && batches_.back().indexCount == 0) batches_.pop_back();
  UIBatch batch;
  batch.firstIndex = static_cast<uint32_t>(indices_.size());
  batch.clipped = clipped_;
  batch.clip = clip_;
  batch.texture = texture_;
  batches_.push_back(batch);
}

void UIDrawList::AddTexturedQuad(const glm::mat4& toScreen, const UIRect& localRect, glm::vec2 uvMin, glm::vec2 uvMax,
                                 glm::u8vec4 color, const Texture& texture) {
  if (texture_ != &texture || batches_.empty()) {
    texture_ = &texture;
    StartBatch();
  }
  AddQuad(toScreen, localRect, uvMin, uvMax, color, UIFill::texture);
}

void UIDrawList::AddQuad(const glm::mat4& toScreen, const UIRect& localRect, glm::vec2 uvMin, glm::vec2 uvMax,
                         glm::u8vec4 color, UIFill fill, float radius, float scale) {
  if (localRect.width <= 0.0f || localRect.height <= 0.0f || color.a == 0) return;
  if (batches_.empty()) StartBatch();
  const auto base = static_cast<uint32_t>(vertices_.size());
  // Sizes are turned into pixels here: a 100 by 40 rectangle at scale 2 has a half size of (100,
  // 40), and a radius of 8 becomes 16.
  const glm::vec2 half{localRect.width * 0.5f * scale, localRect.height * 0.5f * scale};
  const glm::vec2 corners[4] = {{localRect.x, localRect.y},
                                {localRect.x + localRect.width, localRect.y},
                                {localRect.x + localRect.width, localRect.y + localRect.height},
                                {localRect.x, localRect.y + localRect.height}};
  const glm::vec2 uvs[4] = {{uvMin.x, uvMin.y}, {uvMax.x, uvMin.y}, {uvMax.x, uvMax.y}, {uvMin.x, uvMax.y}};
  const glm::vec2 signs[4] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
  for (int i = 0; i < 4; ++i) {
    const glm::vec4 world = toScreen * glm::vec4(corners[i], 0.0f, 1.0f);
    vertices_.push_back(
        UIVertex{glm::vec2(world), uvs[i], color, signs[i] * half, half, radius * scale, static_cast<float>(fill)});
  }
  // Two triangles share the diagonal from corner 0 to corner 2; the second quad, with base 4, gets
  // 4, 5, 6, 4, 6, 7.
  for (uint32_t offset : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(base + offset);
  batches_.back().indexCount += 6;
}

}  // namespace td
