// level_load: decode and build the largest level of the content tree (by piece count), the way
// the game's level load does: read and check the file, then build it with the round's level
// builder (pieces, woken cells, hazards, figures, kill zones; real Bullet, headless renderer) in a
// scene holding the managers a game scene holds for it, and its static mesh.
// Prints the median of the runs, the heap it takes and the cell count.
//   level_load [CONTENT_DIR]
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/ResourcePaths.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/null/NullRenderer.h"
#include "platform/resources/ContentScene.h"
#include "platform/resources/ResourceLoader.h"
#include "platform/scene/Scene.h"
#include "platform/system/CountingAllocator.h"
#include "round/HumanoidSkins.h"
#include "round/LevelBuilder.h"
#include "round/LevelInfo.h"
#include "round/RubbleBudget.h"
#include "support/FrameTimes.h"

namespace {

constexpr int kRuns = 15;

}  // namespace

int main(int argc, char** argv) {
  const std::string root = argc > 1 ? argv[1] : TD_FULL_CONTENT;
  std::string problem;
  // Find the largest level.
  std::string largest;
  size_t largestPieces = 0;
  for (int c = 0; c < 4; ++c) {
    for (int k = 0; k < 35; ++k) {
      const std::string path = td::paths::Level(c, k);
      auto resource = td::ResourceLoader::LoadFile(*td::ResourceLoader::FileFor(root, path), path, problem);
      if (resource && resource->level() && resource->level()->pieces.size() > largestPieces) {
        largestPieces = resource->level()->pieces.size();
        largest = path;
      }
    }
  }
  if (largest.empty()) {
    std::fprintf(stderr, "level_load: no levels under %s\n", root.c_str());
    return 1;
  }
  auto layersResource =
      td::ResourceLoader::LoadFile(*td::ResourceLoader::FileFor(root, td::paths::kLayers), td::paths::kLayers, problem);
  const td::LayerTable layers = layersResource ? *layersResource->layers() : td::LayerTable{};
  td::LevelBuilder builder(layers);  // the game makes one for its layer table and keeps it

  std::vector<double> decode, instantiate, total;
  uint64_t bytes = 0;
  size_t pieces = 0, cells = 0;
  for (int run = 0; run < kRuns; ++run) {
    td::Scene scene;
    scene.AddSystem(std::make_unique<td::RenderSystem>(std::make_unique<td::NullRenderer>(), 540, 960));
    td::PhysicsWorld& physics = scene.AddSystem(std::make_unique<td::PhysicsWorld>());
    td::ContentScene::ApplyLayers(layers, physics);
    // Fewer managers than the game's scene: only what a level being built asks for (the rubble
    // budget and the figures' models), so that building one level is all that is timed.
    td::Node& managers = scene.CreateNode("Managers");
    managers.AddComponent<td::RubbleBudget>();
    managers.AddComponent<td::HumanoidSkins>();
    const uint64_t before = td::allocations::Bytes();
    const auto start = td::bench::Clock::now();
    auto resource = td::ResourceLoader::LoadFile(*td::ResourceLoader::FileFor(root, largest), largest, problem);
    const double decoded = td::bench::MillisecondsSince(start);
    const auto built = td::bench::Clock::now();
    td::LevelInfo& info = builder.Build(scene, *resource->level(), nullptr);
    auto mesh = td::ResourceLoader::LoadFile(*td::ResourceLoader::FileFor(root, largest + td::paths::kMeshSuffix),
                                             largest, problem);
    builder.BuildStatic(scene, mesh->levelMesh()->mesh, mesh->levelMesh()->colliders, &info.node(), "LevelMesh");
    scene.Frame(1.0f / 60.0f);  // components wake and bodies enter the world on the first frame
    instantiate.push_back(td::bench::MillisecondsSince(built));
    decode.push_back(decoded);
    total.push_back(td::bench::MillisecondsSince(start));
    bytes = td::allocations::Bytes() - before;
    pieces = info.breaks.size();
    cells = static_cast<size_t>(info.cellCount);
  }
  // A loader is pumped every frame of a round: with nothing arriving it must not allocate.
  uint64_t idleAllocations = 0;
  {
    td::ResourceLoader loader(root);
    loader.Request(td::paths::kLayers, [](std::shared_ptr<const td::Resource>) {});
    loader.Finish();
    const uint64_t before = td::allocations::Count();
    for (int frame = 0; frame < 600; ++frame) loader.Pump();
    idleAllocations = td::allocations::Count() - before;
  }
  std::printf("level_load: %s, %d runs\n", largest.c_str(), kRuns);
  std::printf("  decode      %.2f ms (median)\n", td::bench::Median(decode));
  std::printf("  instantiate %.2f ms (median)\n", td::bench::Median(instantiate));
  std::printf("  heap        %.1f MB allocated per load\n", static_cast<double>(bytes) / (1024.0 * 1024.0));
  std::printf("  idle pumps  %llu allocations in 600 frames\n", static_cast<unsigned long long>(idleAllocations));
  std::printf("level_load ms=%.2f pieces=%zu cells=%zu\n", td::bench::Median(total), pieces, cells);
  return 0;
}
