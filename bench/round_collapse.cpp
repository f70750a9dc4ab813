// round_collapse: a block of towers (900 pieces, 7 200 cells) brought down by scripted
// explosions during a round, once with the rubble budget's limit and once without. Prints ms per
// frame (median, p99), peak awake bodies, cells burst by the budget and heap allocations per
// frame while the round plays (after the level has been built and gone live).
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/GameData.h"
#include "levels/LevelManager.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"
#include "platform/system/CountingAllocator.h"
#include "round/Explosion.h"
#include "round/IngameLogic.h"
#include "round/LevelInfo.h"
#include "round/LevelObject.h"
#include "round/ObjectBreak.h"
#include "round/PieceFactory.h"
#include "round/RubbleBudget.h"
#include "round/bombs/BombManager.h"
#include "support/FrameTimes.h"
#include "support/TowerRound.h"

namespace td {
namespace {

// Six towers a side make 36 towers, and 5 storeys each make 180 storeys, so the 900 pieces come to
// 5 a storey.
constexpr bench::TowerBlock kBlock{.towersPerSide = 6, .storeys = 5, .health = 60.0f};
constexpr float kFrame = 1.0f / 60.0f;
// 720 frames of 1/60 s, so 12 simulated seconds of play; also the divisor for allocsPerFrame.
constexpr int kPlayFrames = 60 * 12;

struct Result {
  double medianMs = 0.0, p99Ms = 0.0;
  int peakAwake = 0, bursts = 0, pieces = 0, cells = 0, broken = 0;
  double allocsPerFrame = 0.0;
};

// Builds a fresh scene with a fixed seed, settles it, then times the collapse. main passes both
// calls the same storage, so maxAwake is the only argument that differs.
Result Run(int maxAwake, const std::string& storage) {
  GameData::SetStorageDirectory(storage);
  SceneConfig config;
  config.seed = 11;
  Scene scene(config);
  PhysicsWorld& world = scene.AddSystem(std::make_unique<PhysicsWorld>());
  const bench::RoundManagers round = bench::BuildRoundManagers(scene);
  IngameLogic& ingame = round.ingame;
  RubbleBudget& budget = round.budget;
  // Set before the level is built, so the limit already holds in the settling frames as well as in
  // the timed ones.
  budget.maxAwake = maxAwake;

  PieceFactory::CreateStaticBox(scene, nullptr, {0.0f, -1.0f, 0.0f}, {400.0f, 1.0f, 400.0f}, bench::kTerrainLayer);
  Node& root = scene.CreateNode("Level");
  LevelInfo& level = root.AddComponent<LevelInfo>();
  level.LevelBombs = {{BombManager::BombType::gen, 1, 1}};
  Node& structure = scene.CreateNode("Structure", &root);
  structure.AddComponent<LevelObject>();
  bench::BuildTowerBlock(scene, structure, kBlock);
  bench::SetRoundLayerMasks(level, round.bombs);
  round.levels.SetCurrentLevel(&level);
  level.PrepareLevelObject();
  level.Show(true);
  for (int i = 0; i < 120; ++i) scene.Frame(kFrame);
  ingame.BeginIngame();
  for (int i = 0; i < 90; ++i) scene.Frame(kFrame);  // live, supports found
  ingame.SetNoBobms();

  Explosion explosion;
  // Built before the allocation count is read, so what its constructor allocates stays out of the
  // figure.
  bench::FrameTimes times(kPlayFrames);
  // Read before the blasts: their allocations count towards allocsPerFrame, while the time they
  // take is outside the timed frames.
  const uint64_t allocsBefore = allocations::Count();
  for (int tx = 0; tx < kBlock.towersPerSide; ++tx) {
    for (int tz = 0; tz < kBlock.towersPerSide; ++tz) {
      // One blast for each of the 36 towers, 1.5 storey heights up, all set off before the first
      // timed frame.
      const glm::vec3 at(bench::TowerCoordinate(tx, kBlock.towersPerSide), bench::kStorey * 1.5f,
                         bench::TowerCoordinate(tz, kBlock.towersPerSide));
      explosion.Blast(world, level.masks.layerMaskDamage, at, 14.0f, 80.0f, 40.0f);
    }
  }
  for (int i = 0; i < kPlayFrames; ++i) times.Time([&] { scene.Frame(kFrame); });
  // Read before Summary, which allocates when it copies the samples to sort them.
  const uint64_t allocs = allocations::Count() - allocsBefore;

  Result result;
  const bench::TimingSummary frameMs = times.Summary();
  result.medianMs = frameMs.median;
  result.p99Ms = frameMs.p99;
  result.peakAwake = world.peakAwakeBodyCount();
  result.bursts = budget.burstCount();
  result.pieces = static_cast<int>(level.breaks.size());
  result.cells = level.cellCount;
  for (const ObjectBreak* piece : level.breaks) result.broken += piece->IsBreak() ? 1 : 0;
  // An average over the timed frames: 1 440 allocations would give 2.00.
  result.allocsPerFrame = static_cast<double>(allocs) / kPlayFrames;
  return result;
}

void Print(const char* name, const Result& r) {
  std::printf(
      "%-10s pieces=%d cells=%d broken=%d frame_ms median=%.2f p99=%.2f peak_awake=%d burst=%d allocs_per_frame=%.2f\n",
      name, r.pieces, r.cells, r.broken, r.medianMs, r.p99Ms, r.peakAwake, r.bursts, r.allocsPerFrame);
}

}  // namespace
}  // namespace td

int main() {
  // mkdtemp writes the folder's name over the X's, so this has to be a writable array.
  char pattern[] = "/tmp/tumbledown-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string storage = pattern;
  const td::Result limited = td::Run(td::RubbleBudget::kMaxAwakeBodies, storage);
  // No count of awake bodies can pass INT_MAX, so this round plays without a limit in effect.
  const td::Result unlimited = td::Run(INT_MAX, storage);
  td::Print("budget", limited);
  td::Print("no_budget", unlimited);
  std::printf("round_collapse limit=%d frame_ms_p99=%.2f peak_awake=%d allocs_per_frame=%.2f\n",
              td::RubbleBudget::kMaxAwakeBodies, limited.p99Ms, limited.peakAwake, limited.allocsPerFrame);
  std::error_code ignored;
  // The error_code overload reports a failure instead of throwing, so a failed clean-up does not
  // change the exit code.
  std::filesystem::remove_all(storage, ignored);
  return 0;
}
