/*
 * Assembles hazard and figure nodes in code, each between BeginBuild and FinishBuild. The gameplay
 * component is added last, after the body and collider, because Barrel and Humanoid look those up
 * on their node in Awake.
 */
#include "round/HazardFactory.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "round/Barrel.h"
#include "round/Humanoid.h"
#include "round/Liquid.h"

namespace td {
namespace {

// These set the detail of the drawn meshes only; the colliders are a plain box and sphere.
constexpr int kBarrelSides = 10;
constexpr int kBlobRings = 6;
constexpr int kBlobSides = 10;
// The box that stands in for the cylinder fits inside it a little, so barrels roll less than
// boxes tumble: 0.9 of the diameter.
constexpr float kBarrelBoxShare = 0.9f;

}  // namespace

Barrel& HazardFactory::CreateBarrel(Scene& scene, Node* parent, const BarrelSpec& spec,
                                    const std::shared_ptr<Material>& material) {
  scene.BeginBuild();
  Node& node = scene.CreateNode("barrel", parent);
  node.SetLayer(spec.layer);
  // Placed before the Barrel exists, since its Awake records this local position as the one each
  // preparation returns to.
  node.SetLocalPosition(spec.position);
  node.AddComponent<MeshRenderer>(primitives::Cylinder(spec.radius, spec.halfHeight * 2.0f, kBarrelSides, spec.color),
                                  material);
  auto& body = node.AddComponent<Rigidbody>();
  body.SetMass(spec.mass);
  body.SetKinematic(true);
  // A radius of 0.8 gives a box 0.8 * 2 * 0.9 = 1.44 wide inside a cylinder 1.6 across; the height
  // is not reduced.
  const float side = spec.radius * 2.0f * kBarrelBoxShare;
  node.AddComponent<BoxCollider>(glm::vec3(side, spec.halfHeight * 2.0f, side));
  // Health goes in through the constructor so that Awake can record it as the value to restore.
  Barrel& barrel = node.AddComponent<Barrel>(spec.health, spec.blastRadius, spec.blastDamage, spec.blastForce);
  scene.FinishBuild(node);
  return barrel;
}

Liquid& HazardFactory::CreateLiquid(Scene& scene, Node* parent, const LiquidSpec& spec,
                                    const std::shared_ptr<Material>& material) {
  scene.BeginBuild();
  Node& node = scene.CreateNode("liquid", parent);
  node.SetLayer(spec.layer);
  node.SetLocalPosition(spec.position);
  node.AddComponent<MeshRenderer>(primitives::Sphere(spec.radius, kBlobRings, kBlobSides, spec.color), material);
  node.AddComponent<Rigidbody>().SetKinematic(true);
  node.AddComponent<SphereCollider>(spec.radius);
  Liquid& liquid = node.AddComponent<Liquid>();
  scene.FinishBuild(node);
  return liquid;
}

// The HumanoidSkins catalogue has to be in place before this call, or the figure has no model. The
// mass in the description is for the standing capsule; ragdoll bones get kRagdollMass.
Humanoid& HazardFactory::CreateFigure(Scene& scene, Node* parent, const FigureSpec& spec) {
  scene.BeginBuild();
  Node& node = scene.CreateNode("figure", parent);
  node.SetLayer(spec.layer);
  node.SetLocalPosition(spec.position);
  auto& body = node.AddComponent<Rigidbody>();
  body.SetMass(spec.mass);
  body.SetKinematic(true);
  body.SetFreezeRotation(true);  // a standing figure stays upright; it falls as a ragdoll
  // The capsule's centre is raised by half its height, 0.925, so that the node's origin lies at
  // the feet.
  node.AddComponent<CapsuleCollider>(kFigureRadius, kFigureHeight, 1, glm::vec3(0.0f, kFigureHeight * 0.5f, 0.0f));
  Humanoid& figure = node.AddComponent<Humanoid>(spec.health);
  scene.FinishBuild(node);
  return figure;
}

}  // namespace td
