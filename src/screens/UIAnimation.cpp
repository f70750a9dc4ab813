/*
 * Plays a screen's show or hide state and schedules the matching switch-off. The public calls
 * differ only in the state name and start time they hand to Show or Hide. Both cancel the pending
 * switch-off, wake the needed components and queue a new one, so the latest call decides how the
 * screen ends up.
 */
#include "screens/UIAnimation.h"

#include "platform/anim/Animator.h"
#include "platform/scene/Node.h"
#include "platform/system/Log.h"
#include "platform/ui/Label.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/ScrollView.h"

namespace td {

void UIAnimation::Awake() {
  anim = node().GetComponent<Animator>();
  if (anim == nullptr)
    Log::Warning("Screen %s has no animator: it shows and hides without moving", node().name().c_str());
  CollectChildren();
}

void UIAnimation::CollectChildren() {
  // The lists hold plain pointers, so they are rebuilt from empty; the true passed below takes in
  // widgets on inactive nodes too.
  childAnims.clear();
  childTexts.clear();
  childScrolls.clear();
  masks.clear();
  node().GetComponentsInChildren(childAnims, true);
  node().GetComponentsInChildren(childTexts, true);
  node().GetComponentsInChildren(childScrolls, true);
  node().GetComponentsInChildren(masks, true);
  rectMask = node().GetComponentInChildren<RectMask>(true);
}

void UIAnimation::ShowUI(bool prewarmed) { Show("show", prewarmed ? 1.0f : 0.0f); }
void UIAnimation::ShowUI_left() { Show("show_l", 0.0f); }
void UIAnimation::ShowUI_right() { Show("show_r", 0.0f); }
void UIAnimation::HideUI(bool prewarmed) { Hide("hide", prewarmed ? 1.0f : 0.0f); }
void UIAnimation::HideUI_left() { Hide("hide_l", 0.0f); }
void UIAnimation::HideUI_right() { Hide("hide_r", 0.0f); }

void UIAnimation::Show(const char* state, float normalizedTime) {
  // Without this, a hide from less than disableAnimTime ago would still run DisableAll and blank
  // the screen just shown.
  CancelInvoke();
  if (anim != nullptr) {
    anim->SetEnabled(true);
    anim->Play(state, 0, normalizedTime);
  }
  for (Animator* animator : childAnims) animator->SetEnabled(true);
  for (Label* label : childTexts) label->SetEnabled(true);
  for (ScrollView* scroll : childScrolls) scroll->SetEnabled(true);
  for (Mask* mask : masks) mask->SetEnabled(true);
  if (rectMask != nullptr) rectMask->SetEnabled(true);
  // Only the screen's own animator stops after a show. A disableAnimTime shorter than the show
  // state would stop it partway through the movement.
  Invoke("DisableAnim", &UIAnimation::DisableAnim, disableAnimTime);
}

void UIAnimation::Hide(const char* state, float normalizedTime) {
  CancelInvoke();
  if (anim != nullptr) {
    anim->SetEnabled(true);
    anim->Play(state, 0, normalizedTime);
  }
  // Labels, scroll views and masks are left as they are: on a visible screen they stay on until
  // DisableAll, and on one already switched off they do not come back.
  for (Animator* animator : childAnims) animator->SetEnabled(true);
  Invoke("DisableAll", &UIAnimation::DisableAll, disableAnimTime);
}

void UIAnimation::DisableAnim() {
  if (anim != nullptr) anim->SetEnabled(false);
}

void UIAnimation::DisableAll() {
  if (anim != nullptr) anim->SetEnabled(false);
  for (Animator* animator : childAnims) animator->SetEnabled(false);
  for (Label* label : childTexts) label->SetEnabled(false);
  for (ScrollView* scroll : childScrolls) scroll->SetEnabled(false);
  for (Mask* mask : masks) mask->SetEnabled(false);
  if (rectMask != nullptr) rectMask->SetEnabled(false);
}

}  // namespace td
