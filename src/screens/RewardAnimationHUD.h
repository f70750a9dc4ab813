// RewardAnimationHUD: the reward icon effect. Two pools of small icons (coins and gems), made
// once on a canvas drawn over every screen; a reward shows a burst of them where it is paid.
#pragma once

#include <array>
#include <glm/vec3.hpp>

#include "platform/scene/Component.h"

namespace td {

class Label;
class Node;
class RewardAnimationIcon;

class RewardAnimationHUD : public Component {
 public:
  /// The live effect of the game scene, or nullptr. Main thread only.
  static RewardAnimationHUD* Instance;

  static constexpr int kPoolSize = 12;
  static constexpr int kSortingOrder = 100;  ///< over every screen
  static constexpr float kIconSize = 72.0f;  ///< canvas units
  static constexpr const char* kController = "ui/anim/reward_icon.json";

  std::array<RewardAnimationIcon*, kPoolSize> reward_coins{};
  std::array<RewardAnimationIcon*, kPoolSize> reward_gems{};

  /// Builds the canvas and both pools under this node.
  void Awake() override;
  void OnDestroy() override;

  /// Starts the first min(COUNT, pool size) icons at POSITION (this canvas's units, from its
  /// bottom-left corner).
  void ShowRewardCoins(int count, const glm::vec3& position);
  void ShowRewardGems(int count, const glm::vec3& position);
  /// The same, the icons flying from POSITION to the currency bar's coin or gem counter while it
  /// is showing (else they drift as above).
  void FlyRewardCoins(int count, const glm::vec3& position);
  void FlyRewardGems(int count, const glm::vec3& position);

  /// Every icon still showing goes at once (the screen they belonged to has gone).
  void HideRewards();

  /// Where WIDGET's centre lies in this canvas's units (after a layout pass).
  glm::vec3 PositionOf(const Node& widget) const;

 private:
  RewardAnimationIcon* MakeIcon(const char* sprite, int index);
  static void Show(std::array<RewardAnimationIcon*, kPoolSize>& pool, int count, const glm::vec3& position,
                   const glm::vec3* target = nullptr);
  /// Where the bar's COUNTER stands, when it is showing.
  bool CounterAt(const Label* counter, glm::vec3& at) const;
};

}  // namespace td
