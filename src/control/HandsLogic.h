// HandsLogic: the first-person hands in front of the game camera during a round. They hold the
// bomb of the selected stack, throw it, hold up the detonator while generic bombs wait and
// press it when they are fired, take the "like" pose when the level is won, trail the camera's
// moves, and carry the points bombs are thrown from. Hand 0 holds the detonator, hand 1 the bomb.
#pragma once

#include <array>
#include <glm/vec3.hpp>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"
#include "round/bombs/BombManager.h"

namespace td {

class MeshCollider;
class MeshRenderer;
class Node;
class SkinnedMeshRenderer;
class StateAnimator;

class HandsLogic : public Component, public BombManager::ThrowOrigin {
 public:
  /// The live hands of the game scene, or nullptr. Main thread only.
  static HandsLogic* Instance;

  static constexpr int kKinds = BombManager::kBombTypeCount;
  static constexpr int kAnimatedKinds = 5;   ///< gen .. rocket have their own animations
  static constexpr float kIdleDelay = 0.5f;  ///< seconds from a throw to the next bomb in the hand
  static constexpr float kMaxTrail = 0.06f;  ///< farthest the hands trail behind the anchor (world units)

  // Animation names: a name is both the trigger and the state it leads to.
  static constexpr std::array<std::string_view, kAnimatedKinds> animIdle{"gen_idle", "black_idle", "mul_idle",
                                                                         "ball_idle", "rocket_idle"};
  static constexpr std::array<std::string_view, kAnimatedKinds> animThrow{"gen_throw", "black_throw", "mul_throw",
                                                                          "ball_throw", "rocket_throw"};
  static constexpr std::array<std::string_view, 3> various_names{"hidden", "like", "press"};

  /// Animation controllers among the children in hierarchy order: 0 detonator hand, 1 bomb hand.
  std::vector<StateAnimator*> anim_hands;
  /// The gloves, which wear the hand skin, and the renderers of its model change under each.
  std::vector<SkinnedMeshRenderer*> rends;
  std::vector<MeshRenderer*> rend_decors;
  /// Held bomb models by kind (set in the scene; not owned) and their nodes.
  std::array<MeshRenderer*, kKinds> rend_bombs{};
  /// Under each held bomb of a kind with skins, the renderer of its skin's model change (set in
  /// the scene; shown and hidden with the bomb).
  std::array<MeshRenderer*, kKinds> rend_bomb_decors{};
  std::array<Node*, kKinds> bombTransforms{};
  /// Points each kind is thrown from (set in the scene; not owned).
  std::array<Node*, kKinds> bombThrowTransforms{};
  /// The detonator model (set in the scene) and its collider, which the touch input hits.
  MeshRenderer* rend_detonator = nullptr;
  MeshCollider* col_detonator = nullptr;
  /// The anchor the hands trail (set in the scene; a sibling of the hands under the camera).
  Node* floatTransform = nullptr;

  Node* thisTransform = nullptr;
  glm::vec3 curPos{0.0f};
  glm::vec3 tarPos{0.0f};
  bool enableLerp = false;
  int bombType = 0;
  int stackID = 0;
  bool noBombs = false;
  bool isDetonator = false;
  bool isSuccess = false;

  /// Also hands itself to the bomb manager as the place bombs are thrown from.
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void LateUpdate() override;

  /// Round start, before the first stack is selected.
  void PrepareHands();
  /// The selected stack changed to one of TYPE.
  void SetHandsType(BombType type);
  void HandsThrow();
  /// A generic bomb was placed while no detonation runs: the detonator shows with the next idle.
  void ShowDetonator();
  /// The placed bombs are being fired.
  void SetDetonator();
  void SetNoBombs();
  void FinishSuccess();
  /// Lowers the hands; with PREWARM at once.
  void HideHands(bool prewarm);
  void HandsIdle();
  void ShowBomb();
  /// The point the held kind is thrown from (nullptr without hands content).
  Node* BombTransform() const override;

  /// The detonator's renderer and collider are on.
  bool DetonatorShown() const;
  /// The held model of KIND is drawn.
  bool BombShown(int kind) const;

 private:
  void OfferThrowOrigin();
  StateAnimator* Hand(int index) const;
  void Fire(int hand, std::string_view name);
  void Throw(int hand, std::string_view name);
  void SetDetonatorShown(bool shown);
  void SetBombShown(int kind, bool shown);
  int CurrentBombCount() const;
  static int AnimKind(int kind);
};

}  // namespace td
