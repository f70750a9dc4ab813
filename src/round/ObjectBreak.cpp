/*
 * Runs a piece from frozen to falling to broken. After activation a delayed check casts five rays
 * around the base and subscribes the piece to the fall of each piece it rests on. When a support
 * falls, VerifyFallDown recounts the rays and may start a timer that Update runs down to FallDown;
 * Damage can lead there directly. FallDown swaps the mesh for the cells, frees the body if health
 * is left and notifies the pieces above, so a collapse spreads upwards. PrepareObject restores the
 * state saved in Awake, which makes the cycle repeatable.
 */
#include "round/ObjectBreak.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <span>

#include "core/StaticValues.h"
#include "media/AudioManager.h"
#include "media/HapticsManager.h"
#include "media/ParticleManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/scene/Time.h"
#include "platform/system/Log.h"
#include "platform/system/Random.h"
#include "round/IBomb.h"
#include "round/IngameLogic.h"
#include "round/ObjectBreakCells.h"
#include "round/RubbleBudget.h"

namespace td {
namespace {

constexpr int kDustEffect = 0;
constexpr int kChancePercent = 100;
constexpr int kChanceAbove = 50;   // "a random integer in [0, 100) above 50": 49 in 100
constexpr float kBaseBand = 0.5f;  // vertices this close above the lowest make the base
constexpr float kGroundRayLift = 0.5f;
constexpr float kGroundRayLength = 2.0f;
constexpr float kBaseDrop = 0.1f;     // straight rays run this far under the base
constexpr float kDownRayLift = 0.2f;  // ray 4 starts this far above the dropped base point
constexpr float kStraightReach = 0.5f;
constexpr float kSlopeReach = 5.0f;
constexpr float kDownRayLength = 1.0f;
constexpr float kSleepRayLength = 3.0f;
constexpr float kFallDelayMin = 0.25f;
constexpr float kFallDelayMax = 1.0f;
constexpr float kFallDamageMin = 0.5f;
constexpr float kFallDamageMax = 1.5f;
constexpr float kTumble = 1.5f;  // angular velocity change of a falling piece, per axis
constexpr float kCellScaleAtFullDamage = 0.9f;

bool Chance() { return Random::Current().Range(0, kChancePercent) > kChanceAbove; }

}  // namespace

void ObjectBreak::Awake() {
  thisTransform = &node();
  init_pos = thisTransform->localPosition();
  init_rot = thisTransform->localRotation();
  init_health = health;
  // A piece with 100 health loses 1.5 per contact. The figure stays tied to the original health,
  // even when a ground piece has its health raised.
  health_collision_deduct = health * kCollisionDeductShare;

  col_box = node().GetComponent<BoxCollider>();
  if (col_box == nullptr) {
    col_mesh = node().GetComponent<MeshCollider>();
    isColMesh = col_mesh != nullptr;
  }
  if (Collider* collider = isColMesh ? col_mesh : col_box) {
    collider->SetEnabled(false);
  } else {
    Log::Warning("ObjectBreak: piece '%s' has no collider", node().name().c_str());
  }

  // The fragment set has to exist before the cells are collected below, or the list would miss
  // them.
  if (obj_break != nullptr) obj_break_instance = &Instantiate(scene(), *obj_break, &node(), "obj_break");
  breakCells.clear();
  node().GetComponentsInChildren<ObjectBreakCells>(breakCells, true);
  for (ObjectBreakCells* cell : breakCells) {
    cell->Create();
    cell->FindParentBreak();
  }

  rend = node().GetComponent<MeshRenderer>();
  if (rend != nullptr && rend->mesh() != nullptr) verts = rend->mesh()->vertices();
  if (verts.empty()) Log::Warning("ObjectBreak: piece '%s' has no mesh", node().name().c_str());
  CalculateMeshCenter();
  RefreshMeshCenter();
  // Extents of 3, 4 and 12 give 13, which is under 15 and so a small piece.
  BreakProgress = rend != nullptr ? glm::length(rend->bounds().extents) : 0.0f;
  smallPiece = BreakProgress < kSmallPiece;

  rb = node().GetComponent<Rigidbody>();
  world = scene().GetSystem<PhysicsWorld>();
  bombs_placed.reserve(kBombCapacity);
  OnFallDown.Reserve(kSubscriberCapacity);
  // Comes last because it writes back the pose and health saved above and resets the collected
  // cells.
  PrepareObject();
}

void ObjectBreak::PrepareObject() {
  SetEnabled(false);
  CancelInvoke("RefreshFallCheck");  // a prepared piece is inert: no support check left pending
  isBreak = false;
  isStatic = true;
  goFallDown = false;
  verifyRaycast = false;
  if (rend != nullptr) rend->SetEnabled(true);
  if (Collider* collider = isColMesh ? col_mesh : col_box) collider->SetEnabled(false);
  // The body is frozen before the pose is restored, so a piece still falling does not carry on
  // from its start position.
  SetBodyFree(false);
  thisTransform->SetLocalPose(init_pos, init_rot);
  // This also removes the ground bonus, so it does not multiply from round to round.
  health = init_health;
  ClearBombs();
  for (ObjectBreakCells* cell : breakCells) cell->Reset();
  if (obj_break_instance != nullptr) obj_break_instance->SetActive(false);
}

void ObjectBreak::ActivateObject() {
  if (Collider* collider = isColMesh ? col_mesh : col_box) collider->SetEnabled(true);
  // The old subscriptions go now, while new ones are added only when the delayed check runs. With
  // all objects activated in one pass, no piece clears a subscription made for this round, and the
  // colliders are on before the rays are cast.
  OnFallDown.Clear();
  Invoke("RefreshFallCheck", &ObjectBreak::RefreshFallCheck, kFallCheckDelay);
}

void ObjectBreak::SetBodyFree(bool free) {
  if (rb == nullptr) return;
  // Only the change from frozen to free is counted; freeing a body that is already free adds
  // nothing to the budget.
  if (free && rb->isKinematic() && RubbleBudget::Instance != nullptr) RubbleBudget::Instance->PieceFreed();
  rb->SetKinematic(!free);
  rb->SetInterpolate(free);
}

// The hit buffer is shared by all casts of this piece, so the result has to be evaluated before
// the next cast overwrites it. Without a world or masks nothing is hit.
int ObjectBreak::CastRay(const glm::vec3& origin, const glm::vec3& direction, float length) {
  if (world == nullptr) return 0;
  return world->Raycast(origin, direction, length, (masks_ != nullptr ? masks_->layerMaskObject : 0u),
                        std::span<RaycastHit>(raycastHits));
}

ObjectBreak* ObjectBreak::SupportFromHits(int hits, bool& found) {
  // The query reports at most two hits in no order. A hit on this piece itself is no support.
  // A hit on the object layers that carries no piece (a prop) is a support that cannot fall:
  // the ray counts, with no piece to hear from. A piece among the hits is preferred.
  found = false;
  ObjectBreak* support = nullptr;
  for (int h = 0; h < hits; ++h) {
    Collider* collider = raycastHits[static_cast<size_t>(h)].collider;
    if (collider == nullptr) continue;
    ObjectBreak* piece = collider->node().GetComponent<ObjectBreak>();
    if (piece == this) continue;
    found = true;
    if (piece != nullptr && support == nullptr) support = piece;
  }
  return support;
}

void ObjectBreak::RefreshFallCheck() {
  // Without vertices there is no base to cast from, so the piece counts as unsupported and the
  // first damage brings it down.
  if (verts.empty()) {
    isStaticStart = true;
    return;
  }
  const glm::quat rotation = thisTransform->rotation();
  const glm::vec3 position = thisTransform->position();
  float minY = INFINITY;
  for (const glm::vec3& v : verts) minY = std::min(minY, (rotation * v + position).y);
  glm::vec3 sum(0.0f);
  int count = 0;
  for (const glm::vec3& v : verts) {
    const glm::vec3 w = rotation * v + position;
    // Averages the vertices up to 0.5 above the lowest one: with a lowest point at 10, those up to
    // 10.5 count. The lowest vertex itself qualifies, so the count below is at least one.
    if (w.y <= minY + kBaseBand) {
      sum += w;
      ++count;
    }
  }
  const glm::vec3 c = sum / static_cast<float>(count);
  meshRaycast = glm::vec3(c.x, minY, c.z);

  // Ground test: a piece standing on the terrain rests on nothing that can fall.
  if (world != nullptr &&
      world->Raycast(glm::vec3(c.x, minY + kGroundRayLift, c.z), glm::vec3(0.0f, -1.0f, 0.0f), kGroundRayLength,
                     (masks_ != nullptr ? masks_->layerMaskTerrain : 0u), std::span<RaycastHit>(raycastHits)) > 0) {
    isStaticStart = false;
    // With 100 initial health the piece now holds 300, while Damage still measures the loss
    // against 100. It therefore takes more than 230 damage, down to below 70, before it falls.
    // Having subscribed to nothing, it does not react to falling neighbours.
    health *= kGroundHealthFactor;
    return;
  }

  meshRaycast.y = minY - kBaseDrop;
  bool anySupport = false;
  for (int i = 0; i < kRays; ++i) {
    const size_t s = static_cast<size_t>(i);
    // The last ray starts 0.1 above the base instead of 0.1 under it and is 1 unit long.
    if (i == kRays - 1) meshRaycast.y += kDownRayLift;
    PrepareRay(i, false);
    int hits = CastRay(rays[s].origin, rays[s].direction, raycastDistance[s]);
    bool found = false;
    ObjectBreak* support = SupportFromHits(hits, found);
    if (!found) {
      shouldRay[s] = false;
      objectBreaksRay[s] = nullptr;
      // Only pieces with a mesh collider get a second try along the slope direction; for a box the
      // ray is simply lost.
      if (!isColMesh) continue;
      PrepareRay(i, true);
      hits = CastRay(rays[s].origin, rays[s].direction, raycastDistance[s]);
      support = SupportFromHits(hits, found);
      if (!found) continue;
    }
    shouldRay[s] = true;
    objectBreaksRay[s] = support;
    anySupport = true;
    // A support without a piece, such as a prop, keeps the ray counted but has no fall to
    // subscribe to.
    if (support != nullptr) support->AddObjectBreak(*this, &ObjectBreak::VerifyFallDown);
  }
  isStaticStart = !anySupport;
}

// Relies on meshRaycast being set for the ray in question, since both variants take their height
// from it. The slope variant starts under the mesh centre instead of the base centre.
void ObjectBreak::PrepareRay(int x, bool isSlope) {
  const size_t s = static_cast<size_t>(x);
  const glm::vec3 e = rend != nullptr ? rend->bounds().extents : glm::vec3(0.0f);
  Ray& ray = rays[s];
  if (isSlope) {
    RefreshMeshCenter();
    ray.origin = glm::vec3(meshCenter.x, meshRaycast.y, meshCenter.z);
    ray.direction = glm::normalize(StaticValues::RaycastSlopeDirections[s]);
  } else {
    ray.origin = meshRaycast;
    ray.direction = glm::normalize(StaticValues::RaycastDirections[s]);
  }
  const float reach = isSlope ? kSlopeReach : kStraightReach;
  // The sideways reach grows with the piece: an x extent of 4 gives 4.5 for a straight ray and 9
  // for a sloped one.
  if (x <= 1) {
    raycastDistance[s] = reach + e.x;
  } else if (x <= 3) {
    raycastDistance[s] = reach + e.z;
  } else {
    raycastDistance[s] = kDownRayLength;
  }
}

int ObjectBreak::SupportRays() const {
  int n = 0;
  for (bool ray : shouldRay) n += ray ? 1 : 0;
  return n;
}

// Rays are struck off, not cast again. With three rays, two of them on the fallen piece, one
// remains and the piece falls in 49 of 100 cases; with two or more left it stays. A further call
// while the timer runs restarts it with a new delay.
void ObjectBreak::VerifyFallDown() {
  for (int i = 0; i < kRays; ++i) {
    const size_t s = static_cast<size_t>(i);
    if (shouldRay[s] && objectBreaksRay[s] != nullptr && !objectBreaksRay[s]->IsStatic()) shouldRay[s] = false;
  }
  const int n = SupportRays();
  if (n == 0 || (n == 1 && Chance())) {
    timer_falldown = 0.0f;
    falldown_delay = Random::Current().Range(kFallDelayMin, kFallDelayMax);
    goFallDown = true;
    SetEnabled(true);
  }
}

void ObjectBreak::Damage(float value) {
  if (value > kActivityDamage && IngameLogic::Instance != nullptr) IngameLogic::Instance->ResetTimerEnd();
  // A piece already at zero takes no more damage, though a strong hit on it has still counted as
  // activity above.
  if (health <= 0.0f) return;
  health -= value;
  if (health <= 0.0f) {
    if (IngameLogic::Instance != nullptr) IngameLogic::Instance->ResetTimerEnd();
    // A piece destroyed while still standing goes through FallDown first, because that is what
    // tells the pieces resting on it.
    if (isStatic) FallDown(false);
    Break();
    return;
  }
  const float lost = std::clamp((init_health - health) / init_health, 0.0f, 1.0f);
  // Up to 30 percent lost, a supported piece shows no effect. One that found no support at the
  // check goes on and falls at its first damage.
  if (lost <= kFallShare && !isStaticStart) return;
  if (isStatic) FallDown(false);
  // With 40 percent of the health lost, the cells are scaled to 0.96.
  const float cellScale = 1.0f + (kCellScaleAtFullDamage - 1.0f) * lost;
  for (ObjectBreakCells* cell : breakCells) {
    cell->Show();
    cell->Scale(cellScale);
  }
}

void ObjectBreak::FallDown(bool addDagame) {
  if (!isStatic) return;
  // Cleared before Damage is called, since Damage calls FallDown for a static piece and would
  // otherwise recurse.
  isStatic = false;
  // With 100 initial health this costs 50 to 150, so even an undamaged piece can break here,
  // inside this call.
  if (addDagame) Damage(Random::Current().Range(kFallDamageMin, kFallDamageMax) * init_health);
  ShowBreakCells();
  // A piece that has just broken, or is about to, must not be freed again; only a survivor becomes
  // a moving body.
  if (health > 0.0f) {
    if (!smallPiece && Chance() && ParticleManager::Instance != nullptr) {
      ParticleManager::Instance->PlayParticle(meshCenter, kDustEffect);
    }
    timer = 0.0f;
    SetEnabled(true);
    verifyRaycast = true;
    SetBodyFree(true);
    if (rb != nullptr) {
      Random& random = Random::Current();
      // Drawn into separate variables because C++ leaves the evaluation order of call arguments
      // open, and the axes could otherwise swap their random values.
      const float a = random.Range(-kTumble, kTumble);
      const float b = random.Range(-kTumble, kTumble);
      const float c = random.Range(-kTumble, kTumble);
      rb->AddTorque(glm::vec3(a, b, c), ForceMode::velocityChange);
    }
  }
  // Runs for broken pieces too, and only after isStatic is false, which is what the listeners look
  // at to drop their rays.
  OnFallDown.Invoke();
}

void ObjectBreak::ShowBreakCells() {
  // The enabled renderer doubles as the sign that the swap is still to come, so repeated calls end
  // here.
  if (rend == nullptr || !rend->enabled()) return;
  if (obj_break_instance != nullptr) obj_break_instance->SetActive(true);
  if (sndType != BreakSndType::glass) RefreshMeshCenter();
  rend->SetEnabled(false);
  for (ObjectBreakCells* cell : breakCells) cell->Show();
}

void ObjectBreak::Break() {
  // Keeps the break value from being reported twice in a round.
  if (isBreak) return;
  SetEnabled(false);
  verifyRaycast = false;
  isBreak = true;
  if (sndType != BreakSndType::glass) {
    RefreshMeshCenter();
    if (!smallPiece && Chance()) {
      if (HapticsManager::Instance != nullptr) HapticsManager::Instance->Light();
      if (ParticleManager::Instance != nullptr) ParticleManager::Instance->PlayParticle(meshCenter, kDustEffect);
    }
  }
  ShowBreakCells();
  if (AudioManager::Instance != nullptr) AudioManager::Instance->PlayBreaks(meshCenter, sndType);
  // Read before the body is frozen, so the cells inherit the speed the piece had when it broke.
  const glm::vec3 v = rb != nullptr ? rb->velocity() : glm::vec3(0.0f);
  SetBodyFree(false);
  if (Collider* collider = isColMesh ? col_mesh : col_box) collider->SetEnabled(false);
  if (IngameLogic::Instance != nullptr) IngameLogic::Instance->BreakDone(BreakProgress);
  ClearBombs();
  for (ObjectBreakCells* cell : breakCells) cell->Break(v);
}

// Takes the plain mean of the vertices in local space, so a densely modelled side pulls the centre
// towards it.
void ObjectBreak::CalculateMeshCenter() {
  glm::vec3 sum(0.0f);
  for (const glm::vec3& v : verts) sum += v;
  meshCenterInit = verts.empty() ? glm::vec3(0.0f) : sum / static_cast<float>(verts.size());
}

// The result is a snapshot in world space and goes stale as the piece moves, so callers refresh it
// before use.
void ObjectBreak::RefreshMeshCenter() { meshCenter = thisTransform->TransformPoint(meshCenterInit); }

Bounds ObjectBreak::WorldBounds() const {
  return rend != nullptr ? rend->bounds() : Bounds{thisTransform->position(), glm::vec3(0.0f)};
}

float ObjectBreak::Height() const { return rend != nullptr ? rend->bounds().max().y : thisTransform->position().y; }

float ObjectBreak::Velocity() { return rb != nullptr ? glm::length(rb->velocity()) : 0.0f; }

// The list keeps bare pointers that ClearBombs calls through, so a bomb has to stay alive while it
// is listed.
bool ObjectBreak::AddBomb(IBomb* bomb) {
  if (isBreak) return false;
  bombs_placed.push_back(bomb);
  return true;
}

void ObjectBreak::ClearBombs() {
  // DropBomb must not add to or remove from this list, as that would invalidate the running loop.
  for (IBomb* bomb : bombs_placed) bomb->DropBomb();
  bombs_placed.clear();
}

void ObjectBreak::OnCollisionEnter(const Collision&) {
  // At speed 8 and 100 initial health a contact costs 9.5, just under the 10 that would count as
  // activity.
  Damage(Velocity() + health_collision_deduct);
  timer = 0.0f;
}

void ObjectBreak::OnCollisionExit(const Collision&) { timer = 0.0f; }

// Runs only while the component is enabled, which VerifyFallDown and FallDown see to; a standing
// piece costs no update.
void ObjectBreak::Update() {
  const float dt = Time::deltaTime();
  if (verifyRaycast && rb != nullptr && !rb->isKinematic() && rb->IsSleeping()) {
    timer += dt;
    if (timer > kSleepCheck) {
      timer = 0.0f;
      if (CastRay(meshRaycast, StaticValues::RaycastDirections[4], kSleepRayLength) > 0) {
        // Starting from minus 5, the next look comes after 10 seconds asleep instead of 5; a
        // collision sets the count back to zero.
        timer = -kSleepCheck;
      } else {
        rb->WakeUp();
      }
    }
  }
  if (goFallDown) {
    timer_falldown += dt;
    if (timer_falldown > falldown_delay) {
      goFallDown = false;
      // If damage has brought the piece down in the meantime, FallDown returns at once and the
      // extra damage is not applied.
      FallDown(true);
    }
  }
}

}  // namespace td
