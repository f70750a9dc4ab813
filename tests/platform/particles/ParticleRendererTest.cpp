// ParticleRenderer: the merged mesh it builds in the render phase against the particles it
// shows, under node poses with rotation and uniform and uneven scale; an idle system leaving
// its mesh alone; a disabled renderer not fed.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/matrix.hpp>
#include <memory>

#include "platform/particles/ParticleRenderer.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/null/NullRenderer.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace td {
namespace {

// Runs a real scene over a null renderer and compares the merged mesh with values worked out
// afresh from the live particles. Make puts a particle system and its renderer on one node; a test
// then emits, runs frames and reads the result. Emitting wakes the renderer but draws nothing yet:
// the mesh follows in the next Scene::Frame, so a frame must come between Emit and a check of the
// mesh. The mesh's version, the render feed list and the MeshRenderer's enabled flag together show
// whether the renderer worked or rested.
constexpr float kFrame = 1.0f / 60.0f;
// Serves for distances and for dot products of unit vectors; as a dot product it lets a normal be
// about 2.6 degrees off.
constexpr float kTolerance = 1e-3f;

/// A triangle with its own colour, uv and (not unit) normal at each corner.
std::shared_ptr<Mesh> PaintedTriangle() {
  auto mesh = std::make_shared<Mesh>();
  mesh->SetVertices({{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.25f}});
  // Lengths 2, about 4.24 and 1: the drawn normals must have length 1 whatever the shape holds, so
  // copying these unscaled would fail.
  mesh->SetNormals({{0.0f, 0.0f, 2.0f}, {0.0f, 3.0f, 3.0f}, {1.0f, 0.0f, 0.0f}});
  mesh->SetColors({Color32(255, 0, 0, 255), Color32(0, 128, 0, 200), Color32(10, 20, 250, 90)});
  mesh->SetUvs({{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 1.0f}});
  mesh->SetIndices({0, 1, 2});
  return mesh;
}

class ParticleRendererTest : public testing::Test {
 protected:
  // Added before any Make, so a render system is already in the scene when a ParticleRenderer is
  // created.
  ParticleRendererTest() { scene_.AddSystem(std::make_unique<RenderSystem>(std::make_unique<NullRenderer>(), 64, 64)); }

  ParticleRenderer& Make(std::shared_ptr<const Mesh> shape) {
    Node& node = scene_.CreateNode("Effect");
    system_ = &node.AddComponent<ParticleSystem>(16);
    // Long enough that no particle dies within a few frames; a test that needs deaths overrides it
    // between Make and Emit.
    system_->main.startLifetime = MinMaxValue(5.0f, 8.0f);
    system_->main.startSize = MinMaxValue(0.5f, 2.0f);
    system_->main.angularSpeed = MinMaxValue(-90.0f, 90.0f);
    system_->main.startColor = glm::vec4(1.0f, 0.8f, 0.6f, 1.0f);
    system_->main.endSize = 0.5f;
    system_->colorOverLifetime.enabled = true;
    system_->colorOverLifetime.color =
        Gradient::Linear(glm::vec4(1.0f, 1.0f, 1.0f, 1.0f), glm::vec4(0.2f, 0.5f, 1.0f, 0.0f));
    // No system is passed in: the renderer draws the particles of the system added to the same
    // node just before.
    return node.AddComponent<ParticleRenderer>(std::move(shape), std::make_shared<Material>(glm::vec4(1.0f)));
  }

  Scene scene_;
  // The system of the latest Make, owned by its node. Once that node is destroyed it must not be
  // used until Make sets it again.
  ParticleSystem* system_ = nullptr;
};

struct PoseCase {
  const char* name;
  glm::vec3 position;
  glm::quat rotation;
  glm::vec3 scale;
};

// Particles live in world space, but the node's transform is applied to the merged mesh when it is
// drawn. So the expected corners ignore the node, the drawn ones go through localToWorld, and they
// meet only if the build cancelled the node's pose.
TEST_F(ParticleRendererTest, MergedMeshShowsEachParticleWhereItIsUnderAnyNodePose) {
  const glm::quat turned = glm::angleAxis(0.7f, glm::normalize(glm::vec3(1.0f, 2.0f, -0.5f)));
  const PoseCase cases[] = {
      {"at the origin", glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), glm::vec3(1.0f)},
      {"moved and turned", glm::vec3(4.0f, -2.0f, 9.0f), turned, glm::vec3(1.0f)},
      {"turned and scaled alike", glm::vec3(1.0f, 2.0f, 3.0f), turned, glm::vec3(2.5f)},
      {"turned and scaled unevenly", glm::vec3(-3.0f, 0.0f, 1.0f), turned, glm::vec3(1.0f, 3.0f, 0.5f)},
  };
  const std::shared_ptr<const Mesh> shapes[] = {
      PaintedTriangle(), primitives::Box(glm::vec3(1.0f, 0.5f, 2.0f), glm::vec4(0.9f, 0.4f, 0.1f, 0.8f))};
  for (const PoseCase& pose : cases) {
    for (const auto& shape : shapes) {
      SCOPED_TRACE(testing::Message() << pose.name << ", " << shape->vertexCount() << " vertices a particle");
      ParticleRenderer& renderer = Make(shape);
      Node& node = renderer.node();
      node.SetLocalPose(pose.position, pose.rotation);
      node.SetLocalScale(pose.scale);
      system_->Emit(7);
      for (int i = 0; i < 3; ++i) scene_.Frame(kFrame);  // they move, turn, shrink and fade meanwhile

      const int live = system_->particleCount();
      // Three frames are 0.05 s, far below the shortest lifetime of 5 s, so all seven are still
      // there.
      ASSERT_EQ(live, 7);
      EXPECT_EQ(renderer.drawnParticles(), live);
      const Mesh& drawn = renderer.drawnMesh();
      const size_t corners = shape->vertices().size();
      ASSERT_EQ(drawn.vertices().size(), live * corners);
      ASSERT_EQ(drawn.normals().size(), drawn.vertices().size());
      ASSERT_EQ(drawn.colors().size(), drawn.vertices().size());
      ASSERT_EQ(drawn.uvs().size(), drawn.vertices().size());
      ASSERT_EQ(drawn.indices().size(), live * shape->indices().size());
      EXPECT_TRUE(drawn.valid());

      // What the draw shows: the mesh placed by the node, its normals by the inverse transpose.
      const glm::mat4& toWorld = node.localToWorld();
      const glm::mat3 normalToWorld = glm::transpose(glm::inverse(glm::mat3(toWorld)));
      for (int i = 0; i < live; ++i) {
        const Particle& p = system_->particles()[i];
        const glm::quat turn = glm::angleAxis(p.angle, p.axis);
        const float size = system_->SizeOf(p);
        // Clamped before it multiplies the corner's colour, not after: a tint of 1.5 on a channel
        // of 0.5 gives 0.5, not 0.75.
        const glm::vec4 tint = glm::clamp(system_->ColorOf(p), 0.0f, 1.0f);
        for (size_t v = 0; v < corners; ++v) {
          // Particles lie one after another in the system's order: with the triangle, corner 1 of
          // particle 2 is vertex 2 * 3 + 1 = 7.
          const size_t at = static_cast<size_t>(i) * corners + v;
          const glm::vec3 expected = p.position + turn * (shape->vertices()[v] * size);
          const glm::vec3 shown = glm::vec3(toWorld * glm::vec4(drawn.vertices()[at], 1.0f));
          EXPECT_NEAR(glm::length(shown - expected), 0.0f, kTolerance) << "particle " << i << " corner " << v;
          EXPECT_NEAR(glm::length(drawn.normals()[at]), 1.0f, kTolerance);
          const glm::vec3 facing = glm::normalize(turn * shape->normals()[v]);
          // Normalized again because the inverse transpose changes lengths: under a scale of 2.5 a
          // unit normal comes out 0.4 long.
          EXPECT_NEAR(glm::dot(glm::normalize(normalToWorld * drawn.normals()[at]), facing), 1.0f, kTolerance);
          EXPECT_EQ(drawn.colors()[at], ToColor32(ToColor(shape->colors()[v]) * tint));
          EXPECT_EQ(drawn.uvs()[at], shape->uvs()[v]);
        }
        for (size_t k = 0; k < shape->indices().size(); ++k) {
          // Each copy's indices are shifted by the vertices before it: for particle 2 of the
          // triangle, 0, 1, 2 become 6, 7, 8.
          EXPECT_EQ(drawn.indices()[static_cast<size_t>(i) * shape->indices().size() + k],
                    static_cast<uint32_t>(static_cast<size_t>(i) * corners) + shape->indices()[k]);
        }
      }
      scene_.Destroy(node);
      scene_.Frame(kFrame);
    }
  }
}

TEST_F(ParticleRendererTest, IdleSystemLeavesItsMeshAloneAndEmptiesOnceWhenItsParticlesGo) {
  ParticleRenderer& renderer = Make(PaintedTriangle());
  // Three frames' worth: the particles show after the first frame and are gone after the five that
  // follow, at 0.1 s.
  system_->main.startLifetime = MinMaxValue(0.05f);
  const uint32_t untouched = renderer.drawnMesh().version();
  for (int i = 0; i < 3; ++i) scene_.Frame(kFrame);
  EXPECT_EQ(renderer.drawnMesh().version(), untouched) << "nothing live, nothing drawn: no rebuild";
  const MeshRenderer& mesh = *renderer.node().GetComponent<MeshRenderer>();
  EXPECT_FALSE(renderer.joinedRender()) << "an idle renderer rests out of the feed list";
  EXPECT_FALSE(mesh.enabled()) << "and out of the cameras' sight";
  system_->Emit(4);
  // Checked before any frame runs: Emit itself must rejoin the feed list, since a resting renderer
  // is not fed.
  EXPECT_TRUE(renderer.joinedRender()) << "woken by the first particle";
  EXPECT_TRUE(mesh.enabled());
  scene_.Frame(kFrame);
  EXPECT_EQ(renderer.drawnParticles(), 4);
  EXPECT_EQ(renderer.drawnMesh().vertexCount(), 12);
  for (int i = 0; i < 5; ++i) scene_.Frame(kFrame);  // past their lifetime
  EXPECT_EQ(system_->particleCount(), 0);
  EXPECT_EQ(renderer.drawnParticles(), 0);
  EXPECT_EQ(renderer.drawnMesh().vertexCount(), 0) << "emptied once";
  const uint32_t emptied = renderer.drawnMesh().version();
  for (int i = 0; i < 3; ++i) scene_.Frame(kFrame);
  EXPECT_EQ(renderer.drawnMesh().version(), emptied);
  EXPECT_FALSE(renderer.joinedRender());
  EXPECT_FALSE(mesh.enabled());
}

TEST_F(ParticleRendererTest, ParticlesBornWithoutAShapeShowOnceTheShapeIsSet) {
  ParticleRenderer& renderer = Make(nullptr);
  system_->Emit(2);
  scene_.Frame(kFrame);
  EXPECT_EQ(renderer.drawnParticles(), 0);
  EXPECT_FALSE(renderer.joinedRender()) << "nothing to draw them with";
  // No particle is born after this, so setting the shape has to wake the renderer by itself.
  renderer.SetMesh(PaintedTriangle());
  scene_.Frame(kFrame);
  EXPECT_EQ(renderer.drawnParticles(), 2);
  EXPECT_EQ(renderer.drawnMesh().vertexCount(), 6);
}

TEST_F(ParticleRendererTest, DisabledRendererIsNotFedAndHidesItsMesh) {
  ParticleRenderer& renderer = Make(PaintedTriangle());
  RenderSystem& render = *scene_.GetSystem<RenderSystem>();
  // A new renderer starts out joined, even with no particles; it leaves once a frame finds nothing
  // to draw.
  EXPECT_TRUE(renderer.joinedRender());
  // Counted while this renderer is joined, so its absence reads as feeds - 1 here and after the
  // destroy below.
  const int feeds = render.feedCount();
  renderer.SetEnabled(false);
  EXPECT_FALSE(renderer.joinedRender());
  EXPECT_EQ(render.feedCount(), feeds - 1);
  system_->Emit(3);
  const uint32_t before = renderer.drawnMesh().version();
  scene_.Frame(kFrame);
  EXPECT_EQ(renderer.drawnMesh().version(), before) << "not rebuilt while disabled";
  EXPECT_EQ(renderer.drawnParticles(), 0);
  EXPECT_FALSE(renderer.node().GetComponent<MeshRenderer>()->enabled());
  // The particles emitted while it was disabled were kept by the system, so all three appear now:
  // 3 * 3 = 9 vertices.
  renderer.SetEnabled(true);
  scene_.Frame(kFrame);
  EXPECT_EQ(renderer.drawnParticles(), 3);
  EXPECT_EQ(renderer.drawnMesh().vertexCount(), 9);
  scene_.Destroy(renderer.node());
  scene_.Frame(kFrame);
  EXPECT_EQ(render.feedCount(), feeds - 1) << "a destroyed renderer leaves";
}

}  // namespace
}  // namespace td
