// Liquid: a blob of liquid released when the round starts. It rolls and splashes away and
// shrinks as it gets farther from where it started, in the squared distance, until it is gone.
#pragma once

#include <glm/vec3.hpp>

#include "platform/scene/Component.h"
#include "round/INoAttack.h"
#include "round/IObject.h"

namespace td {

class MeshRenderer;
class Node;
class Rigidbody;
class SphereCollider;

class Liquid : public Component, public IObject, public INoAttack {
 public:
  /// Squared distances (units squared) at which shrinking starts and ends.
  static constexpr float fluid_min = 300.0f;
  static constexpr float fluid_max = 3000.0f;
  /// At this scale or below the blob is finished.
  static constexpr float kVanishScale = 0.1f;
  static constexpr float kMass = 32.0f;
  static constexpr float kDrag = 0.5f;

  void Awake() override;
  void Update() override;

  // IObject
  void PrepareObject() override;
  void ActivateObject() override;

  void UpdateDistance();

  float Scale() const { return scale; }
  float Distance() const { return distance; }
  float PrevDistance() const { return prev_distance; }
  bool IsFinished() const { return finished; }
  Rigidbody* body() const { return rb; }

 private:
  glm::vec3 init_pos{0.0f};  ///< local position at creation, under the level's moved node
  glm::vec3 cur_pos{0.0f};
  glm::vec3 vec_dist{0.0f};
  float distance = 0.0f;
  float prev_distance = 0.0f;
  float scale = 1.0f;
  bool finished = false;
  Rigidbody* rb = nullptr;
  SphereCollider* col = nullptr;
  MeshRenderer* rend = nullptr;
};

}  // namespace td
