/*
 * Mirrors the round's HudView onto the IngameHUD widgets and passes stack button presses to the
 * live round. Awake looks the widgets up once and leaves a null pointer for whatever the layout
 * lacks, so each later use is guarded. LateUpdate compares the view with the copies of what was
 * last shown, so a widget changed from elsewhere would not be corrected until its value in the
 * view changes.
 */
#include "ui/IngameScreen.h"

#include <cstdio>
#include <cstring>

#include "platform/anim/Animator.h"
#include "platform/scene/Node.h"
#include "platform/ui/ActionRegistry.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UIImage.h"
#include "screens/GameHUD.h"
#include "screens/UIAnimation.h"
#include "screens/UIManager.h"

namespace td {
namespace {

// The stack number is a template argument, so the lambda captures nothing. The round is looked up
// at the press, not at registration, and a press without a live round is ignored.
template <int Stack>
void RegisterStack(ActionRegistry& actions, const char* name) {
  actions.Register(name, [] {
    if (IngameLogic::Instance != nullptr) IngameLogic::Instance->SelectBombID(Stack);
  });
}

}  // namespace

void IngameScreen::RegisterActions(ActionRegistry& actions) {
  RegisterStack<0>(actions, "IngameLogic.SelectBomb0");
  RegisterStack<1>(actions, "IngameLogic.SelectBomb1");
  RegisterStack<2>(actions, "IngameLogic.SelectBomb2");
}

void IngameScreen::Awake() {
  UIAnimation* screen = UIManager::Screen(UIManager::id::IngameHUD);
  Node* panel = screen != nullptr ? screen->node().Find("Panel") : nullptr;
  if (panel == nullptr) return;
  if (Node* bar = panel->Find("Progress")) {
    progress_ = bar->GetComponent<Slider>();
    if (Node* text = bar->Find("Text")) progressText_ = text->GetComponent<Label>();
  }
  if (Node* row = panel->Find("Stacks")) stackRow_ = row->GetComponent<Animator>();
  for (int i = 0; i < IngameLogic::kStackWidgets; ++i) {
    char path[24];
    std::snprintf(path, sizeof(path), "Stacks/Stack%d", i);
    StackWidgets& w = stacks_[static_cast<size_t>(i)];
    w.node = panel->Find(path);
    if (w.node == nullptr) continue;
    Node* icon = w.node->Find("Icon");
    // A stack without an "Icon" child uses an image on the stack node itself.
    w.icon = icon != nullptr ? icon->GetComponent<UIImage>() : w.node->GetComponent<UIImage>();
    w.anim = w.node->GetComponent<Animator>();
    if (Node* count = w.node->Find("Count")) w.count = count->GetComponent<Label>();
  }
}

void IngameScreen::LateUpdate() {
  const IngameLogic* round = IngameLogic::Instance;
  if (round == nullptr) return;
  const IngameLogic::HudView& view = round->hud();
  if (progress_ != nullptr && (view.sliderMax != maxShown_ || view.sliderValue != valueShown_)) {
    maxShown_ = view.sliderMax;
    valueShown_ = view.sliderValue;
    // A maximum of zero or less becomes 1, so the slider does not get an empty range.
    progress_->SetRange(0.0f, view.sliderMax > 0.0f ? view.sliderMax : 1.0f);
    progress_->SetValueWithoutNotify(view.sliderValue);
  }
  if (progressText_ != nullptr && std::strcmp(progressShown_.data(), view.progressText.data()) != 0) {
    progressShown_ = view.progressText;
    progressText_->SetText(progressShown_.data());
  }
  // Every round sets the icons and the row's layout afresh: a level with as many stacks as the
  // one before may bring other kinds, and a skin worn between rounds changes the icons.
  const bool newRound = view.round != roundShown_;
  if (newRound) {
    roundShown_ = view.round;
    if (stackRow_ != nullptr && !view.stackLayout.empty()) stackRow_->Play(view.stackLayout, 0, 1.0f);
  }
  for (size_t i = 0; i < stacks_.size(); ++i) {
    StackWidgets& w = stacks_[i];
    const IngameLogic::StackWidget& s = view.stacks[i];
    if (w.node == nullptr) continue;
    // Binding again also clears the remembered trigger and count, so the checks below write them
    // afresh: a count of "5" carried into a new round is set again although the text is the same.
    if (!w.bound || w.active != s.active || newRound) {
      w.bound = true;
      w.active = s.active;
      w.node->SetActive(s.active);
      w.trigger = {};
      w.count_shown[0] = '\0';
      if (w.icon != nullptr) GameHUD::ShowBombIcon(*w.icon, s.bombType, s.icon);
    }
    // A hidden stack skips count and trigger; turning active again passes through the block above,
    // which makes both due.
    if (!s.active) continue;
    if (w.count != nullptr && std::strcmp(w.count_shown.data(), s.count.data()) != 0) {
      w.count_shown = s.count;
      w.count->SetText(w.count_shown.data());
    }
    // An empty trigger leaves the remembered one in place, so the same trigger arriving after an
    // empty one does not play again. The remembered trigger is a string_view, so the text it
    // points to must stay alive between frames.
    if (w.anim != nullptr && s.trigger != w.trigger && !s.trigger.empty()) {
      w.trigger = s.trigger;
      w.anim->Play(s.trigger, 0, 0.0f);
    }
  }
}

}  // namespace td
