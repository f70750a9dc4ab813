// RenderBackend: what the render system asks of a graphics back end: draw one camera's
// prepared view into a target, read a target back, present. The GL back end draws; the
// null back end keeps nothing but the clear colours, so read-backs are plain images.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/Image.h"

namespace td {

class Material;
class Mesh;
class RenderSettings;
class RenderTexture;

/// The model matrix of draws already in world space (static batches).
inline const glm::mat4 kIdentityModel{1.0f};

/// One draw: a range of a mesh's indices with a material and a model matrix.
struct DrawItem {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  /// The node's cached world matrix (or kIdentityModel), not a copy: the items are sorted,
  /// and nothing moves a node while a view is drawn.
  const glm::mat4* model = &kIdentityModel;
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  float distance = 0.0f;  ///< from the camera, for sorting transparent draws
};

/// Everything one camera's picture needs, prepared by the render system. The lists are owned
/// by the render system and live until the next view.
struct RenderView {
  const RenderTexture* target = nullptr;  ///< never nullptr: the screen is a render texture too
  int width = 1;
  int height = 1;
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::vec3 cameraPosition{0.0f};
  CameraClear clear = CameraClear::skybox;
  glm::vec4 background{0.0f, 0.0f, 0.0f, 1.0f};
  const RenderSettings* settings = nullptr;

  bool hasSun = false;
  glm::vec3 sunDirection{0.0f, -1.0f, 0.0f};  ///< the way the light travels, unit length
  glm::vec3 sunColor{1.0f};                   ///< colour times intensity
  bool shadows = false;
  float shadowStrength = 0.0f;
  float shadowBias = 0.0f;
  glm::mat4 shadowViewProjection{1.0f};
  float shadowWorldSize = 1.0f;  ///< world units across the shadow map's wider side

  const std::vector<DrawItem>* opaque = nullptr;       ///< sorted by material
  const std::vector<DrawItem>* transparent = nullptr;  ///< sorted far to near
  const std::vector<DrawItem>* shadowCasters = nullptr;
};

/// The graphics interface a back end draws with and its version (the settings choose a
/// device's first quality level by it).
struct GraphicsApi {
  enum class Kind { none, openGL, openGLES, metal };
  Kind kind = Kind::none;  ///< none: nothing is drawn (the headless back end)
  int major = 0;
  int minor = 0;
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  /// The graphics interface in use ("OpenGL 3.3" or "null").
  virtual const char* name() const = 0;
  /// The interface and the version of the context (none for a back end that draws nothing).
  virtual GraphicsApi api() const { return {}; }
  /// Around the cameras of one RenderSystem::Render.
  virtual void BeginFrame() {}
  virtual void EndFrame() {}
  virtual void DrawView(const RenderView& view) = 0;
  /// Makes MESH's buffers now, so that drawing it later allocates nothing (a back end that
  /// keeps nothing ignores it).
  virtual void Upload(const Mesh& mesh) { (void)mesh; }
  /// Binds TARGET for drawing on top of what the cameras drew (the UI uses this).
  virtual void BeginOverlay(const RenderTexture& target) { (void)target; }
  /// Reads TARGET's colour into OUT (resized to the target, row 0 at the bottom).
  virtual bool ReadPixels(const RenderTexture& target, Image& out) = 0;
  /// GPU time of a recent frame in milliseconds, or -1 where it cannot be measured.
  virtual double gpuMilliseconds() const { return -1.0; }
};

}  // namespace td
