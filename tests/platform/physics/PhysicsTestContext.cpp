/*
 * Builds small physics scenes for the tests and advances them in fixed frames. The constructor
 * puts a PhysicsWorld into a fresh scene, the Create helpers add nodes with colliders and, for
 * moving things, a body, and Simulate turns seconds into a frame count for Step. Nothing moves
 * between those calls, so a test can set up and inspect state at leisure.
 */
#include "PhysicsTestContext.h"

#include <cmath>

namespace td::test {

constexpr float kFrame = 1.0f / 60.0f;

PhysicsSettings PhysicsTestContext::TestSettings(bool zeroGravity) {
  PhysicsSettings settings;
  if (zeroGravity) settings.gravity = glm::vec3(0.0f);
  // Small pools: tests build small scenes, and a world is made per test.
  settings.maxBodies = 1024;
  settings.maxStandaloneColliders = 1024;
  settings.manifoldPoolSize = 1024;
  settings.algorithmPoolSize = 1024;
  settings.maxContactPairs = 1024;
  settings.maxContactEvents = 1024;
  return settings;
}

PhysicsTestContext::PhysicsTestContext() : PhysicsTestContext(TestSettings()) {}

PhysicsTestContext::PhysicsTestContext(const PhysicsSettings& settings) : scene_(std::make_unique<Scene>()) {
  // The scene owns the world; world_ is a plain pointer that stays valid as long as scene_ does.
  world_ = &scene_->AddSystem(std::make_unique<PhysicsWorld>(settings));
}

Node& PhysicsTestContext::CreateStaticBox(const glm::vec3& position, const glm::vec3& size, int layer) {
  Node& node = scene_->CreateNode("static");
  node.SetLayer(layer);
  node.SetPosition(position);
  node.AddComponent<BoxCollider>(size);
  return node;
}

Rigidbody& PhysicsTestContext::CreateDynamicBox(const glm::vec3& position, const glm::vec3& size, float mass,
                                                int layer) {
  Node& node = scene_->CreateNode("box");
  node.SetLayer(layer);
  node.SetPosition(position);
  // Layer and position are set before any component is added, so body and collider start out in
  // their final place.
  auto& body = node.AddComponent<Rigidbody>();
  body.SetMass(mass);
  node.AddComponent<BoxCollider>(size);
  return body;
}

Rigidbody& PhysicsTestContext::CreateDynamicSphere(const glm::vec3& position, float radius, float mass, int layer) {
  Node& node = scene_->CreateNode("sphere");
  node.SetLayer(layer);
  node.SetPosition(position);
  auto& body = node.AddComponent<Rigidbody>();
  body.SetMass(mass);
  node.AddComponent<SphereCollider>(radius);
  return body;
}

Rigidbody& PhysicsTestContext::CreateKinematicBox(const glm::vec3& position, const glm::vec3& size, Node* parent) {
  Node& node = scene_->CreateNode("kinematic", parent);
  // Local, unlike the other helpers: with a parent given, the position is relative to it.
  node.SetLocalPosition(position);
  auto& body = node.AddComponent<Rigidbody>();
  body.SetKinematic(true);
  node.AddComponent<BoxCollider>(size);
  return body;
}

// Rounds to the nearest frame, since a quotient such as 1.2 / (1/60) may fall just below 72 and
// truncation would lose a frame. Anything under half a frame steps nothing.
void PhysicsTestContext::Simulate(float seconds) { Step(static_cast<int>(std::lround(seconds / kFrame))); }

void PhysicsTestContext::Step(int frames) {
  for (int i = 0; i < frames; ++i) scene_->Frame(kFrame);
}

}  // namespace td::test
