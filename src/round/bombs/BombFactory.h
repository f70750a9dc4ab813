// BombFactory: turns bomb templates into scene nodes: one shared low-poly mesh per kind, shared
// materials, the body and colliders, the kind's bomb component, its attached effect and its
// bomblets. The bomb manager makes one when it builds its pools.
#pragma once

#include <array>
#include <glm/vec3.hpp>
#include <memory>

#include "round/bombs/BombManager.h"
#include "round/bombs/BombTemplate.h"

namespace td {

class Material;
class Mesh;
class Node;
class Scene;

class BombFactory {
 public:
  /// TEMPLATES must outlive the factory.
  explicit BombFactory(const std::array<BombTemplate, BombManager::kBombTypeCount>& templates);

  /// A bomb of KIND (0..5) under PARENT, woken whole (the bomb component finds its parts),
  /// hidden at ObjectHide + HIDEOFFSET with its colliders and renderers off.
  Node& Create(Scene& scene, Node* parent, int kind, const glm::vec3& hideOffset) const;

  /// Blinks the bombs' lights (one shared material): on for half of each second of TIME.
  void Blink(double time);

  /// The flat-shaded mesh of PARTS (those with LIGHT equal to the argument), in one sub-mesh.
  static std::shared_ptr<Mesh> MakeMesh(const std::vector<BombPart>& parts, bool light);

 private:
  const std::array<BombTemplate, BombManager::kBombTypeCount>& templates_;
  std::array<std::shared_ptr<Mesh>, BombManager::kBombTypeCount> bodies_;
  std::array<std::shared_ptr<Mesh>, BombManager::kBombTypeCount> lights_;
  std::array<std::shared_ptr<Mesh>, BombManager::kBombTypeCount> bomblets_;
  std::shared_ptr<Material> body_;
  std::shared_ptr<Material> light_;
  std::shared_ptr<Mesh> spark_;  ///< the particle of the attached effects
  bool lightOn_ = true;
};

}  // namespace td
