// The built-in test scene: a low-poly ground with a plinth, a tower of boxes lit by the sun,
// scenery fading into distance fog, and a gradient sky. Tests, the benchmark and
// `--scene test` show it.
#pragma once

#include <glm/vec3.hpp>
#include <vector>

namespace td {

class Camera;
class Light;
class MeshRenderer;
class Node;
class RenderSystem;
class Scene;

struct TestSceneOptions {
  int pieces = 48;              ///< boxes in the tower (the benchmark uses 2 000)
  bool staticBatching = false;  ///< merge the tower and scenery into static batches
  uint64_t seed = 7;
};

struct TestScene {
  Node* root = nullptr;
  Camera* camera = nullptr;
  Light* sun = nullptr;
  MeshRenderer* ground = nullptr;
  Node* tower = nullptr;
  std::vector<MeshRenderer*> pieces;  ///< the tower's boxes, bottom storey first
  glm::vec3 towerTop{0.0f};           ///< world centre of the tower's top face
};

/// Builds the scene under a new root "TestScene". With SYSTEM, also sets its fog, sky and
/// ambient colours (and batches when asked); without one only the nodes are made.
TestScene BuildTestScene(Scene& scene, RenderSystem* system, const TestSceneOptions& options = {});

}  // namespace td
