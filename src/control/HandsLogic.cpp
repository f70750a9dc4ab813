/*
 * Keeps the hands' animators and held models in step with the selected bomb stack. PrepareHands
 * resets the state for a round, SetHandsType picks the kind and its stack, and HandsThrow hides
 * the held model and schedules HandsIdle, which brings up the next bomb or hides the hand when the
 * stack is empty. The isDetonator flag links these calls: it decides whether the detonator hand
 * takes part, and SetDetonator uses it up. FinishSuccess blocks throws and idles until the next
 * PrepareHands. Apart from that, LateUpdate makes the hands trail their anchor.
 */
#include "control/HandsLogic.h"

#include <algorithm>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "control/SkinnedMeshRenderer.h"
#include "control/StateAnimator.h"
#include "core/GameData.h"
#include "core/SkinsManager.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Node.h"
#include "platform/scene/Time.h"
#include "round/bombs/BombFactory.h"

namespace td {
namespace {

constexpr int kDetonatorHand = 0;
constexpr int kBombHand = 1;
constexpr std::string_view kHidden = HandsLogic::various_names[0];
constexpr std::string_view kLike = HandsLogic::various_names[1];
constexpr std::string_view kPress = HandsLogic::various_names[2];
constexpr int kGen = static_cast<int>(BombManager::BombType::gen);
constexpr int kBlack = static_cast<int>(BombManager::BombType::black);

// Kinds 2 to 4 (the mul, ball and rocket animations) occupy both hands, so the detonator cannot be
// held up with them.
bool TwoHanded(int kind) { return kind >= 2 && kind <= 4; }

}  // namespace

HandsLogic* HandsLogic::Instance = nullptr;

void HandsLogic::Awake() {
  Instance = this;
  thisTransform = &node();
  anim_hands.clear();
  node().GetComponentsInChildren<StateAnimator>(anim_hands, true);
  rends.clear();
  node().GetComponentsInChildren<SkinnedMeshRenderer>(rends, true);
  rend_decors.clear();
  for (SkinnedMeshRenderer* glove : rends) {
    const Node* decor = glove->node().Find(BombFactory::kDecorNode);
    // A glove without a decor still gets a null entry, so that rend_decors[i] belongs to rends[i].
    rend_decors.push_back(decor != nullptr ? decor->GetComponent<MeshRenderer>() : nullptr);
  }
  for (int k = 0; k < kKinds; ++k) {
    MeshRenderer* model = rend_bombs[static_cast<size_t>(k)];
    bombTransforms[static_cast<size_t>(k)] = model != nullptr ? &model->node() : nullptr;
  }
  col_detonator = rend_detonator != nullptr ? rend_detonator->node().GetComponent<MeshCollider>() : nullptr;
  OfferThrowOrigin();
}

// The bomb manager may not have existed yet in Awake, so the offer is repeated; it changes nothing
// if an origin is already set.
void HandsLogic::Start() { OfferThrowOrigin(); }

void HandsLogic::OnDestroy() {
  // Another origin or a newer Instance may have taken over by now, so only links that still point
  // here are cleared.
  if (BombManager::Instance != nullptr && BombManager::Instance->throwOrigin() == this) {
    BombManager::Instance->SetThrowOrigin(nullptr);
  }
  if (Instance == this) Instance = nullptr;
}

void HandsLogic::OfferThrowOrigin() {
  if (BombManager::Instance != nullptr && BombManager::Instance->throwOrigin() == nullptr) {
    BombManager::Instance->SetThrowOrigin(this);
  }
}

// The result is a valid index into animIdle and animThrow for whatever KIND is passed.
int HandsLogic::AnimKind(int kind) {
  // The bonus bomb is thrown one-handed like the round black bomb.
  return kind >= 0 && kind < kAnimatedKinds ? kind : kBlack;
}

StateAnimator* HandsLogic::Hand(int index) const {
  return index < static_cast<int>(anim_hands.size()) ? anim_hands[static_cast<size_t>(index)] : nullptr;
}

void HandsLogic::Fire(int hand, std::string_view name) {
  if (StateAnimator* animator = Hand(hand)) animator->SetTrigger(name);
}

// Both hands are judged by the bomb hand's cross-fade, not their own, so that a two-handed throw
// starts the same way on each.
void HandsLogic::Throw(int hand, std::string_view name) {
  StateAnimator* animator = Hand(hand);
  if (animator == nullptr) return;
  // A throw in the middle of the bomb hand's cross-fade starts at once instead of queueing.
  const StateAnimator* bombHand = Hand(kBombHand);
  if (bombHand != nullptr && bombHand->IsInTransition(0)) {
    animator->Play(name, 0, 0.0f);
  } else {
    animator->SetTrigger(name);
  }
}

// Renderer and collider switch together, so a hidden detonator cannot be touched.
void HandsLogic::SetDetonatorShown(bool shown) {
  if (rend_detonator != nullptr) rend_detonator->SetEnabled(shown);
  if (col_detonator != nullptr) col_detonator->SetEnabled(shown);
}

void HandsLogic::SetBombShown(int kind, bool shown) {
  if (kind < 0 || kind >= kKinds) return;
  if (MeshRenderer* model = rend_bombs[static_cast<size_t>(kind)]) model->SetEnabled(shown);
  if (MeshRenderer* decor = rend_bomb_decors[static_cast<size_t>(kind)]) decor->SetEnabled(shown);
}

bool HandsLogic::DetonatorShown() const {
  return rend_detonator != nullptr && rend_detonator->enabled() &&
         (col_detonator == nullptr || col_detonator->enabled());
}

bool HandsLogic::BombShown(int kind) const {
  if (kind < 0 || kind >= kKinds) return false;
  const MeshRenderer* model = rend_bombs[static_cast<size_t>(kind)];
  return model != nullptr && model->enabled();
}

// Reads the count live from the stack that SetHandsType stored. No manager or a stack index out of
// range counts as empty, which leaves the hand without a bomb.
int HandsLogic::CurrentBombCount() const {
  const BombManager* bombs = BombManager::Instance;
  if (bombs == nullptr || stackID < 0 || stackID >= static_cast<int>(bombs->currentBombs.size())) return 0;
  return bombs->currentBombs[static_cast<size_t>(stackID)].bombCount;
}

void HandsLogic::PrepareHands() {
  for (int k = 0; k < kKinds; ++k) SetBombShown(k, false);
  SetDetonatorShown(false);
  if (const SkinsManager* skins = SkinsManager::Instance) {
    for (size_t i = 0; i < rends.size(); ++i) {
      skins->WearWornOn(*rends[i], i < rend_decors.size() ? rend_decors[i] : nullptr, SkinsManager::kHandsSkin);
    }
    // Skin slots below kHandsSkin are used as bomb kinds here, so kHandsSkin must not exceed
    // kKinds.
    for (int k = 0; k < SkinsManager::kHandsSkin; ++k) {
      if (MeshRenderer* model = rend_bombs[static_cast<size_t>(k)]) {
        skins->WearWornOn(*model, rend_bomb_decors[static_cast<size_t>(k)], k);
      }
    }
  }
  isSuccess = noBombs = isDetonator = false;
  if (floatTransform != nullptr) {
    // tarPos is in world space and curPos in the parent's space. Starting both at the anchor keeps
    // the hands from sliding in from an old position.
    tarPos = floatTransform->position();
    const Node* parent = node().parent();
    curPos = parent != nullptr ? parent->InverseTransformPoint(tarPos) : tarPos;
  }
  enableLerp = true;
}

void HandsLogic::SetHandsType(BombManager::BombType type) {
  const int next = static_cast<int>(type);
  const int old = bombType;
  // Leaving the generic bomb puts the detonator away; the flag is set again below if that kind is
  // reselected while placed bombs wait.
  if (next != kGen && old == kGen) {
    SetDetonatorShown(false);
    if (isDetonator) {
      isDetonator = false;
      if (next == kBlack) {
        // The placed generic bombs stay fireable while a black bomb is held.
        Fire(kDetonatorHand, kHidden);
        SetDetonatorShown(true);
      }
    }
  }
  SetBombShown(old, false);
  bombType = next;
  // The stack has to be stored before the count is read, as CurrentBombCount looks it up through
  // stackID.
  stackID = GameData::data != nullptr ? GameData::data->CurrentBombStack : 0;
  if (CurrentBombCount() >= 1) SetBombShown(bombType, true);
  if (TwoHanded(bombType)) {
    SetDetonatorShown(false);
    HandsIdle();
  } else if (bombType == kGen) {
    const BombManager* bombs = BombManager::Instance;
    if (bombs != nullptr && bombs->BombPlacedCount() > 0 && !bombs->IsExplosion()) {
      // HandsIdle below reads this flag and raises the detonator.
      isDetonator = true;
    } else {
      Fire(kDetonatorHand, kHidden);
    }
    HandsIdle();
  } else {
    Fire(kDetonatorHand, kHidden);
    HandsIdle();
  }
}

void HandsLogic::HandsIdle() {
  // A later idle must not replace the "like" pose.
  if (isSuccess) return;
  const int kind = AnimKind(bombType);
  if (TwoHanded(bombType)) {
    Fire(kDetonatorHand, animIdle[static_cast<size_t>(kind)]);
  } else if (bombType == kGen && isDetonator) {
    SetDetonatorShown(true);
    Fire(kDetonatorHand, animIdle[static_cast<size_t>(kGen)]);
  }
  Fire(kBombHand, CurrentBombCount() < 1 ? kHidden : animIdle[static_cast<size_t>(kind)]);
  ShowBomb();
}

void HandsLogic::ShowBomb() {
  if (CurrentBombCount() >= 1) SetBombShown(bombType, true);
}

void HandsLogic::HandsThrow() {
  if (isSuccess) return;
  const std::string_view name = animThrow[static_cast<size_t>(AnimKind(bombType))];
  if (bombType == kGen) {
    SetDetonatorShown(true);
    // The detonator hand goes first: Throw looks at the bomb hand's transition, which the bomb
    // hand's own Play could end, and the two hands might then start differently.
    if (isDetonator) Throw(kDetonatorHand, name);
    Throw(kBombHand, name);
  } else if (TwoHanded(bombType)) {
    Throw(kDetonatorHand, name);
    Throw(kBombHand, name);
  } else {
    Throw(kBombHand, name);
  }
  SetBombShown(bombType, false);
  // Each throw restarts the wait. Throws at 0 s and 0.3 s lead to a single idle at 0.8 s, so the
  // model does not reappear in the middle of the second throw.
  CancelInvoke("HandsIdle");
  Invoke("HandsIdle", &HandsLogic::HandsIdle, kIdleDelay);
}

void HandsLogic::ShowDetonator() { isDetonator = true; }

// Clearing the flag makes a repeated call do nothing until ShowDetonator, SetHandsType or
// SetNoBombs sets it again.
void HandsLogic::SetDetonator() {
  if (!isDetonator) return;
  isDetonator = false;
  Fire(kDetonatorHand, kPress);
}

void HandsLogic::SetNoBombs() {
  noBombs = true;
  SetBombShown(bombType, false);
  Fire(kBombHand, kHidden);
  CancelInvoke("HandsIdle");
  const BombManager* bombs = BombManager::Instance;
  if (bombs != nullptr && bombs->BombPlacedCount() > 0) {
    // The detonator is left as the last thing to do.
    isDetonator = true;
    // The generic idle is used whatever kind was held last, since it is the pose that holds the
    // detonator.
    Fire(kDetonatorHand, animIdle[static_cast<size_t>(kGen)]);
  }
}

void HandsLogic::FinishSuccess() {
  // Cleared only by PrepareHands.
  isSuccess = true;
  CancelInvoke("HandsIdle");
  Fire(kDetonatorHand, kLike);
  Fire(kBombHand, kLike);
  SetDetonatorShown(false);
  for (int k = 0; k < kKinds; ++k) SetBombShown(k, false);
}

void HandsLogic::HideHands(bool prewarm) {
  for (StateAnimator* hand : anim_hands) {
    if (prewarm) {
      hand->Play(kHidden, 0, 1.0f);
    } else {
      hand->SetTrigger(kHidden);
    }
  }
  // Stops LateUpdate from moving the hands until PrepareHands turns it on again.
  enableLerp = false;
}

Node* HandsLogic::BombTransform() const {
  if (bombType < 0 || bombType >= kKinds) return nullptr;
  return bombThrowTransforms[static_cast<size_t>(bombType)];
}

void HandsLogic::LateUpdate() {
  if (!enableLerp || floatTransform == nullptr) return;
  const Node* parent = node().parent();
  // Last frame's anchor seen from where the camera is now: the hands lag its moves and settle.
  const glm::vec3 target = parent != nullptr ? parent->InverseTransformPoint(tarPos) : tarPos;
  // The frame time itself is the share of the gap closed: about 1.7 % in a frame of 1/60 s. The
  // clamp keeps a frame longer than a second from overshooting.
  curPos = glm::mix(curPos, target, std::clamp(Time::deltaTime(), 0.0f, 1.0f));
  // A camera that keeps moving (an orbit, an offset transition) would otherwise leave the hands
  // behind for good: they trail by at most kMaxTrail from where the anchor holds them now.
  const glm::vec3 rest =
      parent != nullptr ? parent->InverseTransformPoint(floatTransform->position()) : floatTransform->position();
  const glm::vec3 trail = curPos - rest;
  const float length = glm::length(trail);
  // Shortens the trail without turning it: a length of 0.15 is scaled by 0.06 / 0.15 = 0.4. The
  // division is reached only for lengths above kMaxTrail, so never for zero.
  if (length > kMaxTrail) curPos = rest + trail * (kMaxTrail / length);
  node().SetLocalPosition(curPos);
  // Stored last on purpose: updated before the target is computed, it would equal the rest
  // position and the camera's moves would cause no lag.
  tarPos = floatTransform->position();
}

}  // namespace td
