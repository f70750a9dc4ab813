// figures: 16 bystander figures and 8 gas barrels on a ground. Prints the milliseconds one
// preparation of all figures takes (models rebuilt), ms per frame while they stand and while
// they lie as ragdolls after a chain of barrel blasts, and heap allocations per round frame.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/GameData.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Material.h"
#include "platform/scene/Scene.h"
#include "platform/system/CountingAllocator.h"
#include "round/Barrel.h"
#include "round/HazardFactory.h"
#include "round/Humanoid.h"
#include "round/HumanoidSkins.h"
#include "round/IngameLogic.h"
#include "round/LevelInfo.h"
#include "round/LevelObject.h"
#include "round/PieceFactory.h"
#include "support/FrameTimes.h"
#include "support/TowerRound.h"

namespace td {
namespace {

// Sets up one scene with a row of figures behind a row of barrels and takes three measurements
// from it in turn: repeated level resets, frames at rest, and frames after one barrel is set off.
// Run does the frame measurements, and its first result is thrown away as warm-up. Each phase
// starts from the state the last one left, so the standing frames must be measured before the
// explosion.
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFigures = 16;
constexpr int kBarrels = 8;
constexpr int kFrames = 300;

struct Timing {
  double median = 0.0;
  double worst = 0.0;
  double allocationsPerFrame = 0.0;
};

// Advances the scene by a fixed 1/60 s per frame, however long the frame really takes, so runs
// simulate the same span. The timer is made before the first count is read, which keeps its
// construction out of the figure. FRAMES must be above zero, as it divides the allocations: 150
// over 300 frames give 0.50.
Timing Run(Scene& scene, int frames) {
  bench::FrameTimes times(static_cast<size_t>(frames));
  const uint64_t before = allocations::Count();
  for (int i = 0; i < frames; ++i) times.Time([&] { scene.Frame(kFrame); });
  const uint64_t allocations = allocations::Count() - before;
  const bench::TimingSummary ms = times.Summary();
  return {ms.median, ms.worst, static_cast<double>(allocations) / frames};
}

}  // namespace
}  // namespace td

int main() {
  using namespace td;
  // The game state of the round's managers keeps its files in a folder of the run's own.
  char pattern[] = "/tmp/td_figures_XXXXXX";
  // mkdtemp writes the final name over the X characters, so the pattern has to be a writable array
  // and holds the real path afterwards.
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string storage = pattern;
  GameData::SetStorageDirectory(storage);
  Scene scene;
  PhysicsWorld& world = scene.AddSystem(std::make_unique<PhysicsWorld>());
  bench::BuildRoundManagers(scene);
  PieceFactory::CreateStaticBox(scene, nullptr, glm::vec3(0.0f, -1.0f, 0.0f), glm::vec3(200.0f, 1.0f, 200.0f), 8);
  Node& root = scene.CreateNode("Level");
  LevelInfo& level = root.AddComponent<LevelInfo>();
  level.masks.layerMaskDamage = ~0u;  // barrels blast everything
  Node& structure = scene.CreateNode("Structure", &root);
  structure.AddComponent<LevelObject>();
  auto material = std::make_shared<Material>();
  std::vector<Barrel*> barrels;
  for (int i = 0; i < kFigures; ++i) {
    FigureSpec spec;
    spec.position = glm::vec3(-30.0f + 4.0f * static_cast<float>(i), 0.0f, 6.0f);
    HazardFactory::CreateFigure(scene, &structure, spec);
  }
  for (int i = 0; i < kBarrels; ++i) {
    BarrelSpec spec;
    // Barrels stand at x = -28 to 28, 8 apart, and figures at -30 to 30, 4 apart and 6 further
    // along z, so each barrel lies midway in x between two figures.
    spec.position = glm::vec3(-28.0f + 8.0f * static_cast<float>(i), 1.2f, 0.0f);
    barrels.push_back(&HazardFactory::CreateBarrel(scene, &structure, spec, material));
  }
  level.PrepareLevelObject();
  level.scale_tar = 1.0f;
  level.Begin();

  const auto prepareStart = bench::Clock::now();
  constexpr int kPreparations = 20;
  for (int i = 0; i < kPreparations; ++i) level.Reset();
  // A mean over the 20 resets, not a median; the frame that follows is left out of it.
  const double prepareMs = bench::MillisecondsSince(prepareStart) / kPreparations;
  scene.Frame(kFrame);  // the replaced models go
  level.BeginGo();
  Run(scene, 30);  // warm-up: pools and contacts settle
  const Timing standing = Run(scene, kFrames);
  barrels.front()->Explode();
  // Measuring starts right at the explosion, so these 300 frames include the falling as well as
  // the lying. Only the first barrel is set off here; the count below shows how many went in all.
  const Timing blasted = Run(scene, kFrames);
  int collapsed = 0;
  for (IObject* object : level.objects) {
    // The level's objects are of mixed types; the cast yields null for those that are not figures,
    // which skips them.
    if (auto* figure = dynamic_cast<Humanoid*>(object)) collapsed += figure->IsRagdoll() ? 1 : 0;
  }
  int exploded = 0;
  for (Barrel* barrel : barrels) exploded += barrel->IsExploded() ? 1 : 0;
  std::printf("figures: %d figures (%d bodies, %d joints), %d barrels\n", kFigures, world.bodyCount(),
              world.constraintCount(), kBarrels);
  std::printf("  preparation of all figures: %.2f ms\n", prepareMs);
  std::printf("  standing: %.3f ms/frame median, %.3f worst, %.2f allocations/frame\n", standing.median, standing.worst,
              standing.allocationsPerFrame);
  std::printf(
      "  after the blasts: %.3f ms/frame median, %.3f worst, %.2f allocations/frame; %d barrels exploded, "
      "%d figures collapsed\n",
      blasted.median, blasted.worst, blasted.allocationsPerFrame, exploded, collapsed);
  // The scene and its managers live until main returns, so storage is pointed away from the folder
  // before it is deleted.
  GameData::SetStorageDirectory(".");
  std::error_code ignored;
  // With an error code passed in, a failed removal is reported there instead of thrown, and the
  // run still ends normally.
  std::filesystem::remove_all(storage, ignored);
  return 0;
}
