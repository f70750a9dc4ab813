// A scene with a physics world and helpers to build bodies and step it frame by frame.
#pragma once

#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Scene.h"

namespace td::test {

/// Records the contact callbacks its node receives.
class ContactRecorder : public Component {
 public:
  struct Entry {
    Collider* other;
    Rigidbody* otherBody;
    glm::vec3 relativeVelocity;
    glm::vec3 normal;
  };
  void OnCollisionEnter(const Collision& c) override {
    enters.push_back({c.collider, c.rigidbody, c.relativeVelocity, c.normal});
  }
  void OnCollisionExit(const Collision& c) override {
    exits.push_back({c.collider, c.rigidbody, c.relativeVelocity, c.normal});
  }
  void OnTriggerEnter(Collider& other) override { triggerEnters.push_back(&other); }
  void OnTriggerExit(Collider& other) override { triggerExits.push_back(&other); }

  std::vector<Entry> enters;
  std::vector<Entry> exits;
  std::vector<Collider*> triggerEnters;
  std::vector<Collider*> triggerExits;
};

class PhysicsTestContext {
 public:
  PhysicsTestContext();
  explicit PhysicsTestContext(const PhysicsSettings& settings);

  /// Small pools; gravity off when ZEROGRAVITY.
  static PhysicsSettings TestSettings(bool zeroGravity = false);

  Scene& scene() { return *scene_; }
  PhysicsWorld& world() { return *world_; }

  Node& CreateStaticBox(const glm::vec3& position, const glm::vec3& size, int layer = 0);
  Rigidbody& CreateDynamicBox(const glm::vec3& position, const glm::vec3& size, float mass = 1.0f, int layer = 0);
  Rigidbody& CreateDynamicSphere(const glm::vec3& position, float radius, float mass = 1.0f, int layer = 0);
  Rigidbody& CreateKinematicBox(const glm::vec3& position, const glm::vec3& size, Node* parent = nullptr);

  /// Steps the scene in frames of 1/60 s.
  void Simulate(float seconds);
  void Step(int frames = 1);

 private:
  std::unique_ptr<Scene> scene_;
  PhysicsWorld* world_;
};

}  // namespace td::test
