/*
 * Runs a chest's look, lid animation and opening sequence. The owner prepares it with a type and
 * two callbacks; opening then fires the first, hands the chest to the chest manager and starts the
 * lid, while the second runs when the manager reports the reward received. The frame update moves
 * the lid only in the opening state and ends in the open state. Whatever the state, the lid's
 * angle goes through one setter, which keeps the stored degrees and the node in step.
 */
#include "rewards/Chest.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "core/SkinsManager.h"
#include "media/AudioManager.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Node.h"
#include "platform/scene/Time.h"
#include "platform/system/Assert.h"

namespace td {
namespace {

constexpr std::string_view kClosed = "closed";
constexpr std::string_view kOpening = "opening";
constexpr std::string_view kOpen = "open";
constexpr float kOvershoot = 1.7f;  // the lid flies a little past open and settles back

// Ease out with a small overshoot, 0 at T = 0 and 1 at T = 1.
float BackOut(float t) {
  // At t = 0.5, u = -0.5 and the result is 1 + 0.25 * (1.7 - 1.35) = 1.0875, already past open.
  // The peak is about 1.1, so a 90 degree lid swings to about 99 before settling.
  const float u = t - 1.0f;
  return 1.0f + u * u * ((kOvershoot + 1.0f) * u + kOvershoot);
}

}  // namespace

void Chest::TakeModel(const SkinsManager::ChestModel& model) {
  if (rend_body != nullptr) rend_body->SetMesh(model.body);
  if (rend_lid != nullptr) rend_lid->SetMesh(model.lid);
  if (lid != nullptr) lid->SetLocalPosition(model.hinge);
  lidOpenDegrees_ = model.lidOpenDegrees;
  openingSeconds_ = model.openingSeconds;
  // Reapplies the angle, as an open chest must follow the new model's open turn.
  SetLid(state_ == kOpen ? lidOpenDegrees_ : 0.0f);
}

void Chest::PrepareChest(int type, ChestCallBack chestOpen, ChestCallBack chestRewardReceived, bool adsOffer) {
  callBackOpen = std::move(chestOpen);
  callBackRewardReceived = std::move(chestRewardReceived);
  ads = adsOffer;
  chestType = type;
  SetLook(type);
  Play(kClosed);
  isReadyToOpen = true;
}

void Chest::ChestOpen(bool open) {
  // OPEN skips the readiness test, not the rest of the sequence.
  if (!isReadyToOpen && !open) return;
  // Cleared before any callback runs, so another tap cannot open the chest twice.
  isReadyToOpen = false;
  if (AudioManager::Instance != nullptr) AudioManager::Instance->PlayInterface(kOpenSound);
  if (callBackOpen) callBackOpen();
  TD_ASSERT(ChestManager::Instance != nullptr);
  // The callback holds a plain pointer to this chest, which must still exist when the manager
  // calls it.
  ChestManager::Instance->OpenChest(
      chestType, [this] { OnRewardReceived(); }, false, kind);
  Play(kOpening);
  if (prt_open != nullptr) prt_open->Play();
}

void Chest::OnRewardReceived() {
  if (callBackRewardReceived) callBackRewardReceived();
}

void Chest::ChestOpened(int type) {
  chestType = type;
  SetLook(type);
  isReadyToOpen = false;
  Play(kOpen);
}

void Chest::SetLook(int type) {
  const SkinsManager* skins = SkinsManager::Instance;
  // A type out of range keeps the present look and never indexes the material arrays.
  if (skins == nullptr || type < 0 || type >= SkinsManager::kChestTypes) return;
  // A chest built before the content's model came takes it now.
  if (rend_body != nullptr && rend_body->mesh() != skins->chest_model.body) TakeModel(skins->chest_model);
  const auto& wood = skins->mat_chests[static_cast<size_t>(type)];
  const auto& trim = skins->mat_chest_trims[static_cast<size_t>(type)];
  for (MeshRenderer* rend : {rend_body, rend_lid}) {
    if (rend != nullptr) rend->SetSharedMaterials({wood, trim});
  }
}

void Chest::Play(std::string_view state) {
  // state_ is only a view, so it is pointed at the constants here, not at the caller's characters,
  // which may go away. An unknown name counts as closed.
  state_ = state == kOpening ? kOpening : (state == kOpen ? kOpen : kClosed);
  stateTime_ = 0.0f;
  SetLid(state_ == kOpen ? lidOpenDegrees_ : 0.0f);
}

void Chest::Update() {
  if (state_ != kOpening) return;
  stateTime_ += Time::deltaTime();
  // Capped at 1, where BackOut gives exactly 1, so a long last frame still ends at the open angle.
  const float t = std::min(stateTime_ / openingSeconds_, 1.0f);
  SetLid(lidOpenDegrees_ * BackOut(t));
  if (t >= 1.0f) state_ = kOpen;
}

void Chest::SetLid(float degrees) {
  // Recorded even without a lid node, so lidDegrees() still follows the animation.
  lidDegrees_ = degrees;
  // The lid turns back about its hinge, the front edge rising.
  if (lid != nullptr) lid->SetLocalRotation(glm::angleAxis(glm::radians(degrees), glm::vec3(1.0f, 0.0f, 0.0f)));
}

}  // namespace td
