// ParticleRenderer: draws the ParticleSystem on its node: every live particle as a copy of
// one small mesh (a puff, a chip, a spark), scaled by its size, turned by its angle and tinted
// by its colour, all merged into one mesh drawn by a MeshRenderer with one material. The
// merging is rendering work: it runs as a RenderFeed at the start of the render phase, while
// the renderer is enabled and has something to show; an idle one rests, out of the feed list
// and with its MeshRenderer off, until its system's next particle is born. The merged mesh's arrays are sized for every
// particle when the particle mesh is set, and are refilled in place each frame: drawing
// allocates nothing.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <vector>

#include "platform/render/Image.h"
#include "platform/render/RenderFeed.h"
#include "platform/scene/Component.h"

namespace td {

class Material;
class Mesh;
class MeshRenderer;
class ParticleSystem;
class RenderSystem;

class ParticleRenderer : public Component, public RenderFeed {
 public:
  ParticleRenderer() = default;
  ParticleRenderer(std::shared_ptr<const Mesh> mesh, std::shared_ptr<Material> material);

  /// The mesh each particle is drawn as (shared; its arrays are copied when set, so later
  /// changes to it do not show). Sizes the merged mesh for the system's particle count: call
  /// it at set-up, as it allocates.
  void SetMesh(std::shared_ptr<const Mesh> mesh);
  const std::shared_ptr<const Mesh>& mesh() const { return particleMesh_; }
  /// The material the particles are drawn with (shared with whoever else uses it).
  void SetMaterial(std::shared_ptr<Material> material);
  Material* material() const;

  bool castShadows = false;

  /// The merged mesh as drawn in the last frame (in the node's space).
  const Mesh& drawnMesh() const { return *batch_; }
  /// Particles drawn in the last frame.
  int drawnParticles() const { return drawn_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  /// Merges the live particles into the drawn mesh; the render system calls it each frame.
  /// Once nothing is live and the mesh is empty, it rests (returns false).
  bool BeforeDraw() override;

 private:
  friend class ParticleSystem;
  /// The system's first particle was born: feed again (if enabled).
  void Wake();
  void Prepare();
  void Reserve();
  void Rebuild();

  std::shared_ptr<const Mesh> particleMesh_;
  std::shared_ptr<Material> material_;
  std::shared_ptr<Mesh> batch_ = std::make_shared<Mesh>();
  ParticleSystem* system_ = nullptr;
  MeshRenderer* renderer_ = nullptr;
  RenderSystem* renderSystem_ = nullptr;  ///< the scene's, found when first enabled
  bool prepared_ = false;
  int drawn_ = 0;
  int reservedParticles_ = 0;
  bool wasEmpty_ = true;
  // The particle mesh, one entry a vertex with the defaults of short arrays filled in, normals
  // of unit length and colours as floats: what every particle's copy is made from.
  std::vector<glm::vec3> shapeVertices_;
  std::vector<glm::vec3> shapeNormals_;
  std::vector<glm::vec4> shapeColors_;
  std::vector<glm::vec2> shapeUvs_;
  std::vector<uint32_t> shapeIndices_;
  bool shapeOneColor_ = true;  ///< every vertex has the same colour: one tint a particle
  // The arrays being filled; after each swap they hold the mesh's previous ones.
  std::vector<glm::vec3> vertices_;
  std::vector<glm::vec3> normals_;
  std::vector<Color32> colors_;
  std::vector<glm::vec2> uvs_;
  std::vector<uint32_t> indices_;
};

}  // namespace td
