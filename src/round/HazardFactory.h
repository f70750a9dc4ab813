// HazardFactory: makes the scene nodes of gas barrels, liquid blobs and bystander figures from
// plain descriptions, with their renderers, bodies and colliders. Level content and tests
// place hazards and figures through it.
#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>

namespace td {

class Barrel;
class Humanoid;
class Liquid;
class Material;
class Node;
class Scene;

struct BarrelSpec {
  glm::vec3 position{0.0f};  ///< centre of the cylinder, in the parent's coordinates
  float radius = 0.8f;       ///< of the cylinder (units)
  float halfHeight = 1.2f;
  float mass = 40.0f;
  float health = 10.0f;
  float blastRadius = 18.0f;
  float blastDamage = 30.0f;
  float blastForce = 60.0f;
  glm::vec4 color{0.87f, 0.13f, 0.13f, 1.0f};
  int layer = 0;
};

struct LiquidSpec {
  glm::vec3 position{0.0f};  ///< centre, in the parent's coordinates
  float radius = 1.5f;
  glm::vec4 color{0.19f, 0.5f, 0.82f, 0.85f};
  int layer = 0;
};

struct FigureSpec {
  glm::vec3 position{0.0f};  ///< the feet, in the parent's coordinates
  float health = 50.0f;
  float mass = 60.0f;  ///< of the standing capsule
  int layer = 0;
};

class HazardFactory {
 public:
  /// Capsule of a standing figure: radius and height (units) of a model of height 1.
  static constexpr float kFigureRadius = 0.35f;
  static constexpr float kFigureHeight = 1.85f;

  /// A barrel under PARENT drawn with MATERIAL (shared), prepared.
  static Barrel& CreateBarrel(Scene& scene, Node* parent, const BarrelSpec& spec,
                              const std::shared_ptr<Material>& material);
  static Liquid& CreateLiquid(Scene& scene, Node* parent, const LiquidSpec& spec,
                              const std::shared_ptr<Material>& material);
  /// A figure under PARENT; its model comes from HumanoidSkins at preparation.
  static Humanoid& CreateFigure(Scene& scene, Node* parent, const FigureSpec& spec);
};

}  // namespace td
