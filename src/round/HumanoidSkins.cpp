/*
 * Keeps a catalogue of jointed segment figures, hats, materials and looping idle clips, and builds
 * scene nodes from it on request. One bone table drives both halves: the catalogue turns its radii
 * and lengths into meshes for each body proportion, and figure building walks it again to place
 * bodies, colliders, joints and looks with the same scales. The catalogue must therefore be filled
 * before a figure or hat is asked for, which waking does when no models are present. Meshes and
 * materials are shared pointers, so figures of one model draw the same objects. An unknown id logs
 * a warning and still yields a node, so callers get a valid reference.
 */
#include "round/HumanoidSkins.h"

#include <cmath>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/system/Log.h"
#include "round/HatPos.h"
#include "round/PoseClipPlayer.h"
#include "round/RootRagdoll.h"

namespace td {
namespace {

constexpr int kRings = 3;
constexpr int kSides = 8;
constexpr float kBoneMass = 1.0f;  // the figure gives its bones their mass
constexpr float kBoneAngularDrag = 1.0f;
constexpr float kBoneSleepSpeed = 1.6f;         // units/s
constexpr float kBoneSleepAngularSpeed = 2.5f;  // rad/s

/// Where a bone sits and how big it is, for a model of height 1 and width 1 (units).
struct BoneLayout {
  FigureBone bone;
  FigureBone parent;   ///< torso for the torso itself (it hangs off the ragdoll root)
  glm::vec3 position;  ///< joint point, in the parent bone's space (the torso: above the feet)
  float radius;        ///< girth of the segment (width-scaled)
  float length;        ///< of the segment from its joint point along -y (the head: up)
  bool hinge;          ///< elbows and knees
};

// Thigh 0.44 plus shin 0.45 is 0.89, so a hip at 0.9 leaves the straight legs 0.01 above the feet
// level.
constexpr float kHip = 0.9f;
// A parent must stand before its children: InstantiateFigure walks the table in this order and
// looks up the parent's node as it goes, so a child listed first would find a null entry. Lengths
// and y offsets belong together: a forearm sits at y -0.3 because its upper arm is 0.3 long, so
// change both at once.
constexpr BoneLayout kBones[kFigureBoneCount] = {
    {FigureBone::torso, FigureBone::torso, {0.0f, kHip, 0.0f}, 0.2f, 0.62f, false},
    {FigureBone::head, FigureBone::torso, {0.0f, 0.62f, 0.0f}, 0.15f, 0.3f, false},
    {FigureBone::upperArmL, FigureBone::torso, {0.29f, 0.55f, 0.0f}, 0.07f, 0.3f, false},
    {FigureBone::forearmL, FigureBone::upperArmL, {0.0f, -0.3f, 0.0f}, 0.06f, 0.28f, true},
    {FigureBone::upperArmR, FigureBone::torso, {-0.29f, 0.55f, 0.0f}, 0.07f, 0.3f, false},
    {FigureBone::forearmR, FigureBone::upperArmR, {0.0f, -0.3f, 0.0f}, 0.06f, 0.28f, true},
    {FigureBone::thighL, FigureBone::torso, {0.1f, 0.0f, 0.0f}, 0.09f, 0.44f, false},
    {FigureBone::shinL, FigureBone::thighL, {0.0f, -0.44f, 0.0f}, 0.08f, 0.45f, true},
    {FigureBone::thighR, FigureBone::torso, {-0.1f, 0.0f, 0.0f}, 0.09f, 0.44f, false},
    {FigureBone::shinR, FigureBone::thighR, {0.0f, -0.44f, 0.0f}, 0.08f, 0.45f, true},
};
// Looked up by the bone's enum value, not by its row in kBones, so the order here must follow
// FigureBone.
constexpr const char* kBoneNames[kFigureBoneCount] = {"torso",    "head",   "upperArmL", "forearmL", "upperArmR",
                                                      "forearmR", "thighL", "shinL",     "thighR",   "shinR"};

/// Centre of a bone's segment from its joint point: the torso and head rise, limbs hang.
glm::vec3 SegmentCentre(const BoneLayout& b, float height) {
  const bool up = b.bone == FigureBone::torso || b.bone == FigureBone::head;
  // Half the segment's length up or down from the joint. At height 1 the torso's centre is at
  // +0.31 and an upper arm's at -0.15. Width plays no part, since girth does not move the centre
  // along y.
  return glm::vec3(0.0f, (up ? 0.5f : -0.5f) * b.length * height, 0.0f);
}

/// One idle: each animated bone swings about its rest as base + amplitude * sin(cycles * phase).
struct Swing {
  FigureBone bone;
  glm::vec3 baseDegrees;
  glm::vec3 amplitudeDegrees;
  // Must be a whole number, or the pose at the loop's end would not meet the first key and the
  // clip would jump there.
  float cycles;  ///< whole swings a loop
  float phase;   ///< radians
};

// Samples each swing into evenly spaced rotation keys, one track a bone. Bones without a swing get
// no track.
PoseClip MakeClip(const char* name, float duration, std::initializer_list<Swing> swings) {
  constexpr int kKeys = 12;
  PoseClip clip;
  clip.name = name;
  clip.duration = duration;
  for (const Swing& swing : swings) {
    PoseTrack track;
    track.bone = swing.bone;
    for (int k = 0; k < kKeys; ++k) {
      // Runs from 0 to 11/12 of a full turn. The end of the loop is not stored, because it equals
      // key 0. For one cycle and no phase, key 3 falls on a quarter turn, where the sine is 1 and
      // the bone stands at base plus amplitude.
      const float t = static_cast<float>(k) / static_cast<float>(kKeys) * 6.2831853f;
      const glm::vec3 degrees = swing.baseDegrees + swing.amplitudeDegrees * std::sin(swing.cycles * t + swing.phase);
      track.keys.push_back(glm::quat(glm::radians(degrees)));
    }
    clip.tracks.push_back(std::move(track));
  }
  return clip;
}

/// The hat meshes, built of cylinders and balls around the top of the head (y = 0).
std::shared_ptr<Mesh> Part(const std::shared_ptr<Mesh>& mesh, const glm::vec3& at, const glm::vec3& scale,
                           const std::shared_ptr<Mesh>& into) {
  // The part is scaled about its own origin first and moved afterwards, so the offset is not
  // scaled. The cap's ball of radius 0.16, flattened by 0.6 and set at -0.04, tops out at 0.096 -
  // 0.04 = 0.056.
  into->Append(*mesh, glm::scale(glm::translate(glm::mat4(1.0f), at), scale));
  return into;
}

std::shared_ptr<Mesh> NewMesh(const char* name) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = name;
  return mesh;
}

}  // namespace

HumanoidSkins* HumanoidSkins::Instance = nullptr;

void HumanoidSkins::Awake() {
  Instance = this;
  // Only the models are checked. A catalogue that arrives with models must bring its hats,
  // materials and clips too, as none of them is added here.
  if (obj_humanoids.empty()) MakeDefaultCatalogue();
}

void HumanoidSkins::OnDestroy() {
  // Cleared only by the current holder, so destroying an older instance does not drop a newer one
  // that has taken its place.
  if (Instance == this) Instance = nullptr;
}

void HumanoidSkins::MakeDefaultCatalogue() {
  obj_humanoids.clear();
  struct Proportion {
    const char* name;
    float height, width;
  };
  const Proportion proportions[] = {{"regular", 1.0f, 1.0f}, {"stocky", 0.94f, 1.25f}, {"tall", 1.12f, 0.88f}};
  for (const Proportion& p : proportions) {
    FigureModel model;
    model.name = p.name;
    model.height = p.height;
    model.width = p.width;
    for (const BoneLayout& b : kBones) {
      const float r = b.radius * p.width;
      const glm::vec4 white(1.0f);
      // The head scales with height alone, so a stocky figure does not get a swollen one; its
      // collider in InstantiateFigure follows the same rule. Elsewhere the length is kept at no
      // less than the diameter. The nearest case here is the stocky torso, 0.62 * 0.94 = 0.583
      // against 2 * 0.25 = 0.5, so the floor does not yet apply.
      model.meshes[static_cast<size_t>(b.bone)] =
          b.bone == FigureBone::head
              ? primitives::Sphere(b.radius * p.height, 6, kSides, white)
              : primitives::Capsule(r, std::max(b.length * p.height, 2.0f * r), kRings, kSides, white);
    }
    obj_humanoids.push_back(std::move(model));
  }

  // Bright body colours; the head keeps a skin tone.
  mat_bodies = {std::make_shared<Material>(glm::vec4(0.90f, 0.25f, 0.20f, 1.0f), "figure red"),
                std::make_shared<Material>(glm::vec4(0.20f, 0.45f, 0.90f, 1.0f), "figure blue"),
                std::make_shared<Material>(glm::vec4(0.30f, 0.75f, 0.30f, 1.0f), "figure green"),
                std::make_shared<Material>(glm::vec4(0.95f, 0.80f, 0.20f, 1.0f), "figure yellow")};
  mat_skin = std::make_shared<Material>(glm::vec4(0.96f, 0.80f, 0.66f, 1.0f), "figure skin");
  // White, because the hats carry their colours in their vertices; the figure meshes do the
  // reverse, white vertices under a coloured material.
  mat_hat = std::make_shared<Material>(glm::vec4(1.0f), "hat");

  obj_hats.clear();
  // A hat's id is its position in this list, so inserting or reordering entries changes what
  // existing ids mean.
  obj_hats.push_back({"none", nullptr});
  {
    auto cap = NewMesh("cap");
    Part(primitives::Sphere(0.16f, 4, kSides, glm::vec4(0.85f, 0.15f, 0.15f, 1.0f)), glm::vec3(0.0f, -0.04f, 0.0f),
         glm::vec3(1.0f, 0.6f, 1.0f), cap);
    Part(primitives::Box(glm::vec3(0.2f, 0.02f, 0.14f), glm::vec4(0.85f, 0.15f, 0.15f, 1.0f)),
         glm::vec3(0.0f, -0.06f, 0.17f), glm::vec3(1.0f), cap);
    obj_hats.push_back({"cap", cap});
  }
  {
    auto hard = NewMesh("hard hat");
    Part(primitives::Sphere(0.18f, 4, kSides, glm::vec4(1.0f, 0.85f, 0.1f, 1.0f)), glm::vec3(0.0f, -0.03f, 0.0f),
         glm::vec3(1.0f, 0.75f, 1.0f), hard);
    Part(primitives::Cylinder(0.22f, 0.02f, kSides, glm::vec4(1.0f, 0.8f, 0.1f, 1.0f)), glm::vec3(0.0f, -0.06f, 0.0f),
         glm::vec3(1.0f), hard);
    obj_hats.push_back({"hard hat", hard});
  }
  {
    auto cowboy = NewMesh("cowboy hat");
    Part(primitives::Cylinder(0.34f, 0.02f, 10, glm::vec4(0.55f, 0.35f, 0.18f, 1.0f)), glm::vec3(0.0f, -0.04f, 0.0f),
         glm::vec3(1.0f), cowboy);
    Part(primitives::Cylinder(0.14f, 0.16f, 10, glm::vec4(0.5f, 0.3f, 0.15f, 1.0f)), glm::vec3(0.0f, 0.04f, 0.0f),
         glm::vec3(1.0f), cowboy);
    obj_hats.push_back({"cowboy hat", cowboy});
  }
  {
    auto beanie = NewMesh("beanie");
    Part(primitives::Sphere(0.165f, 4, kSides, glm::vec4(0.2f, 0.6f, 0.8f, 1.0f)), glm::vec3(0.0f, -0.05f, 0.0f),
         glm::vec3(1.0f, 0.8f, 1.0f), beanie);
    Part(primitives::Sphere(0.05f, 2, 6, glm::vec4(0.95f, 0.95f, 0.95f, 1.0f)), glm::vec3(0.0f, 0.09f, 0.0f),
         glm::vec3(1.0f), beanie);
    obj_hats.push_back({"beanie", beanie});
  }

  // Seven idles: breathing, looking about, waving, shifting weight, tapping a foot, hands on
  // hips, stretching. Arms hang along -y; turning a left arm about +z lifts it outward.
  using B = FigureBone;
  idleClips.clear();
  // Left and right arms take opposite signs to move as mirror images: 2 to 6 degrees on the left,
  // -2 to -6 on the right. The head's phase of 0.5 rad puts it about 0.24 s ahead of the torso.
  idleClips.push_back(MakeClip("idle0", 3.0f,
                               {{B::torso, {0, 0, 0}, {2, 0, 0}, 1, 0},
                                {B::upperArmL, {0, 0, 4}, {0, 0, 2}, 1, 0},
                                {B::upperArmR, {0, 0, -4}, {0, 0, -2}, 1, 0},
                                {B::head, {0, 0, 0}, {3, 0, 0}, 1, 0.5f}}));
  idleClips.push_back(
      MakeClip("idle1", 4.0f, {{B::head, {0, 0, 0}, {0, 45, 0}, 1, 0}, {B::torso, {0, 0, 0}, {0, 10, 0}, 1, 0}}));
  // Two cycles in 1.6 s make a wave of 0.8 s with only six keys each. The upper arm's keys
  // therefore reach about 13 of its 15 degrees either side of -150. The left arm has no amplitude
  // and simply holds at 5.
  idleClips.push_back(MakeClip("idle2", 1.6f,
                               {{B::upperArmR, {0, 0, -150}, {0, 0, 15}, 2, 0},
                                {B::forearmR, {0, 0, 0}, {0, 0, 30}, 2, 0.8f},
                                {B::upperArmL, {0, 0, 5}, {0, 0, 0}, 1, 0}}));
  // The thighs are children of the torso, so turning them by the opposite angle cancels its lean
  // and keeps the legs upright.
  idleClips.push_back(MakeClip("idle3", 3.0f,
                               {{B::torso, {0, 0, 0}, {0, 0, 4}, 1, 0},
                                {B::thighL, {0, 0, 0}, {0, 0, -4}, 1, 0},
                                {B::thighR, {0, 0, 0}, {0, 0, -4}, 1, 0},
                                {B::head, {0, 0, 0}, {0, 0, -3}, 1, 0}}));
  // Base equals amplitude, so the joints bend one way from rest: the thigh between 0 and -16
  // degrees, the shin between 0 and 20.
  idleClips.push_back(
      MakeClip("idle4", 0.8f, {{B::thighL, {-8, 0, 0}, {-8, 0, 0}, 1, 0}, {B::shinL, {10, 0, 0}, {10, 0, 0}, 1, 0}}));
  // The forearm's -80 is added to the upper arm's 40, leaving it at -40 and bringing the hand back
  // toward the body.
  idleClips.push_back(MakeClip("idle5", 3.5f,
                               {{B::upperArmL, {0, 0, 40}, {0, 0, 3}, 1, 0},
                                {B::forearmL, {0, 0, -80}, {0, 0, 0}, 1, 0},
                                {B::upperArmR, {0, 0, -40}, {0, 0, -3}, 1, 0},
                                {B::forearmR, {0, 0, 80}, {0, 0, 0}, 1, 0},
                                {B::head, {0, 0, 0}, {5, 10, 0}, 1, 0}}));
  idleClips.push_back(MakeClip("idle6", 5.0f,
                               {{B::upperArmL, {0, 0, 150}, {0, 0, 20}, 1, 0},
                                {B::upperArmR, {0, 0, -150}, {0, 0, -20}, 1, 0},
                                {B::torso, {0, 0, 0}, {0, 0, 6}, 1, 0}}));
}

Node& HumanoidSkins::InstantiateFigure(int id, Node& parent, int layer) const {
  Scene& scene = parent.scene();
  // Ids run from 0 to size - 1. With three models, id 3 gives a root, a player and a ragdoll node
  // but no bones.
  const bool known = id >= 0 && id < static_cast<int>(obj_humanoids.size());
  if (!known) Log::Warning("HumanoidSkins: no figure model %d of %zu", id, obj_humanoids.size());
  // Built in one go, as a prefab: the bodies, colliders and joints wake with their fields set.
  scene.BeginBuild();
  Node& root = scene.CreateNode(known ? obj_humanoids[static_cast<size_t>(id)].name : "figure", &parent);
  root.SetLayer(layer);
  auto& player = root.AddComponent<PoseClipPlayer>();
  Node& ragdoll = scene.CreateNode("Ragdoll", &root);
  ragdoll.SetLayer(layer);
  ragdoll.AddComponent<RootRagdoll>();
  std::array<Node*, kFigureBoneCount> bones{};
  if (known) {
    const FigureModel& model = obj_humanoids[static_cast<size_t>(id)];
    for (const BoneLayout& b : kBones) {
      const size_t index = static_cast<size_t>(b.bone);
      Node* above = b.bone == FigureBone::torso ? &ragdoll : bones[static_cast<size_t>(b.parent)];
      Node& bone = scene.CreateNode(kBoneNames[index], above);
      bone.SetLayer(layer);
      // Sideways offsets follow girth and heights follow length, so limbs stay attached to the
      // scaled torso. The stocky left shoulder lands at x 0.29 * 1.25 = 0.3625 and y 0.55 * 0.94 =
      // 0.517.
      bone.SetLocalPosition(glm::vec3(b.position.x * model.width, b.position.y * model.height, b.position.z));
      const glm::vec3 centre = SegmentCentre(b, model.height);
      auto& body = bone.AddComponent<Rigidbody>();
      body.SetMass(kBoneMass);
      // A limp body lying still jitters on its joint limits: damped and let sleep sooner than a
      // free body, it comes to rest instead of keeping its island awake for good.
      body.SetAngularDrag(kBoneAngularDrag);
      body.SetSleepThresholds(kBoneSleepSpeed, kBoneSleepAngularSpeed);
      // A kinematic body is moved by its node and not by forces, so the idle clips can pose the
      // bones without gravity or the joints pulling on them.
      body.SetKinematic(true);
      auto& sphere = bone.AddComponent<SphereCollider>(
          b.bone == FigureBone::head ? b.radius * model.height : b.radius * model.width, centre);
      sphere.SetEnabled(false);
      // The segment's look sits on a child, so the collider's centre and the mesh's agree.
      Node& look = scene.CreateNode("look", &bone);
      look.SetLayer(layer);
      look.SetLocalPosition(centre);
      // Needs at least one body material. New figures start in the first colour, with the head in
      // skin tone.
      look.AddComponent<MeshRenderer>(model.meshes[index], b.bone == FigureBone::head ? mat_skin : mat_bodies.front());
      if (b.bone != FigureBone::torso) {
        // Neck, shoulders and hips swing in cones; elbows and knees are hinges about x.
        if (b.hinge) {
          auto& joint = bone.AddComponent<HingeJoint>();
          joint.axis = glm::vec3(1.0f, 0.0f, 0.0f);
          joint.lowerLimit = -110.0f;
          joint.upperLimit = 110.0f;
        } else {
          auto& joint = bone.AddComponent<ConeTwistJoint>();
          const bool head = b.bone == FigureBone::head;
          // The axis runs along the segment, up for the head and down for limbs, so twist means
          // turning about the bone's own length and the swing spans limit its tilt.
          joint.axis = head ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(0.0f, -1.0f, 0.0f);
          joint.swingSpan1 = head ? 35.0f : 70.0f;
          joint.swingSpan2 = head ? 35.0f : 50.0f;
          joint.twistSpan = head ? 40.0f : 25.0f;
        }
      }
      if (b.bone == FigureBone::head) {
        Node& hat = scene.CreateNode("HatPos", &bone);
        // Set at 0.8 of the radius above the head's centre, a little below the crown, so a hat
        // sits over the head and not on its tip. At height 1 that is 0.15 + 0.12 = 0.27, with the
        // top at 0.30.
        hat.SetLocalPosition(centre + glm::vec3(0.0f, b.radius * model.height * 0.8f, 0.0f));
        // The same factor as the head's radius, so one hat mesh fits models of different heights.
        hat.SetLocalScale(glm::vec3(model.height));
        hat.AddComponent<HatPos>();
      }
      bones[index] = &bone;
    }
  }
  // Bones are passed by enum index, all null for an unknown model. Binding comes before
  // FinishBuild so the player already has its clips and bones when the figure wakes.
  player.Bind(&idleClips, bones);
  scene.FinishBuild(root);
  return root;
}

Node& HumanoidSkins::InstantiateHat(int id, Node& parent) const {
  Scene& scene = parent.scene();
  const bool known = id >= 0 && id < static_cast<int>(obj_hats.size());
  if (!known) Log::Warning("HumanoidSkins: no hat %d of %zu", id, obj_hats.size());
  Node& hat = scene.CreateNode(known ? obj_hats[static_cast<size_t>(id)].name : "hat", &parent);
  hat.SetLayer(parent.layer());
  // The bare head and an unknown id both end as a node without a renderer, so the caller can treat
  // it like other hats.
  if (known && obj_hats[static_cast<size_t>(id)].mesh != nullptr) {
    hat.AddComponent<MeshRenderer>(obj_hats[static_cast<size_t>(id)].mesh, mat_hat);
  }
  return hat;
}

}  // namespace td
