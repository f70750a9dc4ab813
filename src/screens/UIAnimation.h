// UIAnimation: one screen's show and hide. It plays the screen animator's "show" / "hide"
// states (or the sliding "_l" / "_r" variants) and, once the animation has had time to finish,
// switches off the screen's animators, labels, scroll views and masks so a hidden screen costs
// nothing per frame. A newer show or hide cancels the older one's pending switch-off.
#pragma once

#include <vector>

#include "platform/scene/Component.h"

namespace td {

class Animator;
class Label;
class Mask;
class RectMask;
class ScrollView;

class UIAnimation : public Component {
 public:
  static constexpr float kDisableAnimTime = 1.5f;

  Animator* anim = nullptr;           ///< the screen's own animator (same node)
  std::vector<Animator*> childAnims;  ///< every animator of the screen, anim included
  std::vector<Label*> childTexts;
  std::vector<ScrollView*> childScrolls;
  std::vector<Mask*> masks;
  RectMask* rectMask = nullptr;              ///< the first rectangular clip under the screen, or none
  float disableAnimTime = kDisableAnimTime;  ///< seconds from a show or hide to the switch-off

  /// Collects the lists.
  void Awake() override;
  /// Collects them again: a screen that adds widgets after creation (a grid made from content)
  /// calls it so they show and hide with the screen.
  void CollectChildren();

  /// Plays "show" from the start, or from its end when PREWARMED (the final pose at once).
  void ShowUI(bool prewarmed);
  void ShowUI_left();
  void ShowUI_right();
  /// Plays "hide" from the start, or from its end when PREWARMED.
  void HideUI(bool prewarmed);
  void HideUI_left();
  void HideUI_right();

 private:
  void Show(const char* state, float normalizedTime);
  void Hide(const char* state, float normalizedTime);
  void DisableAnim();  ///< the show tail's switch-off: the screen's own animator only
  void DisableAll();   ///< the hide tail's switch-off: everything
};

}  // namespace td
