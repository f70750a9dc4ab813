// ParticleItem: the handle on one effect copy (a particle system and its children): place
// it, scale it, change its shape, mesh, material and colours, and restart or stop it.
// Pools of these are made at load by ParticleManager; bomb trails and the skin screen hold
// their own. Changing settings allocates nothing once the copy is built.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>

#include "platform/particles/ParticleSystem.h"
#include "platform/scene/Component.h"

namespace td {

class Material;
class Mesh;
class Node;
class ParticleRenderer;

class ParticleItem : public Component {
 public:
  void Awake() override;

  /// Finds the system, its renderer and its modules on this node (Awake does it; pool
  /// builders call it once the copy's children exist).
  void Prepare();

  void Position(const glm::vec3& position);  ///< world position
  void Rotation(const glm::quat& rotation);  ///< world rotation
  void Scale(float scale);                   ///< uniform local scale

  /// Colour over lifetime (turns the module on).
  void SetGradient(const Gradient& grd);
  /// Emits from the surface of MESH (not owned; it must live while the copy emits: bursts at
  /// time 0 are emitted by Play), with start sizes between 1/8 and 1/2 of the length of the
  /// mesh bounds' size vector.
  void SetShape(const Mesh* mesh);
  /// Emits from a skinned mesh's current pose.
  void SetSkinnedMesh(const Mesh* mesh);
  /// Draws each particle as MESH. Sizes the copy's draw buffers: set-up only.
  void SetMesh(std::shared_ptr<const Mesh> mesh);
  /// The renderer's material.
  void SetMaterial(std::shared_ptr<Material> mat);
  /// Draws with the look of MAT (colour, texture, emission), copied into this copy's own
  /// material: the copy never holds on to a material it does not own.
  void SetMaterial(const Material& mat);

  /// Restart: stops with children and clears every live particle, then plays with children.
  void Play();
  /// Sets the first emission burst to COUNT particles at time 0, then Play().
  void Play(int count);
  /// Stops emitting with children; with CLEAR the live particles go at once, else they fade out.
  void Stop(bool clear);

  Node* thisTransform = nullptr;
  ParticleSystem* prt = nullptr;
  ParticleRenderer* prt_rend = nullptr;
  ParticleSystem::ShapeModule* shape = nullptr;
  ParticleSystem::EmissionModule* emission = nullptr;
  ParticleSystem::ColorOverLifetimeModule* gradient = nullptr;
  ParticleSystem::MainModule* prt_main = nullptr;

  int playCount = 0;  ///< restarts asked for
  int stopCount = 0;  ///< stops asked for

 private:
  std::shared_ptr<Material> ownMaterial_;  ///< made at Prepare, for SetMaterial(const Material&)
};

}  // namespace td
