#include "app/LevelScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSystem.h"
#include "platform/resources/ContentScene.h"
#include "platform/resources/ResourceLoader.h"
#include "platform/scene/Scene.h"
#include "platform/system/Log.h"
#include "round/HumanoidSkins.h"
#include "round/LevelBuilder.h"
#include "round/LevelInfo.h"

namespace td {
namespace {

constexpr float kFollowDistance = 50.0f;  // the round's camera sits this far behind its path
constexpr float kFieldOfView = 60.0f;

// Two digits at least ("03"); snprintf rather than string addition, which GCC 12 misreads at -O3.
std::string Two(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

struct LevelSceneState {
  Scene* scene = nullptr;
  RenderSystem* render = nullptr;
  ResourceLoader* loader = nullptr;
  Node* root = nullptr;
  Node* camera = nullptr;
  Light* sun = nullptr;
  std::unique_ptr<LevelBuilder> builder;  ///< made on the content's layer table once it is read
  std::shared_ptr<const Resource> layers, world, level;
  std::string levelPath;
};

void FrameLevel(LevelSceneState& state, const LevelData& level) {
  // From a point of the camera path an eighth of the way round (two faces in view), pushed back
  // by the follow distance, a little up.
  const glm::vec3 size = level.boundsMax - level.boundsMin;
  const glm::vec3 point = level.cameraPath[level.cameraPath.size() / 8];
  const glm::vec3 out = glm::normalize(glm::vec3(point.x, 0.0f, point.z) + glm::vec3(0.001f, 0, 0));
  const float distance = glm::length(glm::vec2(point.x, point.z)) + kFollowDistance;
  const glm::vec3 target(0.0f, level.boundsMin.y + size.y * 0.45f, 0.0f);
  const glm::vec3 eye = out * distance + glm::vec3(0.0f, target.y + size.y * 0.2f + 8.0f, 0.0f);
  state.camera->SetLocalPose(eye, LookRotation(target - eye));
}

void OnMesh(LevelSceneState& state, std::shared_ptr<const Resource> mesh, Node& levelRoot) {
  if (!mesh || !mesh->levelMesh()) {
    Log::Warning("LEVEL MESH IS EMPTY: %s", state.levelPath.c_str());
    return;
  }
  const LevelMeshData& data = *mesh->levelMesh();
  state.builder->BuildStatic(*state.scene, data.mesh, data.colliders, &levelRoot, "LevelMesh");
  state.loader->ReleaseUnused();
}

void OnLevel(std::shared_ptr<LevelSceneState> state, std::shared_ptr<const Resource> level) {
  if (!level || !level->level()) {
    Log::Warning("LEVEL IS EMPTY: %s", state->levelPath.c_str());
    return;
  }
  state->level = level;
  FrameLevel(*state, *level->level());  // first: the level slides in from the framing camera's right
  LevelInfo& info = state->builder->Build(*state->scene, *level->level(), state->root);
  info.Show(true);  // as the game shows a level
  Node* levelRoot = &info.node();
  state->loader->Request(state->levelPath + "_mesh", [state, levelRoot](std::shared_ptr<const Resource> mesh) {
    OnMesh(*state, std::move(mesh), *levelRoot);
  });
}

void OnWorld(std::shared_ptr<LevelSceneState> state, std::shared_ptr<const Resource> world) {
  if (world && world->world()) {
    state->world = world;
    const WorldData& data = *world->world();
    state->builder->BuildStatic(*state->scene, data.mesh, data.colliders, state->root, "World");
    ContentScene::ApplyWorldLook(data, state->render->settings());
    state->sun->node().SetLocalRotation(LookRotation(world->world()->sunDirection));
  }
  state->loader->Request(state->levelPath,
                         [state](std::shared_ptr<const Resource> level) { OnLevel(state, std::move(level)); });
}

}  // namespace

void BuildLevelScene(Scene& scene, RenderSystem& render, const std::string& contentDir, int country, int level,
                     bool repeatable) {
  auto state = std::make_shared<LevelSceneState>();
  state->scene = &scene;
  state->render = &render;
  state->loader = &scene.AddSystem(std::make_unique<ResourceLoader>(contentDir));
  state->loader->SetWaitInPump(repeatable);
  PhysicsWorld& physics = scene.AddSystem(std::make_unique<PhysicsWorld>());
  state->root = &scene.CreateNode("LevelScene");
  // The figures' models come from the catalogue the game scene holds.
  scene.CreateNode("Managers", state->root).AddComponent<HumanoidSkins>();
  state->camera = &scene.CreateNode("Camera", state->root);
  Camera& camera = state->camera->AddComponent<Camera>();
  camera.fieldOfView = kFieldOfView;
  camera.farClipPlane = 1500.0f;
  Node& sun = scene.CreateNode("Sun", state->root);
  state->sun = &sun.AddComponent<Light>();
  sun.SetLocalRotation(LookRotation(glm::normalize(glm::vec3(-0.45f, -1.0f, -0.3f))));
  state->levelPath = "Levels/cntr" + Two(country) + "/lvl" + std::to_string(level);
  const std::string worldPath = "Worlds/world" + Two(country);
  state->loader->Request("Config/layers", [state, &physics, worldPath](std::shared_ptr<const Resource> layers) {
    if (layers && layers->layers()) {
      state->layers = layers;
      ContentScene::ApplyLayers(*layers->layers(), physics);
    } else {
      Log::Warning("content has no layer table (Config/layers); using the default matrix");
    }
    state->builder = std::make_unique<LevelBuilder>(state->layers ? *state->layers->layers() : LayerTable{});
    state->loader->Request(worldPath, [state, worldPath](std::shared_ptr<const Resource> world) {
      if (!world) Log::Warning("COUNTRY IS EMPTY: %s", worldPath.c_str());
      OnWorld(state, std::move(world));
    });
  });
}

}  // namespace td
