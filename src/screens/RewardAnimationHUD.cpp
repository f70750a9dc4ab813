/*
 * Plays reward animations with fixed pools of coin and gem icons on a canvas of its own. Awake
 * creates the icons switched off, and Show places and starts as many as a reward asks for. The Fly
 * methods add the matching GameHUD counter as the target when it is visible; otherwise the icons
 * play without one. Each reward takes its pool from the first icon again, so one that follows
 * quickly reuses icons still in motion.
 */
#include "screens/RewardAnimationHUD.h"

#include <algorithm>
#include <string>

#include "platform/anim/AnimationLibrary.h"
#include "platform/anim/Animator.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"
#include "screens/GameHUD.h"
#include "screens/RewardAnimationIcon.h"

namespace td {

RewardAnimationHUD* RewardAnimationHUD::Instance = nullptr;

void RewardAnimationHUD::Awake() {
  Instance = this;
  // The sorting order is set only on a canvas added here; one already on the node keeps its own.
  if (node().GetComponent<Canvas>() == nullptr) node().AddComponent<Canvas>().sortingOrder = kSortingOrder;
  if (node().GetComponent<CanvasScaler>() == nullptr) node().AddComponent<CanvasScaler>();
  for (int i = 0; i < kPoolSize; ++i) {
    reward_coins[static_cast<size_t>(i)] = MakeIcon("coin", i);
    reward_gems[static_cast<size_t>(i)] = MakeIcon("gem", i);
  }
}

void RewardAnimationHUD::OnDestroy() {
  // Another HUD may have registered itself since, and its entry must stay.
  if (Instance == this) Instance = nullptr;
}

RewardAnimationIcon* RewardAnimationHUD::MakeIcon(const char* sprite, int index) {
  Node& icon = scene().CreateNode(std::string(sprite) + std::to_string(index), &node());
  RectTransform& rect = icon.AddComponent<RectTransform>();
  // Anchored to the bottom-left corner, the same origin PositionOf measures from.
  rect.anchorMin = rect.anchorMax = {0.0f, 0.0f};
  rect.sizeDelta = {kIconSize, kIconSize};
  UIImage& image = icon.AddComponent<UIImage>();
  image.SetSprite(sprite);
  // The icons pass over other widgets and must not catch the touches meant for them.
  image.raycastTarget = false;
  Animator* anim = nullptr;
  // Without an animation library the icon gets no animator, and its logic receives a null one.
  if (AnimationLibrary* library = scene().GetSystem<AnimationLibrary>()) {
    anim = &icon.AddComponent<Animator>();
    anim->SetController(library->Get(kController));
  }
  RewardAnimationIcon& logic = icon.AddComponent<RewardAnimationIcon>();
  logic.anim = anim;
  icon.SetActive(false);
  return &logic;
}

void RewardAnimationHUD::Show(std::array<RewardAnimationIcon*, kPoolSize>& pool, int count, const glm::vec3& position,
                              const glm::vec3* target) {
  // Limited to the pool size, so a larger reward shows kPoolSize icons; zero or a negative count
  // starts none.
  const int n = std::min(count, kPoolSize);
  for (int i = 0; i < n; ++i) {
    RewardAnimationIcon* icon = pool[static_cast<size_t>(i)];
    if (icon == nullptr) continue;
    icon->SetInitPos(position);
    if (target != nullptr) {
      icon->StartAnimation(*target);
    } else {
      icon->StartAnimation();
    }
  }
}

// The position is written only on success, so callers must check the result before using it.
bool RewardAnimationHUD::CounterAt(const Label* counter, glm::vec3& at) const {
  // A hidden screen's labels are switched off once its hide has played.
  if (counter == nullptr || !counter->isActiveAndEnabled()) return false;
  at = PositionOf(counter->node());
  return true;
}

// The target is measured once, at the call. With no HUD or a hidden counter, a null target selects
// the animation without a destination.
void RewardAnimationHUD::FlyRewardCoins(int count, const glm::vec3& position) {
  glm::vec3 to(0.0f);
  const GameHUD* hud = GameHUD::Instance;
  const bool fly = hud != nullptr && CounterAt(hud->text_coins, to);
  Show(reward_coins, count, position, fly ? &to : nullptr);
}

void RewardAnimationHUD::FlyRewardGems(int count, const glm::vec3& position) {
  glm::vec3 to(0.0f);
  const GameHUD* hud = GameHUD::Instance;
  const bool fly = hud != nullptr && CounterAt(hud->text_gems, to);
  Show(reward_gems, count, position, fly ? &to : nullptr);
}

void RewardAnimationHUD::ShowRewardCoins(int count, const glm::vec3& position) { Show(reward_coins, count, position); }
void RewardAnimationHUD::ShowRewardGems(int count, const glm::vec3& position) { Show(reward_gems, count, position); }

// At a canvas scale of 2, a widget centred at pixel (600, 1000) gives (300, 500). A scale that is
// not positive counts as 1, which avoids dividing by zero, and a widget without a rectangle gives
// the origin.
glm::vec3 RewardAnimationHUD::PositionOf(const Node& widget) const {
  const RectTransform* rect = widget.GetComponent<RectTransform>();
  if (rect == nullptr) return glm::vec3(0.0f);
  // Screen pixels over this canvas's scale: the canvas spans the screen from its bottom-left.
  const float scale = node().lossyScale().x > 0.0f ? node().lossyScale().x : 1.0f;
  const glm::vec2 centre = rect->screenRect().center();
  return {centre.x / scale, centre.y / scale, 0.0f};
}

void RewardAnimationHUD::HideRewards() {
  for (auto* pool : {&reward_coins, &reward_gems}) {
    for (RewardAnimationIcon* icon : *pool) {
      // Idle icons are inactive and are passed over, so Hide reaches only those in use.
      if (icon != nullptr && icon->node().activeSelf()) icon->Hide();
    }
  }
}

}  // namespace td
