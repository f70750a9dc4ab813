// BombFactory: turns bomb templates into scene nodes: one shared low-poly mesh per kind, shared
// materials, the body and colliders, the kind's bomb component, its attached effect, its
// bomblets and the renderer of a skin's model change. The bomb manager makes one when it
// builds its pools; the hands, the skins preview and the snapshots draw the display models.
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

  /// The flat-shaded mesh of PARTS with LIGHT equal to the argument. Without lights it has the
  /// body (sub-mesh 0, which wears the skin) and, when there are trim parts, the trim (sub-mesh
  /// 1); the body's texture coordinates lay a skin's pattern on it, a tile every PATTERNTILE units.
  static std::shared_ptr<Mesh> MakeMesh(const std::vector<BombPart>& parts, bool light, float patternTile = 1.0f);
  /// The whole look of TEMPLATE in one mesh, as the hands hold it and the icons show it: the
  /// body with its bomblets (sub-mesh 0, the skin's), the trim and the lights (sub-mesh 1).
  static std::shared_ptr<Mesh> DisplayMesh(const BombTemplate& bomb);
  /// The materials a display mesh's renderer starts with: the body's (which a skin replaces)
  /// and the trim's.
  static std::vector<std::shared_ptr<Material>> DisplayMaterials();
  /// Name of the child that draws a skin's model change on a bomb or a display model.
  static constexpr const char* kDecorNode = "decor";

 private:
  const std::array<BombTemplate, BombManager::kBombTypeCount>& templates_;
  std::array<std::shared_ptr<Mesh>, BombManager::kBombTypeCount> bodies_;
  std::array<std::shared_ptr<Mesh>, BombManager::kBombTypeCount> lights_;
  std::array<std::shared_ptr<Mesh>, BombManager::kBombTypeCount> bomblets_;
  std::shared_ptr<Material> body_;
  std::shared_ptr<Material> trim_;
  std::shared_ptr<Material> light_;
  std::shared_ptr<Mesh> spark_;  ///< the particle of the attached effects
  bool lightOn_ = true;
};

}  // namespace td
