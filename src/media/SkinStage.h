// SkinStage: a small photo studio far below the world, on a layer of its own: a camera that
// renders into a texture, and one display model a skin category (the five bomb kinds, the
// hands, the bonus bomb, the chest), each with the renderer of a skin's model change under it. One model
// stands at a time, turned to show itself off and framed to fit the picture. The studio has
// its own light and ambient: a skin looks the same in its icon and its preview whatever the
// weather outside. The snapshots and the skins screen's preview each have one.
#pragma once

#include <array>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

namespace td {

class Camera;
class Material;
class Mesh;
class MeshRenderer;
class Node;
class RenderSettings;
class RenderTexture;
class Scene;

class SkinStage {
 public:
  /// The stage's layer: only its camera draws it, and it draws nothing else.
  static constexpr int kLayer = 19;
  static constexpr uint32_t kLayerMask = 1u << kLayer;
  /// The models: bomb kinds 0 to 4, the hands (5), the bonus bomb (6) and the chest (7).
  static constexpr int kHandsModel = 5;
  static constexpr int kBonusModel = 6;
  static constexpr int kChestModel = 7;
  static constexpr int kModels = 8;

  /// Builds the stage as a child of PARENT at AT (far from everything else), rendering into a
  /// PIXELS x PIXELS texture. MESHES are the display models by model index (nullptr: none);
  /// each is drawn with its own body and trim materials.
  SkinStage(Scene& scene, Node& parent, const char* name, const glm::vec3& at, int pixels,
            const std::array<std::shared_ptr<Mesh>, kModels>& meshes);
  ~SkinStage();

  Camera& camera() const { return *camera_; }
  const std::shared_ptr<RenderTexture>& target() const { return target_; }
  /// The body and decor renderers of model INDEX (nullptr when it has no mesh).
  MeshRenderer* body(int index) const;
  MeshRenderer* decor(int index) const;
  /// Model INDEX (one the stage was built with) becomes MESH, framed anew.
  void SetMesh(int index, std::shared_ptr<Mesh> mesh);

  /// Shows model INDEX alone (-1: none), posed and framed; turned YAWDEGREES further about its
  /// upright axis (the preview turns it).
  void Show(int index, float yawDegrees = 0.0f);
  int shown() const { return shown_; }

 private:
  struct Model {
    Node* pose = nullptr;  ///< turned to show the model off, around its centre
    MeshRenderer* body = nullptr;
    MeshRenderer* decor = nullptr;
    glm::vec3 centre{0.0f};
    float radius = 1.0f;
  };

  Node* root_ = nullptr;
  Node* cameraNode_ = nullptr;
  Camera* camera_ = nullptr;
  std::shared_ptr<RenderTexture> target_;
  std::unique_ptr<RenderSettings> studio_;  ///< the studio's ambient; no fog
  std::array<Model, kModels> models_{};
  int shown_ = -1;
};

}  // namespace td
