#include "ui/HelpLogic.h"

#include "core/GameData.h"
#include "media/AudioManager.h"
#include "platform/anim/Animator.h"
#include "platform/input/TouchInput.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"
#include "platform/system/Assert.h"
#include "platform/ui/UIImage.h"
#include "screens/UIAnimation.h"
#include "screens/UIManager.h"

namespace td {
namespace {

constexpr const char* kShowState = "show";
constexpr const char* kOffState = "off";
constexpr const char* kHintPaths[2] = {"Panel/Aim", "Panel/Throw"};

void Play(Animator* anim, const char* state) {
  if (anim == nullptr) return;
  anim->SetEnabled(true);
  anim->Play(state, 0, 0.0f);
}

}  // namespace

HelpLogic* HelpLogic::Instance = nullptr;

void HelpLogic::Awake() {
  Instance = this;
  input_ = scene().GetSystem<TouchInput>();
  // Per-frame work only while the hints are up.
  SetEnabled(false);
}

void HelpLogic::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void HelpLogic::Bind() {
  if (bound_ || UIManager::Instance == nullptr) return;
  bound_ = true;
  UIAnimation* screen = UIManager::Screen(UIManager::id::Help);
  if (screen == nullptr) return;
  for (int i = 0; i < 2; ++i) {
    Node* hint = screen->node().Find(kHintPaths[i]);
    anim_go[static_cast<size_t>(i)] = hint != nullptr ? hint->GetComponent<Animator>() : nullptr;
  }
  // The blocking image sits on the aim hint's object.
  Node* aim = screen->node().Find(kHintPaths[kAimHint]);
  img_block_tap = aim != nullptr ? aim->GetComponent<UIImage>() : nullptr;
  if (img_block_tap != nullptr) img_block_tap->SetEnabled(false);
}

void HelpLogic::Show() {
  GameData* data = GameData::data;
  TD_ASSERT(data != nullptr);
  // The hints are found at the first level start: the manager is made before the screens.
  Bind();
  const bool firstLevel = data->cur_lvl_number.Get() == 0;
  if (!firstLevel && data->show_help > kHintsADay - 1) return;
  isHelp = true;
  data->show_help += 1;
  ++showCount;
  if (UIManager::Instance != nullptr) UIManager::ShowUI(UIManager::id::Help, false);
  if (img_block_tap != nullptr) img_block_tap->SetEnabled(firstLevel);
  ShowHelp1();
  wasDown_ = false;  // the first frame's finger is where moving is measured from
  SetEnabled(true);
}

void HelpLogic::ShowHelp1() {
  PlayWhoosh();
  prevMousePos = PointerPosition();
  Play(anim_go[kAimHint], kShowState);
  Play(anim_go[kThrowHint], kOffState);
  help1 = true;
  help2 = false;
  timer_hold = 0.0f;
}

void HelpLogic::ShowHelp2() {
  PlayWhoosh();
  Play(anim_go[kAimHint], kOffState);
  if (img_block_tap != nullptr) img_block_tap->SetEnabled(false);
  Play(anim_go[kThrowHint], kShowState);
  help1 = false;
  help2 = true;
}

void HelpLogic::Update() {
  const bool down = PointerDown();
  const bool wasDown = wasDown_;
  wasDown_ = down;
  if (!help1 || !down) return;
  const glm::vec3 pointer = PointerPosition();
  // Only frames in which a held finger moves count: a finger resting on the screen is no
  // aiming, and neither is the jump of a new press from where the last one lifted (taps in
  // ever new places would otherwise add up to a drag).
  if (wasDown && pointer != prevMousePos) {
    timer_hold += Time::deltaTime();
    if (timer_hold > kHoldToAim) ShowHelp2();
  }
  prevMousePos = pointer;
}

void HelpLogic::TrackTap() {
  ++trackTapCount;
  if (isHelp) Hide();
}

void HelpLogic::Hide() {
  help1 = help2 = isHelp = false;
  CancelInvoke();
  if (img_block_tap != nullptr) img_block_tap->SetEnabled(false);
  if (UIManager::Instance != nullptr) UIManager::HideUI(UIManager::id::Help, false);
  SetEnabled(false);
}

void HelpLogic::PlayWhoosh() {
  // Sound is optional: a scene without media shows the hints silently.
  if (AudioManager::Instance != nullptr) AudioManager::Instance->PlayWhoosh();
}

bool HelpLogic::PointerDown() const { return input_ != nullptr && input_->touchCount() > 0; }

glm::vec3 HelpLogic::PointerPosition() const {
  const glm::vec2 pointer = input_ != nullptr ? input_->pointerPosition() : glm::vec2(0.0f);
  return {pointer.x, pointer.y, 0.0f};
}

}  // namespace td
