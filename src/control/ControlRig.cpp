#include "control/ControlRig.h"

#include <string>

#include "control/CameraFollow.h"
#include "control/CameraLookAt.h"
#include "control/CameraManager.h"
#include "control/CameraShakeSource.h"
#include "control/ControlManager.h"
#include "control/FollowCamera.h"
#include "control/HandModels.h"
#include "control/HandsLogic.h"
#include "control/PoseAnimator.h"
#include "control/SkinnedMeshRenderer.h"
#include "control/SplineFollower.h"
#include "core/StaticValues.h"
#include "media/SkinStage.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "round/bombs/BombFactory.h"
#include "round/bombs/BombTemplate.h"

namespace td {
namespace {

using State = PoseAnimator::State;
using Key = PoseAnimator::Key;

// Poses in the game camera's frame (x right, y up, z forward; world units).
constexpr glm::vec3 kHandsAt{0.0f, 0.0f, 0.0f};
constexpr glm::vec3 kLeftRest{-0.25f, -0.47f, 1.25f};
constexpr glm::vec3 kRightRest{0.25f, -0.49f, 1.25f};
constexpr glm::vec3 kLowered{0.0f, -0.55f, -0.05f};       // "hidden": out of view below the screen
constexpr glm::vec3 kTwoHandInward{0.085f, 0.02f, 0.0f};  // both hands close on a two-handed bomb
constexpr glm::vec3 kHeldAt{0.0f, 0.085f, 0.045f};        // the bomb above the palm
constexpr glm::vec3 kThrowFrom{0.0f, 0.10f, 0.35f};       // bombs leave a little ahead of the hand
constexpr glm::vec3 kRestTilt{-18.0f, 0.0f, 0.0f};        // palms tilted up toward the view
constexpr float kHandsNearClip = 0.05f;
constexpr float kHandsFarClip = 8.0f;
// Damping of the game camera's follow body, seconds (x, y, z, angle).
constexpr float kBodyDamping[FollowCamera::kDampingSlots] = {0.6f, 0.6f, 0.6f, 0.35f};

State Still(const char* name, const glm::vec3& at, const glm::vec3& euler, float sway = 0.0f) {
  State s;
  s.name = name;
  s.keys[0] = Key{0.0f, at, euler, glm::vec3(1.0f)};
  s.keyCount = 1;
  s.swayAmplitude = sway;
  return s;
}

State Throw(const char* name, const glm::vec3& rest, float side, bool twoHanded) {
  State s;
  s.name = name;
  const glm::vec3 wind = twoHanded ? glm::vec3(0.0f, 0.10f, -0.10f) : glm::vec3(side * 0.04f, 0.12f, -0.12f);
  s.keys[0] = Key{0.0f, rest, kRestTilt, glm::vec3(1.0f)};
  s.keys[1] = Key{0.12f, rest + wind, glm::vec3(-55.0f, 0.0f, side * 8.0f), glm::vec3(1.0f)};
  s.keys[2] =
      Key{0.26f, rest + glm::vec3(-side * 0.05f, 0.06f, 0.22f), glm::vec3(35.0f, 0.0f, -side * 6.0f), glm::vec3(1.0f)};
  s.keys[3] = Key{0.45f, rest + glm::vec3(0.0f, -0.06f, 0.10f), glm::vec3(15.0f, 0.0f, 0.0f), glm::vec3(1.0f)};
  s.keyCount = 4;
  return s;
}

/// The states every hand knows; SIDE is -1 for the left (detonator) hand, +1 for the right.
void AddHandStates(PoseAnimator& animator, const glm::vec3& rest, float side) {
  const glm::vec3 inward = rest + glm::vec3(-side * kTwoHandInward.x, kTwoHandInward.y, 0.0f);
  animator.AddState(Still("hidden", rest + kLowered, glm::vec3(30.0f, 0.0f, 0.0f)));
  animator.AddState(Still("gen_idle", rest, kRestTilt, 0.006f));
  animator.AddState(Throw("gen_throw", rest, side, false));
  animator.AddState(Still("black_idle", rest, kRestTilt, 0.006f));
  animator.AddState(Throw("black_throw", rest, side, false));
  for (const char* kind : {"mul", "ball", "rocket"}) {
    animator.AddState(Still((std::string(kind) + "_idle").c_str(), inward, kRestTilt, 0.005f));
    animator.AddState(Throw((std::string(kind) + "_throw").c_str(), inward, side, true));
  }
  // Thumbs up, turned toward the middle.
  animator.AddState(
      Still("like", rest + glm::vec3(-side * 0.03f, 0.10f, -0.05f), glm::vec3(-10.0f, 0.0f, side * 70.0f)));
  State press;
  press.name = "press";
  press.keys[0] = Key{0.0f, rest, kRestTilt, glm::vec3(1.0f)};
  press.keys[1] = Key{0.08f, rest + glm::vec3(0.0f, -0.035f, 0.02f), glm::vec3(-5.0f, 0.0f, 0.0f), glm::vec3(1.0f)};
  press.keys[2] = Key{0.35f, rest, kRestTilt, glm::vec3(1.0f)};
  press.keys[3] = Key{0.9f, rest, kRestTilt, glm::vec3(1.0f)};
  press.keyCount = 4;
  press.next = "hidden";  // the detonator goes down once the bombs are fired
  animator.AddState(press);
}

MeshRenderer& AddModel(Scene& scene, Node& parent, const char* name, std::shared_ptr<Mesh> mesh, bool skinned,
                       const glm::vec3& at = glm::vec3(0.0f)) {
  Node& node = scene.CreateNode(name, &parent);
  node.SetLayer(ControlRig::kHandsLayer);
  node.SetLocalPosition(at);
  auto material = std::make_shared<Material>(glm::vec4(1.0f), name);
  MeshRenderer& renderer = skinned ? static_cast<MeshRenderer&>(node.AddComponent<SkinnedMeshRenderer>(mesh, material))
                                   : node.AddComponent<MeshRenderer>(mesh, material);
  renderer.castShadows = false;  // the hands float in front of the camera, not in the world
  return renderer;
}

/// The renderer of a skin's model change under MODEL (no mesh until a skin with one is worn).
MeshRenderer& AddDecor(Scene& scene, MeshRenderer& model) {
  Node& node = scene.CreateNode(BombFactory::kDecorNode, &model.node());
  node.SetLayer(ControlRig::kHandsLayer);
  MeshRenderer& renderer = node.AddComponent<MeshRenderer>(nullptr, std::make_shared<Material>());
  renderer.castShadows = false;
  return renderer;
}

/// The held bombs are the bombs' display models at the hand's scale (a ball is bigger than the rest).
float HeldScale(int kind) { return kind == static_cast<int>(BombManager::BombType::ball) ? 0.038f : 0.055f; }

Node& BuildHand(Scene& scene, Node& parent, const char* name, bool left) {
  Node& hand = scene.CreateNode(name, &parent);
  hand.SetLayer(ControlRig::kHandsLayer);
  PoseAnimator& animator = hand.AddComponent<PoseAnimator>();
  AddHandStates(animator, left ? kLeftRest : kRightRest, left ? -1.0f : 1.0f);
  MeshRenderer& glove = AddModel(scene, hand, "Glove", hand_models::Glove(left), true);
  glove.SetSharedMaterials(BombFactory::DisplayMaterials());  // the skin's, then the cuff's
  AddDecor(scene, glove);
  AddModel(scene, hand, "Sleeve", hand_models::Sleeve(), false);
  return hand;
}

void AddFingerMarker(Scene& scene, Node& parent, ControlManager& control) {
  Node& marker = scene.CreateNode("FingerMarker", &parent);
  PoseAnimator& animator = marker.AddComponent<PoseAnimator>();
  animator.fadeSeconds = 0.08f;
  State hide = Still("hide", glm::vec3(0.0f), glm::vec3(0.0f));
  hide.keys[0].scale = glm::vec3(0.0f);
  animator.AddState(hide);
  State press = Still("press", glm::vec3(0.0f), glm::vec3(0.0f));
  animator.AddState(press);
  State release;
  release.name = "release";
  release.keys[0] = Key{0.0f, glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(1.0f)};
  release.keys[1] = Key{0.15f, glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f)};
  release.keyCount = 2;
  release.next = "hide";
  animator.AddState(release);
  control.anim_finger = &animator;
}

}  // namespace

ControlRig BuildControlRig(Scene& scene, int detonatorLayer) {
  ControlRig out;
  scene.BeginBuild();
  // One root, so the whole rig wakes together, top-down: the rig moves before the camera
  // follows it, and the camera before the hands trail it.
  Node& root = scene.CreateNode("Control");
  Node& rig = scene.CreateNode("CameraRig", &root);
  rig.AddComponent<SplineFollower>();
  rig.AddComponent<CameraFollow>();
  Node& look = scene.CreateNode("LookTarget", &root);
  look.AddComponent<CameraLookAt>();

  Node& cameras = scene.CreateNode("Cameras", &root);
  out.cameraManager = &cameras.AddComponent<CameraManager>();
  out.control = &cameras.AddComponent<ControlManager>();

  const uint32_t handsMask = (1u << ControlRig::kHandsLayer) | (1u << detonatorLayer);
  Node& game = scene.CreateNode("GameCamera", &cameras);
  out.gameCamera = &game.AddComponent<Camera>();
  out.gameCamera->cullingMask = ~(handsMask | SkinStage::kLayerMask);
  FollowCamera& body = game.AddComponent<FollowCamera>();
  body.followTarget = &rig;
  body.followOffset = StaticValues::CameraMenuOffset;
  for (int i = 0; i < FollowCamera::kDampingSlots; ++i) body.damping[static_cast<size_t>(i)] = kBodyDamping[i];

  // The hands are drawn by a second camera over the game picture, so walls never cut them.
  Node& handsView = scene.CreateNode("HandsCamera", &game);
  out.handsCamera = &handsView.AddComponent<Camera>();
  out.handsCamera->clearFlags = CameraClear::depthOnly;
  out.handsCamera->depth = 1.0f;
  out.handsCamera->cullingMask = handsMask;
  out.handsCamera->nearClipPlane = kHandsNearClip;
  out.handsCamera->farClipPlane = kHandsFarClip;

  Node& anchor = scene.CreateNode("HandsAnchor", &game);
  anchor.SetLocalPosition(kHandsAt);
  Node& handsNode = scene.CreateNode("Hands", &game);
  handsNode.SetLocalPosition(kHandsAt);
  HandsLogic& hands = handsNode.AddComponent<HandsLogic>();
  hands.floatTransform = &anchor;
  Node& left = BuildHand(scene, handsNode, "HandDetonator", true);
  Node& right = BuildHand(scene, handsNode, "HandBomb", false);

  Node& detonator = scene.CreateNode("Detonator", &left);
  detonator.SetLayer(detonatorLayer);
  detonator.SetLocalPosition(glm::vec3(0.0f, 0.075f, 0.02f));
  auto detonatorMesh = hand_models::Detonator();
  detonator.AddComponent<MeshRenderer>(detonatorMesh, std::make_shared<Material>(glm::vec4(1.0f), "detonator"))
      .castShadows = false;
  hands.rend_detonator = detonator.GetComponent<MeshRenderer>();
  detonator.AddComponent<MeshCollider>(detonatorMesh->vertices());

  for (int kind = 0; kind < HandsLogic::kKinds; ++kind) {
    // Two-handed bombs sit between the hands, which close in on them.
    const bool twoHanded = kind >= 2 && kind <= 4;
    const glm::vec3 at = kHeldAt + (twoHanded ? glm::vec3(-kTwoHandInward.x - 0.1f, 0.02f, 0.0f) : glm::vec3(0.0f));
    const std::string name = "HeldBomb" + std::to_string(kind);
    const BombTemplate& bomb = BombTemplate::Defaults()[static_cast<size_t>(kind)];
    MeshRenderer& held = AddModel(scene, right, name.c_str(), BombFactory::DisplayMesh(bomb), false, at);
    held.SetSharedMaterials(BombFactory::DisplayMaterials());
    held.node().SetLocalScale(glm::vec3(HeldScale(kind)));
    hands.rend_bombs[static_cast<size_t>(kind)] = &held;
    if (kind < HandsLogic::kAnimatedKinds) hands.rend_bomb_decors[static_cast<size_t>(kind)] = &AddDecor(scene, held);
    Node& point = scene.CreateNode("ThrowPoint" + std::to_string(kind), &right);
    point.SetLocalPosition(at + kThrowFrom);
    hands.bombThrowTransforms[static_cast<size_t>(kind)] = &point;
  }

  Node& menuItems = scene.CreateNode("MenuItemsCamera", &cameras);
  out.menuItemsCamera = &menuItems.AddComponent<Camera>();
  out.menuItemsCamera->cullingMask = ~SkinStage::kLayerMask;
  out.menuItemsCamera->SetEnabled(false);
  out.control->cameraUI = out.menuItemsCamera;

  Node& shakes = scene.CreateNode("Shakes", &cameras);
  struct Shake {
    float amplitude, roll, frequency, duration;
  };
  // 0: a bomb's blast, 1: the results screen's thump, 2: a big collapse.
  constexpr Shake kShakes[] = {{0.5f, 1.0f, 16.0f, 0.45f}, {0.9f, 2.0f, 12.0f, 0.6f}, {1.6f, 3.0f, 10.0f, 0.9f}};
  for (const Shake& s : kShakes) {
    CameraShakeSource& source = scene.CreateNode("Shake", &shakes).AddComponent<CameraShakeSource>();
    source.amplitude = s.amplitude;
    source.rollDegrees = s.roll;
    source.frequency = s.frequency;
    source.duration = s.duration;
  }
  AddFingerMarker(scene, cameras, *out.control);

  scene.FinishBuild(root);
  out.root = &root;
  out.rig = &rig;
  out.lookTarget = &look;
  out.cameras = &cameras;
  out.hands = &hands;
  return out;
}

}  // namespace td
