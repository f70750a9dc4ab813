/*
 * Holds six square images and maps between directions and their texels. Baking a sky runs one way,
 * from each texel to its direction to a colour; sampling runs the other, from a direction to the
 * nearest texel. The two mappings are inverses, so a change to one face's signs must be made in
 * both.
 */
#include "platform/render/CubeMap.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace td {

CubeMap::CubeMap(int size) : size_(std::max(size, 1)) {
  for (Image& face : faces_) face = Image::Filled(size_, size_, Color32(0));
}

glm::vec3 CubeMap::TexelDirection(int face, int x, int y) const {
  // GL's cube map conventions, inverted: texel (s, t) in [-1, 1] of each face.
  const float s = (static_cast<float>(x) + 0.5f) / static_cast<float>(size_) * 2.0f - 1.0f;
  // The half puts the sample at the texel's centre: with size 4, texel 0 gives -0.75 and texel 3
  // gives 0.75. The directions returned are not unit length.
  const float t = (static_cast<float>(y) + 0.5f) / static_cast<float>(size_) * 2.0f - 1.0f;
  switch (face) {
    case 0: return {1.0f, -t, -s};
    case 1: return {-1.0f, -t, s};
    case 2: return {s, 1.0f, t};
    case 3: return {s, -1.0f, -t};
    case 4: return {s, -t, 1.0f};
    default: return {-s, -t, -1.0f};
  }
}

glm::vec4 CubeMap::Sample(const glm::vec3& d) const {
  const glm::vec3 a = glm::abs(d);
  int face = 0;
  float sc = 0.0f, tc = 0.0f, ma = 1.0f;
  // The largest component picks the face; ties go to x, then y.
  if (a.x >= a.y && a.x >= a.z) {
    face = d.x >= 0.0f ? 0 : 1;
    sc = d.x >= 0.0f ? -d.z : d.z;
    tc = -d.y;
    ma = a.x;
  } else if (a.y >= a.z) {
    face = d.y >= 0.0f ? 2 : 3;
    sc = d.x;
    tc = d.y >= 0.0f ? d.z : -d.z;
    ma = a.y;
  } else {
    face = d.z >= 0.0f ? 4 : 5;
    sc = d.z >= 0.0f ? d.x : -d.x;
    tc = -d.y;
    ma = a.z;
  }
  // Only a zero direction gets here, and it has no face.
  if (ma <= 0.0f) return glm::vec4(0.0f);
  const auto texel = [&](float c) {
    // Dividing by ma makes the direction's length irrelevant. With size 4, a ratio of 0.5 gives
    // texel 3, and a ratio of 1 gives 4, which the clamp brings back to 3.
    return std::clamp(static_cast<int>((c / ma + 1.0f) * 0.5f * static_cast<float>(size_)), 0, size_ - 1);
  };
  return ToColor(faces_[static_cast<size_t>(face)].Pixel(texel(sc), texel(tc)));
}

glm::vec4 CubeMap::GradientColor(const GradientSky& sky, const glm::vec3& direction) {
  const float length = glm::length(direction);
  if (length <= 0.0f) return sky.horizon;
  const glm::vec3 d = direction / length;
  // The square root keeps the horizon band narrow and most of the dome near the zenith colour.
  glm::vec4 color = d.y >= 0.0f ? glm::mix(sky.horizon, sky.zenith, std::sqrt(d.y))
                                : glm::mix(sky.horizon, sky.nadir, std::sqrt(-d.y));
  const float sunLength = glm::length(sky.sunDirection);
  if (sky.sunGlow > 0.0f && sunLength > 0.0f) {
    const float facing = std::max(0.0f, glm::dot(d, sky.sunDirection / sunLength));
    // A wide glow scaled by sunGlow plus a tight core at full strength: 10 degrees off the sun the
    // powers are about 0.88 and 0.002. The sum can pass 1, so the mix caps it.
    const float glow = sky.sunGlow * std::pow(facing, 8.0f) + std::pow(facing, 400.0f);
    color = glm::mix(color, sky.sunColor, std::min(glow, 1.0f));
  }
  const float moonLength = glm::length(sky.moonDirection);
  if (sky.moonRadius > 0.0f && moonLength > 0.0f) {
    // Rounding can push the dot product of unit vectors just past 1, where acos gives NaN.
    const float apart = std::acos(std::clamp(glm::dot(d, sky.moonDirection / moonLength), -1.0f, 1.0f));
    // A crisp disc with a soft rim, in a faint halo three discs wide.
    const float disc = std::clamp((sky.moonRadius * 1.15f - apart) / (sky.moonRadius * 0.3f), 0.0f, 1.0f);
    // The disc is solid out to 0.85 radii and gone at 1.15. The halo, squared and times 4, adds at
    // most about 0.19 at the centre and fades to nothing at 3 radii.
    const float halo = 0.22f * std::max(0.0f, 1.0f - apart / (sky.moonRadius * 3.0f));
    color = glm::mix(color, sky.moonColor, std::min(1.0f, disc + halo * halo * 4.0f));
  }
  color.a = 1.0f;
  return color;
}

std::shared_ptr<CubeMap> CubeMap::Gradient(int size, const GradientSky& sky) {
  auto cube = std::make_shared<CubeMap>(size);
  for (int face = 0; face < kFaces; ++face) {
    Image& image = cube->faces_[static_cast<size_t>(face)];
    for (int y = 0; y < cube->size_; ++y) {
      for (int x = 0; x < cube->size_; ++x) {
        image.SetPixel(x, y, ToColor32(GradientColor(sky, cube->TexelDirection(face, x, y))));
      }
    }
  }
  return cube;
}

}  // namespace td
