/*
 * Takes a barrel from its prepared state through play to the blast and back. Contacts and outside
 * blasts both end in Damage, which schedules Explode by name when health runs out. Two gates keep
 * this single: health at or below zero stops further scheduling, and isExploded stops a second
 * blast. PrepareObject therefore resets both, together with the pose and the bombs.
 */
#include "round/Barrel.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "media/AudioManager.h"
#include "media/ParticleManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/system/Log.h"
#include "platform/system/Random.h"
#include "round/IBomb.h"
#include "round/IngameLogic.h"

namespace td {

void Barrel::Awake() {
  // Pose and health are recorded before PrepareObject runs, because it writes them back to the
  // node and the field.
  init_pos = node().localPosition();
  init_rot = node().localRotation();
  init_health = health;
  col = node().GetComponentInChildren<Collider>(true);
  rend = node().GetComponent<MeshRenderer>();
  rb = node().GetComponent<Rigidbody>();
  if (rb == nullptr || col == nullptr) {
    Log::Warning("Barrel: '%s' needs a rigid body and a collider", node().name().c_str());
  }
  bombs_placed.reserve(kBombCapacity);
  PrepareObject();
}

void Barrel::PrepareObject() {
  CancelInvoke("Explode");  // a prepared barrel is whole: a blast still pending must not go off
  isExploded = false;
  if (rend != nullptr) rend->SetEnabled(true);
  if (col != nullptr) col->SetEnabled(false);
  if (rb != nullptr) {
    rb->SetKinematic(true);
    rb->SetInterpolate(false);
  }
  node().SetLocalPose(init_pos, init_rot);
  health = init_health;
  ClearBombs();
}

void Barrel::ActivateObject() {
  if (col != nullptr) col->SetEnabled(true);
  if (rb != nullptr) {
    rb->SetKinematic(false);
    rb->SetInterpolate(true);
  }
}

void Barrel::OnCollisionEnter(const Collision& collision) {
  if (IngameLogic::Instance != nullptr) IngameLogic::Instance->ResetTimerEnd();
  float v = glm::length(collision.relativeVelocity);
  // Light bodies do no harm; a collider without a body (the ground) counts in full.
  if (collision.rigidbody != nullptr) {
    // With the limits 5 and 700, a body of mass 40 counts (40 - 5) / 695, about 0.05, so a contact
    // at speed 20 costs about 1 health.
    v *= std::clamp((collision.rigidbody->mass() - kHarmlessMass) / (kFullHarmMass - kHarmlessMass), 0.0f, 1.0f);
  }
  Damage(v);
}

void Barrel::Damage(float value) {
  if (health <= 0.0f) return;
  health -= value;
  if (health <= 0.0f) Invoke("Explode", &Barrel::Explode, Random::Current().Range(0.0f, kMaxExplodeDelay));
}

void Barrel::Explode() {
  if (isExploded) return;  // one blast a round, however it was set off
  isExploded = true;
  // Caught in its own blast, a barrel set off directly must not schedule a second one.
  health = std::min(health, 0.0f);
  const glm::vec3 position = node().position();
  if (AudioManager::Instance != nullptr) AudioManager::Instance->PlayGasExplosion(position);
  bomb_position = position;
  PhysicsWorld* world = scene().GetSystem<PhysicsWorld>();
  const uint32_t mask = masks_ != nullptr ? masks_->layerMaskDamage : 0u;
  if (world != nullptr) explosion.Blast(*world, mask, bomb_position, radius, damage, force);
  if (ParticleManager::Instance != nullptr) {
    ParticleManager::Instance->PlayParticle(bomb_position, ParticleManager::kGasExplosion);
  }
  Hide();
}

void Barrel::Hide() {
  if (rend != nullptr) rend->SetEnabled(false);
  // Without its collider a free body would fall through the ground, so it is frozen as well.
  if (rb != nullptr) rb->SetKinematic(true);
  if (col != nullptr) col->SetEnabled(false);
  ClearBombs();
}

float Barrel::Velocity() { return rb != nullptr ? glm::length(rb->velocity()) : 0.0f; }

bool Barrel::AddBomb(IBomb* bomb) {
  if (isExploded) return false;
  bombs_placed.push_back(bomb);
  return true;
}

// Bombs are not owned and must stay alive while listed. DropBomb must not add to or remove from
// this list, because the loop is still walking it.
void Barrel::ClearBombs() {
  for (IBomb* bomb : bombs_placed) bomb->DropBomb();
  bombs_placed.clear();
}

}  // namespace td
