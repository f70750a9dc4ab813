// HumanoidSkins: the catalogue of bystander figures: body models (segment figures whose bones
// are bodies held by joints), hats (entry 0 is the bare head) and body colours, with the idle
// clips the models play. The game scene holds one; the catalogue is made once at start-up.
#pragma once

#include <array>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "round/PoseClip.h"

namespace td {

class Material;
class Mesh;
class Node;

class HumanoidSkins : public Component {
 public:
  /// The live catalogue of the game scene, or nullptr. Main thread only.
  static HumanoidSkins* Instance;

  static constexpr int kIdleCount = 7;  ///< idle states "idle0" .. "idle6"

  /// A body model: a segment figure of capsules and a ball head, built to these proportions.
  struct FigureModel {
    std::string name;
    float height = 1.0f;                                         ///< scale of lengths (1: about 1.8 units tall)
    float width = 1.0f;                                          ///< scale of girths
    std::array<std::shared_ptr<Mesh>, kFigureBoneCount> meshes;  ///< one a bone, made with the catalogue
  };
  /// A hat: its mesh (nullptr: nothing on the head).
  struct HatModel {
    std::string name;
    std::shared_ptr<Mesh> mesh;
  };

  void Awake() override;
  void OnDestroy() override;

  /// Builds the game's own catalogue: 3 models, 5 hats (bare, cap, hard hat, cowboy hat,
  /// beanie), 4 body colours and the idle clips. Called by Awake when the catalogue is empty.
  void MakeDefaultCatalogue();

  /// Builds model ID under PARENT as a prefab is instantiated: the model root (with its clip
  /// player), a "Ragdoll" root marked RootRagdoll whose bone nodes carry kinematic bodies,
  /// switched-off sphere colliders and joints, and the HatPos anchor on the head. The bones
  /// are on LAYER. Returns the model root.
  Node& InstantiateFigure(int id, Node& parent, int layer) const;
  /// Builds hat ID under PARENT; the bare head is an empty node.
  Node& InstantiateHat(int id, Node& parent) const;

  std::vector<FigureModel> obj_humanoids;
  std::vector<HatModel> obj_hats;
  std::vector<std::shared_ptr<Material>> mat_bodies;
  std::shared_ptr<Material> mat_skin;  ///< the head
  std::shared_ptr<Material> mat_hat;   ///< hats keep their vertex colours
  std::vector<PoseClip> idleClips;
};

}  // namespace td
