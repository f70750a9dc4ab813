#include "round/ObjectBreakCells.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <span>

#include "core/StaticValues.h"
#include "media/AudioManager.h"
#include "media/ParticleManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"
#include "platform/system/Random.h"
#include "round/IBomb.h"
#include "round/ObjectBreak.h"
#include "round/RubbleBudget.h"

namespace td {
namespace {

constexpr float kTumble = 1.5f;
constexpr float kSleepRayLength = 3.0f;
constexpr int kThawChain = 8;  // frozen cells a stack above an unsupported one falls with

}  // namespace

void ObjectBreakCells::Awake() { Create(); }

void ObjectBreakCells::OnDestroy() {
  if (RubbleBudget::Instance != nullptr) RubbleBudget::Instance->Remove(*this);
}

void ObjectBreakCells::Create() {
  if (created_) return;
  created_ = true;
  thisTransform = &node();
  FindParentBreak();
  init_pos = thisTransform->localPosition();
  init_rot = thisTransform->localRotation();
  init_health = health;
  rend = node().GetComponent<MeshRenderer>();
  if (rend != nullptr) {
    if (glm::length(rend->bounds().size()) < kShadowSize) rend->castShadows = false;
    const auto& materials = rend->sharedMaterials();
    mat = materials.empty() ? nullptr : materials.back().get();
    mesh = rend->mesh().get();
  }
  rb = node().GetComponent<Rigidbody>();
  col = node().GetComponent<Collider>();
  world = scene().GetSystem<PhysicsWorld>();
  bombs_placed.reserve(kBombCapacity);
  isReset = false;
  Reset();
}

void ObjectBreakCells::FindParentBreak() {
  parentBreak = node().parent() != nullptr ? node().parent()->GetComponentInParent<ObjectBreak>() : nullptr;
}

void ObjectBreakCells::Reset() {
  if (isReset) return;
  isReset = true;
  isFreeBody = false;
  frozen_ = false;
  crumbling_ = false;
  support_ = nullptr;
  verifyRaycast = false;
  if (RubbleBudget::Instance != nullptr) RubbleBudget::Instance->Remove(*this);
  SetEnabled(false);
  ClearBombs();
  if (rb != nullptr) rb->SetInterpolate(false);
  thisTransform->SetLocalScale(glm::vec3(1.0f));
  thisTransform->SetLocalPose(init_pos, init_rot);
  if (rb != nullptr) rb->SetKinematic(true);
  if (col != nullptr) col->SetEnabled(false);
  if (rend != nullptr) rend->SetEnabled(false);
  health = init_health;
}

void ObjectBreakCells::Show() {
  isReset = false;
  if (rend != nullptr) rend->SetEnabled(true);
}

void ObjectBreakCells::Scale(float scale) { thisTransform->SetLocalScale(glm::vec3(scale)); }

void ObjectBreakCells::Break(const glm::vec3& vel) {
  Show();
  Scale(kFreeScale);
  timer = 0.0f;
  verifyRaycast = true;
  SetEnabled(true);
  isFreeBody = true;
  frozen_ = false;
  crumbling_ = false;
  support_ = nullptr;
  restTime = 0.0f;
  if (rb != nullptr) {
    rb->SetKinematic(false);
    rb->SetInterpolate(true);
    rb->SetVelocity(vel);
    Random& random = Random::Current();
    const float a = random.Range(-kTumble, kTumble);
    const float b = random.Range(-kTumble, kTumble);
    const float c = random.Range(-kTumble, kTumble);
    rb->AddTorque(glm::vec3(a, b, c), ForceMode::velocityChange);
  }
  if (col != nullptr) col->SetEnabled(true);
  ClearBombs();
  if (RubbleBudget::Instance != nullptr) RubbleBudget::Instance->Add(*this);
}

void ObjectBreakCells::DestroyCell(CellBurst cause) {
  if (isReset || crumbling_) return;
  verifyRaycast = false;
  if (RubbleBudget::Instance != nullptr) RubbleBudget::Instance->Burst(cause);
  const glm::vec3 position = thisTransform->position();
  if (AudioManager::Instance != nullptr && parentBreak != nullptr) {
    AudioManager::Instance->PlayBreaks(position, parentBreak->sndType);
  }
  if (ParticleManager::Instance != nullptr) {
    ParticleManager::Instance->PlayBreak(position, thisTransform->rotation(), mat, mesh);
  }
  Reset();
}

void ObjectBreakCells::Crumble() {
  if (isReset || crumbling_) return;
  if (RubbleBudget::Instance != nullptr) {
    RubbleBudget::Instance->Burst(CellBurst::budget);
    RubbleBudget::Instance->Remove(*this);
  }
  // Out of the step at once (that is what the budget asked for); only the look lingers.
  crumbling_ = true;
  crumbleTime_ = 0.0f;
  isFreeBody = false;
  frozen_ = false;
  verifyRaycast = false;
  ClearBombs();
  if (rb != nullptr) {
    rb->SetKinematic(true);
    rb->SetInterpolate(false);
  }
  if (col != nullptr) col->SetEnabled(false);
  SetEnabled(true);
  if (ParticleManager::Instance != nullptr && rend != nullptr) {
    const glm::vec3 size = rend->bounds().size();
    ParticleManager::Instance->PlayParticle(rend->bounds().center, ParticleManager::kRubbleDust,
                                            std::max({size.x, size.y, size.z}));
  }
}

void ObjectBreakCells::Freeze() {
  if (frozen_ || !IsFree() || rb == nullptr) return;
  frozen_ = true;
  timer = 0.0f;
  rb->SetKinematic(true);  // first, so the node settles on the simulated pose
  rb->SetInterpolate(false);
  if (RubbleBudget::Instance != nullptr) RubbleBudget::Instance->Frozen(*this);
}

void ObjectBreakCells::Thaw() {
  if (!frozen_) return;
  frozen_ = false;
  restTime = 0.0f;
  timer = 0.0f;
  rb->SetInterpolate(true);
  rb->SetKinematic(false);
  if (RubbleBudget::Instance != nullptr) RubbleBudget::Instance->Thawed(*this);
}

void ObjectBreakCells::FallUnsupported(int chain) {
  Thaw();
  if (chain <= 0 || world == nullptr) return;
  // Frozen cells stacked on this one lose their support with it: they fall together instead
  // of each hanging until its own check.
  const LayerMasks* masks = parentBreak != nullptr ? parentBreak->layerMasks() : nullptr;
  const uint32_t mask = masks != nullptr ? masks->layerMaskObject : 0u;
  const int hits = world->Raycast(thisTransform->position(), -StaticValues::RaycastDirections[4], kSleepRayLength, mask,
                                  std::span<RaycastHit>(raycastHits));
  for (int h = 0; h < hits; ++h) {
    Collider* above = raycastHits[static_cast<size_t>(h)].collider;
    ObjectBreakCells* cell = above != nullptr ? above->node().GetComponent<ObjectBreakCells>() : nullptr;
    if (cell != nullptr && cell != this && cell->IsFrozen()) cell->FallUnsupported(chain - 1);
  }
}

void ObjectBreakCells::Damage(float value) {
  if (health <= 0.0f) return;
  health -= value;
  if (health < 0.0f) DestroyCell();
}

void ObjectBreakCells::OnCollisionEnter(const Collision& collision) {
  // The normal points from the other collider toward this one: from below, it bears the cell.
  if (collision.normal.y > kSupportNormal && (collision.rigidbody == nullptr || collision.rigidbody->isKinematic())) {
    support_ = collision.collider;
  }
  if (frozen_ && KnockedBy(collision)) Thaw();
  if (health > 0.0f) {
    health -= Velocity();
    if (health < 0.0f) DestroyCell(CellBurst::contact);
  }
  // A touch says a free body is still settling; a frozen cell's only news of its support is its
  // own check, which rubble moving past it must not keep putting off.
  if (!frozen_) timer = 0.0f;
}

void ObjectBreakCells::OnCollisionExit(const Collision& collision) {
  if (collision.collider == support_) support_ = nullptr;
  if (!frozen_) timer = 0.0f;
}

bool ObjectBreakCells::KnockedBy(const Collision& collision) const {
  const Rigidbody* other = collision.rigidbody;
  return other != nullptr && !other->isKinematic() && other->mass() >= kThawMass * rb->mass() &&
         glm::length(collision.relativeVelocity) > kThawImpact;
}

bool ObjectBreakCells::IsSupported() const {
  if (support_ == nullptr || !support_->enabled() || !support_->node().activeInHierarchy()) return false;
  const Rigidbody* body = support_->attachedRigidbody();
  return body == nullptr || body->isKinematic();  // a support that has begun to fall bears nothing
}

float ObjectBreakCells::Velocity() { return rb != nullptr ? glm::length(rb->velocity()) : 0.0f; }

bool ObjectBreakCells::AddBomb(IBomb* bomb) {
  if (isReset) return false;
  bombs_placed.push_back(bomb);
  return true;
}

void ObjectBreakCells::ClearBombs() {
  for (IBomb* bomb : bombs_placed) bomb->DropBomb();
  bombs_placed.clear();
}

void ObjectBreakCells::Update() {
  if (crumbling_) {
    crumbleTime_ += Time::deltaTime();
    if (crumbleTime_ >= kCrumbleTime) {
      Reset();
    } else {
      Scale(kFreeScale * (1.0f - crumbleTime_ / kCrumbleTime));
    }
    return;
  }
  if (!verifyRaycast || rb == nullptr) return;
  if (!frozen_ && (rb->isKinematic() || !rb->IsSleeping())) return;
  timer += Time::deltaTime();
  if (timer <= kSleepCheck) return;
  timer = 0.0f;
  // A frozen cell still on the support it came to rest on is held by it, whatever lies under
  // its centre: a cell resting on an edge or a corner would otherwise be let fall, nudge a
  // little and freeze again, over and over, and the pile would creep.
  if (frozen_ && IsSupported()) return;
  const LayerMasks* masks = parentBreak != nullptr ? parentBreak->layerMasks() : nullptr;
  const uint32_t mask = masks != nullptr ? masks->layerMaskObject : 0u;
  const int hits = world != nullptr ? world->Raycast(thisTransform->position(), StaticValues::RaycastDirections[4],
                                                     kSleepRayLength, mask, std::span<RaycastHit>(raycastHits))
                                    : 0;
  if (hits > 0) {
    // A sleeping body wakes with its island when a support moves; a frozen one has only this
    // check, so it comes round again sooner.
    if (!frozen_) timer = -kSleepCheck;
  } else if (frozen_) {
    FallUnsupported(kThawChain);
  } else {
    rb->WakeUp();
  }
}

}  // namespace td
