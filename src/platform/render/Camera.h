// Camera: a perspective view from its node, looking along the node's forward (+z) with the
// node's right (+x) to the right of the picture. Draws to the screen, or into its target
// texture when it has one (snapshots).
#pragma once

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>

#include "platform/render/Ray.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/Component.h"

namespace td {

class Light;
class RenderSettings;
class RenderSystem;

enum class CameraClear { skybox, solidColor, depthOnly };

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;   ///< vertical, degrees
  float nearClipPlane = 0.3f;  ///< world units
  float farClipPlane = 1000.0f;
  float roll = 0.0f;  ///< degrees about the view axis; positive turns the picture clockwise
  CameraClear clearFlags = CameraClear::skybox;
  glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};  ///< solid clear, and the sky when there is none
  std::shared_ptr<RenderTexture> targetTexture;          ///< nullptr: the screen
  float depth = 0.0f;                                    ///< cameras draw in increasing depth
  uint32_t cullingMask = 0xffffffffu;                    ///< node layers it draws
  /// A camera that shows a thing of its own (a studio for icons) may light it itself: this
  /// light (whether enabled or not) instead of the scene's sun, and these settings (ambient,
  /// fog, sky) instead of the scene's. nullptr: the scene's. Not owned; they outlive the camera.
  const Light* lightOverride = nullptr;
  const RenderSettings* settingsOverride = nullptr;

  /// Size of what it draws into: its target texture, else the screen (540 x 960 with no render system).
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  glm::mat4 worldToCameraMatrix() const;
  glm::mat4 projectionMatrix() const;
  glm::mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

  /// The ray from the near plane through PIXEL (origin bottom-left) into the scene.
  Ray ScreenPointToRay(const glm::vec2& pixel) const;
  /// Pixel position (origin bottom-left) and, in z, the distance in front of the camera.
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;

  /// The first enabled camera that draws to the screen (lowest depth), or nullptr.
  static Camera* Main(const Scene& scene);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  ~Camera() override;

 private:
  friend class RenderSystem;
  RenderSystem* system_ = nullptr;
  int registryIndex_ = -1;
};

/// The view matrix of an eye at POSITION turned by ROTATION, in the cameras' convention
/// (looking along +z, +x to the right). Mirrored against GL's: the back ends draw front
/// faces clockwise.
glm::mat4 ViewMatrix(const glm::vec3& position, const glm::quat& rotation);

/// The rotation whose forward (+z) is FORWARD and whose up is as near UP as it can be.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0.0f, 1.0f, 0.0f));

}  // namespace td
