/*
 * Moves a figure from prepared to standing, then to ragdoll and finally to hidden, with isActive
 * and isRagdoll holding the state. Update refreshes the frame time and position, then runs either
 * the displacement check or the hide countdown, depending on isRagdoll. Hits and displacement both
 * lead to GoRagdoll, which hands the motion over from the capsule's body to the bones. The part
 * lists belong to the current model and are rebuilt with it at each preparation.
 */
#include "round/Humanoid.h"

#include <cstdio>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"
#include "platform/system/Log.h"
#include "platform/system/Random.h"
#include "round/FigureAnimator.h"
#include "round/HatPos.h"
#include "round/HumanoidSkins.h"
#include "round/PoseClipPlayer.h"
#include "round/RootRagdoll.h"

namespace td {
namespace {

constexpr int kChancePercent = 100;
constexpr float kFullTurnDegrees = 360.0f;

}  // namespace

void Humanoid::Awake() {
  rb = node().GetComponent<Rigidbody>();
  thisTransform = &node();
  col = node().GetComponent<CapsuleCollider>();
  if (rb == nullptr || col == nullptr) {
    Log::Warning("Humanoid: figure '%s' needs a rigid body and a capsule on its node", node().name().c_str());
  }
  // Has to be saved before PrepareObject, which sets health back to this value.
  init_health = health;
  rend_body.reserve(kPartCapacity);
  rbs_rag.reserve(kPartCapacity);
  col_rag.reserve(kPartCapacity);
  PrepareObject();
}

void Humanoid::PrepareObject() {
  Random& random = Random::Current();
  const HumanoidSkins* skins = HumanoidSkins::Instance;
  const int models = skins != nullptr ? static_cast<int>(skins->obj_humanoids.size()) : 0;
  const int colours = skins != nullptr ? static_cast<int>(skins->mat_bodies.size()) : 0;
  const int hats = skins != nullptr ? static_cast<int>(skins->obj_hats.size()) : 0;
  cur_bodyID = random.Range(0, models);
  cur_colorID = random.Range(0, colours);
  const int roll = random.Range(0, kChancePercent);
  // Rolls 0 to 30 pick a hat from index 1 up; rolls 31 to 99 take index 0. The second draw happens
  // only in the first case, so the later idle and heading draws shift along the random sequence.
  cur_hatID = roll > kHatChance ? 0 : random.Range(1, hats);
  // The skin comes first because it fills the renderer list that the colour step paints and finds
  // the node that the hat step needs. The renderers are gathered before the hat is put on, so the
  // hat keeps its own material.
  NewPlayerSkin();
  NewPlayerColor();
  NewPlayerHat();

  isActive = false;
  isRagdoll = false;
  // A figure built anew is whole again: left at zero, it could never be knocked down by a hit.
  health = init_health;
  if (col != nullptr) col->SetEnabled(false);
  if (anim != nullptr) {
    anim->SetAnimating(true);
    anim->SetCullTransforms(false);
    char state[8];
    // The buffer holds "idle", up to three digits and the terminating zero.
    std::snprintf(state, sizeof(state), "idle%d", random.Range(0, HumanoidSkins::kIdleCount));
    anim->Play(state, 0, 0.0f);
  }
  for (MeshRenderer* renderer : rend_body) renderer->SetEnabled(true);
  if (rb != nullptr) {
    rb->SetKinematic(true);
    rb->SetInterpolate(false);
  }
  thisTransform->SetLocalRotation(
      glm::angleAxis(glm::radians(random.Range(0.0f, kFullTurnDegrees)), glm::vec3(0.0f, 1.0f, 0.0f)));
  init_pos = thisTransform->localPosition();
  // Runs after the new model is in place, as it works on that model's bones and spheres.
  RagdollVis(false);
}

void Humanoid::NewPlayerSkin() {
  if (obj_player != nullptr) {
    // Out of the world now (bodies, joints, colliders), gone at the end of the frame.
    obj_player->SetActive(false);
    scene().Destroy(*obj_player);
  }
  // Everything that points into the old model is cleared before the early return below, so without
  // a catalogue no pointer to a destroyed node remains.
  obj_player = nullptr;
  obj_ragdoll = nullptr;
  obj_hat = nullptr;
  rend_hat = nullptr;
  hatTransform = nullptr;
  anim = nullptr;
  rend_body.clear();
  rbs_rag.clear();
  col_rag.clear();
  const HumanoidSkins* skins = HumanoidSkins::Instance;
  if (skins == nullptr || skins->obj_humanoids.empty()) {
    Log::Warning("Humanoid: no figure catalogue; '%s' stands as a bare capsule", node().name().c_str());
    return;
  }
  obj_player = &skins->InstantiateFigure(cur_bodyID, *thisTransform, node().layer());
  anim = obj_player->GetComponent<PoseClipPlayer>();
  if (RootRagdoll* root = obj_player->GetComponentInChildren<RootRagdoll>(true)) obj_ragdoll = &root->node();
  if (HatPos* pos = obj_player->GetComponentInChildren<HatPos>(true)) hatTransform = &pos->node();
  obj_player->GetComponentsInChildren<MeshRenderer>(rend_body, true);
  if (obj_ragdoll != nullptr) obj_ragdoll->GetComponentsInChildren<Rigidbody>(rbs_rag, true);
  for (Rigidbody* bone : rbs_rag) bone->SetMass(kRagdollMass);
  obj_player->GetComponentsInChildren<SphereCollider>(col_rag, true);
  // The standing capsule must not collide with the figure's own ragdoll spheres. The pairs are set
  // for each new model, because its spheres are new colliders.
  if (PhysicsWorld* world = scene().GetSystem<PhysicsWorld>(); world != nullptr && col != nullptr) {
    for (SphereCollider* sphere : col_rag) world->IgnoreCollision(*col, *sphere);
  }
}

void Humanoid::NewPlayerColor() {
  const HumanoidSkins* skins = HumanoidSkins::Instance;
  // An index outside the catalogue leaves the model with the materials it came with.
  if (skins == nullptr || cur_colorID < 0 || cur_colorID >= static_cast<int>(skins->mat_bodies.size())) return;
  const std::shared_ptr<Material>& material = skins->mat_bodies[static_cast<size_t>(cur_colorID)];
  for (MeshRenderer* renderer : rend_body) {
    // The head keeps its skin; every other segment wears the colour.
    if (renderer->sharedMaterial() != skins->mat_skin.get()) renderer->SetSharedMaterial(material);
  }
}

void Humanoid::NewPlayerHat() {
  // NewPlayerSkin has already cleared obj_hat during a preparation, so this branch serves a change
  // of hat on a model that is kept.
  if (obj_hat != nullptr) {
    obj_hat->SetActive(false);
    scene().Destroy(*obj_hat);
  }
  obj_hat = nullptr;
  rend_hat = nullptr;
  const HumanoidSkins* skins = HumanoidSkins::Instance;
  if (skins == nullptr || hatTransform == nullptr) return;
  obj_hat = &skins->InstantiateHat(cur_hatID, *hatTransform);
  rend_hat = obj_hat->GetComponentInChildren<MeshRenderer>(true);
}

void Humanoid::RagdollVis(bool value) {
  for (Rigidbody* bone : rbs_rag) bone->SetKinematic(!value);
  for (SphereCollider* sphere : col_rag) sphere->SetEnabled(value);
}

void Humanoid::ActivateObject() {
  if (rb != nullptr) {
    rb->SetInterpolate(true);
    rb->SetKinematic(false);
  }
  SyncVars();
  if (col != nullptr) col->SetEnabled(true);
  if (anim != nullptr) anim->SetCullTransforms(true);
  SetEnabled(true);
  isActive = true;
}

// SyncVars must run first: both steps add deltaTime to their timers, and the displacement check
// reads cur_pos. A figure that collapses in UpdateStay starts its hide countdown in the same
// frame.
void Humanoid::Update() {
  SyncVars();
  UpdateStay();
  UpdateHide();
}

void Humanoid::SyncVars() {
  deltaTime = Time::deltaTime();
  cur_pos = thisTransform->position();
}

// Converted on each call rather than stored in world space, so the spot follows the parent when it
// moves and a moved level does not count as displacement.
glm::vec3 Humanoid::Spot() const {
  const Node* parent = thisTransform->parent();
  return parent != nullptr ? parent->TransformPoint(init_pos) : init_pos;
}

void Humanoid::UpdateStay() {
  if (!isActive || isRagdoll) return;
  stayTimer += deltaTime;
  // At 0.016 s a frame, six frames give 0.096 and the seventh, at 0.112, triggers the check. The
  // timer then restarts from zero and drops the remainder.
  if (stayTimer <= stayTime) return;
  stayTimer = 0.0f;
  if (glm::distance(cur_pos, Spot()) > kDisplacementLimit) GoRagdoll();
}

void Humanoid::UpdateHide() {
  if (!isActive || !isRagdoll) return;
  hideTimer += deltaTime;
  if (hideTimer > hideTime) Hide();
}

// The full relative speed counts as damage, with no scaling by the other body's mass as barrels
// have.
void Humanoid::OnCollisionEnter(const Collision& collision) { Damage(glm::length(collision.relativeVelocity)); }

void Humanoid::Damage(float value) {
  if (health <= 0.0f) return;
  // Damage adds up over hits: from 50 health, three hits of 20 leave 30, 10 and -10, and the third
  // one brings the figure down.
  health -= value;
  if (health < 0.0f) GoRagdoll();
}

// The order matters. The capsule and the animator go off before the bones are released, so neither
// the standing shape nor the pose player works against the ragdoll. The bones must be free before
// they are pushed, since kinematic bodies ignore forces.
void Humanoid::GoRagdoll() {
  if (isRagdoll) return;
  isRagdoll = true;
  if (col != nullptr) col->SetEnabled(false);
  if (anim != nullptr) anim->SetAnimating(false);
  RagdollVis(true);
  // Read before the body is made kinematic on the next line, while it still has the momentum to
  // pass on.
  const glm::vec3 v = rb != nullptr ? rb->velocity() : glm::vec3(0.0f);
  if (rb != nullptr) rb->SetKinematic(true);
  for (Rigidbody* bone : rbs_rag) {
    // A velocity change ignores mass, so each bone gains the figure's full speed in spite of its
    // weight.
    bone->AddForce(v, ForceMode::velocityChange);
    // The same vector used as spin turns each bone about the line of travel, faster the faster the
    // figure was moving.
    bone->AddTorque(v, ForceMode::velocityChange);
  }
}

void Humanoid::Hide() {
  // Clearing this stops both timed steps in Update until ActivateObject sets it again.
  isActive = false;
  for (MeshRenderer* renderer : rend_body) renderer->SetEnabled(false);
}

}  // namespace td
