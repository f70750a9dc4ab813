// Light: the sun, a directional light shining along its node's forward (+z), with a soft
// shadow map. The render system lights the scene with the first enabled one.
#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/scene/Component.h"

namespace td {

class RenderSystem;

class Light : public Component {
 public:
  glm::vec4 color{1.0f, 0.96f, 0.88f, 1.0f};
  float intensity = 1.0f;
  bool shadows = true;
  float shadowStrength = 0.75f;  ///< 0: shadows do not darken, 1: only ambient light in shadow
  float shadowBias = 0.05f;      ///< world units a surface is pushed toward the light, against acne

  /// Unit direction the light travels (from the sun toward the scene).
  glm::vec3 direction() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  ~Light() override;

 private:
  friend class RenderSystem;
  RenderSystem* system_ = nullptr;
  int registryIndex_ = -1;
};

}  // namespace td
