#include "support/LevelRound.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/GameScene.h"
#include "control/CameraFollow.h"
#include "core/GameData.h"
#include "core/ResourcePaths.h"
#include "levels/LevelManager.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/null/NullRenderer.h"
#include "platform/resources/ContentScene.h"
#include "platform/resources/Resource.h"
#include "platform/resources/ResourceLoader.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "round/IngameLogic.h"
#include "round/InstantReplay.h"
#include "round/LevelBuilder.h"
#include "round/LevelInfo.h"
#include "round/ObjectBreak.h"
#include "round/RubbleBudget.h"
#include "round/bombs/BombManager.h"
#include "support/FrameTimes.h"

namespace td::bench {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMostShowFrames = 60 * 10;
constexpr int kWidth = 540, kHeight = 960;  // the portrait window

std::shared_ptr<const Resource> Load(const std::string& content, const std::string& path) {
  const std::optional<std::string> file = ResourceLoader::FileFor(content, path);
  if (!file) return nullptr;
  std::string problem;
  return ResourceLoader::LoadFile(*file, path, problem);
}

struct PhysicsClock {
  Clock::time_point start;
  double ms = 0.0;
};

/// Notes the wall clock before the physics world's work (added before it), or adds the time it
/// took (added after it).
class PhysicsClockSide : public SceneSystem {
 public:
  PhysicsClockSide(std::shared_ptr<PhysicsClock> clock, bool stop) : clock_(std::move(clock)), stop_(stop) {}
  void FixedStep(float) override { Mark(); }
  void AfterFixedSteps() override { Mark(); }

 private:
  void Mark() {
    if (stop_) {
      clock_->ms += MillisecondsSince(clock_->start);
    } else {
      clock_->start = Clock::now();
    }
  }
  std::shared_ptr<PhysicsClock> clock_;
  bool stop_;
};

}  // namespace

LevelContent LoadLargestLevel(const std::string& content) {
  LevelContent best;
  best.root = content;
  for (int c = 0; c < GameData::maxCountries; ++c) {
    for (int k = 0; k < GameData::levelCountPerCountry; ++k) {
      const auto resource = Load(content, paths::Level(c, k));
      if (resource == nullptr || resource->level() == nullptr) break;
      if (resource->level()->pieces.size() > best.data.pieces.size()) {
        best.country = c;
        best.level = k;
        best.data = *resource->level();
      }
    }
  }
  if (best.country < 0) return best;

  if (auto world = Load(content, paths::Country(best.country)); world != nullptr && world->world() != nullptr)
    best.world = *world->world();
  if (auto mesh = Load(content, paths::LevelMesh(best.country, best.level));
      mesh != nullptr && mesh->levelMesh() != nullptr)
    best.mesh = *mesh->levelMesh();
  if (auto layers = Load(content, paths::kLayers); layers != nullptr && layers->layers() != nullptr)
    best.layers = *layers->layers();
  return best;
}

LevelContent TiledLevel(const LevelContent& source, int copiesPerSide, float gap) {
  LevelContent tiled = source;
  LevelData& out = tiled.data;
  const LevelData& in = source.data;
  out.pieces.clear();
  out.cells.clear();
  out.hulls.clear();
  out.hullPoints.clear();
  out.hullIndices.clear();
  out.props.clear();
  out.barrels.clear();
  out.liquids.clear();
  out.figures.clear();
  out.killZones.clear();
  tiled.meshCopies.clear();
  const glm::vec3 size = in.boundsMax - in.boundsMin;
  const float pitch = std::max(size.x, size.z) + gap;
  const float first = -0.5f * pitch * static_cast<float>(copiesPerSide - 1);
  for (int i = 0; i < copiesPerSide; ++i) {
    for (int j = 0; j < copiesPerSide; ++j) {
      const glm::vec3 offset(first + pitch * static_cast<float>(i), 0.0f, first + pitch * static_cast<float>(j));
      tiled.meshCopies.push_back(offset);
      const auto cellBase = static_cast<uint32_t>(out.cells.size());
      const auto hullBase = static_cast<uint32_t>(out.hulls.size());
      const auto pointBase = static_cast<uint32_t>(out.hullPoints.size());
      const auto indexBase = static_cast<uint32_t>(out.hullIndices.size());
      for (PieceData piece : in.pieces) {
        piece.position += offset;
        piece.firstCell += cellBase;
        if (piece.shape.kind == ShapeKind::hull) piece.shape.hull += hullBase;
        out.pieces.push_back(piece);
      }
      for (CellData cell : in.cells) {
        if (cell.shape.kind == ShapeKind::hull) cell.shape.hull += hullBase;
        out.cells.push_back(cell);
      }
      for (HullData hull : in.hulls) {
        hull.firstPoint += pointBase;
        hull.firstIndex += indexBase;
        out.hulls.push_back(hull);
      }
      out.hullPoints.insert(out.hullPoints.end(), in.hullPoints.begin(), in.hullPoints.end());
      out.hullIndices.insert(out.hullIndices.end(), in.hullIndices.begin(), in.hullIndices.end());
      for (KillZoneData zone : in.killZones) {
        zone.center += offset;
        out.killZones.push_back(zone);
      }
    }
  }
  const glm::vec3 reach(-first + 0.5f * size.x, 0.0f, -first + 0.5f * size.z);
  out.boundsMin = in.boundsMin - reach;
  out.boundsMax = in.boundsMax + reach;
  return tiled;
}

LevelRound BuildLevelRound(Scene& scene, const LevelContent& content, const PhysicsSettings& settings) {
  // The game's frame draws: the null back end still culls, sorts and builds the particle meshes.
  RenderSystem& render =
      scene.AddSystem(std::make_unique<RenderSystem>(std::make_unique<NullRenderer>(), kWidth, kHeight));
  // Systems run in the order they were added: the clock's two sides bracket the physics world.
  auto clock = std::make_shared<PhysicsClock>();
  scene.AddSystem(std::make_unique<PhysicsClockSide>(clock, false));
  PhysicsWorld& world = scene.AddSystem(std::make_unique<PhysicsWorld>(settings));
  scene.AddSystem(std::make_unique<PhysicsClockSide>(clock, true));
  // The game's own scene as the round check builds it: everything but the screens (the player's
  // view with its camera rig and hands, sound and effects, the round's managers and the flow).
  GameSceneConfig config;
  config.contentDir = content.root;
  config.repeatableLoads = true;
  config.screens = false;
  config.startUp = false;
  BuildGameScene(scene, config);
  LevelManager& levels = *LevelManager::Instance;
  RubbleBudget& budget = *RubbleBudget::Instance;
  // The level is built here rather than loaded (a generated level is no resource); the layer
  // table and the country's world are handed to the level manager as their loads would, so the
  // round ends as in the game (the next level is chosen from the country's bomb lists).
  const LayerTable& table = content.layers;
  // Every run starts from the same progress: the round's payment is never written, or the next
  // run would play at another difficulty.
  if (GameData::data != nullptr) {
    GameData::data->KeepSaveUntouched();
    if (content.country >= 0) GameData::data->cur_country = content.country;
  }
  levels.UseLayers(table);
  levels.UseCountry(content.country, &content.world);
  LevelBuilder builder(table);
  for (const glm::vec3& at : content.meshCopies) {
    std::vector<StaticBoxData> colliders = content.mesh.colliders;
    for (StaticBoxData& box : colliders) box.center += at;
    builder.BuildStatic(scene, MeshData{}, colliders, nullptr, "LevelMesh");
  }
  LevelInfo& info = builder.Build(scene, content.data, nullptr);
  levels.SetCurrentLevel(&info);
  // The instant replay's buffers, made as the game makes them when a level is shown.
  if (InstantReplay::Instance != nullptr) {
    InstantReplay::Instance->Prepare(info, BombManager::Instance != nullptr ? &BombManager::Instance->node() : nullptr);
  }
  // The camera circles the level on its path, framing its height.
  CameraFollow::SetSplineFollow(info.spline);
  CameraFollow::SetHeight(info.LevelHeight());
  info.Show(true);
  for (int i = 0; i < kMostShowFrames && info.inScale; ++i) scene.Frame(kFrame);
  return {world, levels, info, budget, render, clock->ms};
}

void GroundPieces(const LevelInfo& info, std::vector<ObjectBreak*>& out) {
  out.clear();
  for (ObjectBreak* piece : info.breaks) {
    // The support check sets a piece on the terrain apart: not "resting on nothing", and no ray
    // looked for pieces below it.
    if (!piece->IsStaticStart() && piece->SupportRays() == 0) out.push_back(piece);
  }
}

}  // namespace td::bench
