// CubeMap: six square faces seen from the centre, used for the sky ("_Skybox") and the
// reflection map. Faces are stored in GL's order and orientation (+X, -X, +Y, -Y, +Z, -Z;
// row 0 of a face is its t = 0 edge), so a back end uploads them as they are.
#pragma once

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>

#include "platform/render/GpuResource.h"
#include "platform/render/Image.h"

namespace td {

/// A sky that fades from the horizon up to the zenith and down to the nadir, with a glow
/// around the sun.
struct GradientSky {
  glm::vec4 zenith{0.25f, 0.48f, 0.85f, 1.0f};
  glm::vec4 horizon{0.78f, 0.87f, 0.95f, 1.0f};
  glm::vec4 nadir{0.55f, 0.60f, 0.62f, 1.0f};
  glm::vec3 sunDirection{0.0f, 1.0f, 0.0f};  ///< towards the sun (unit length or zero for no glow)
  glm::vec4 sunColor{1.0f, 0.95f, 0.8f, 1.0f};
  float sunGlow = 0.35f;                      ///< strength of the glow around the sun, 0 for none
  glm::vec3 moonDirection{0.0f, 1.0f, 0.0f};  ///< towards the moon (unit length)
  glm::vec4 moonColor{0.92f, 0.93f, 0.86f, 1.0f};
  float moonRadius = 0.0f;  ///< the moon's disc, radians across its half; 0 for no moon
};

class CubeMap {
 public:
  static constexpr int kFaces = 6;

  /// Six SIZE x SIZE faces (at least 1), transparent black.
  explicit CubeMap(int size);
  /// The cube map of SKY with faces of SIZE pixels.
  static std::shared_ptr<CubeMap> Gradient(int size, const GradientSky& sky);
  /// The colour of SKY in DIRECTION (need not be unit length), without making a cube map.
  static glm::vec4 GradientColor(const GradientSky& sky, const glm::vec3& direction);

  int size() const { return size_; }
  const Image& face(int index) const { return faces_[static_cast<size_t>(index)]; }
  Image& mutableFace(int index) { return faces_[static_cast<size_t>(index)]; }
  void Apply() { ++version_; }
  uint32_t version() const { return version_; }

  /// The direction through the centre of texel (X, Y) of face FACE.
  glm::vec3 TexelDirection(int face, int x, int y) const;
  /// The nearest texel in DIRECTION, as a float colour.
  glm::vec4 Sample(const glm::vec3& direction) const;

  const GpuSlot& gpu() const { return gpu_; }

 private:
  int size_;
  std::array<Image, kFaces> faces_;
  uint32_t version_ = 1;
  GpuSlot gpu_;
};

}  // namespace td
