// bomb_throw: a round on a block of towers where every bomb kind is thrown from the hands, the
// generic bombs stick and are detonated, the others go off by themselves. Prints the time and
// heap allocations of building the 6 x 70 pools, heap allocations per throw and per round frame
// from the first throw to the last explosion, and ms per frame (median, p99).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "control/HandsLogic.h"
#include "core/GameData.h"
#include "levels/LevelManager.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"
#include "platform/system/CountingAllocator.h"
#include "round/IngameLogic.h"
#include "round/LevelInfo.h"
#include "round/LevelObject.h"
#include "round/ObjectBreak.h"
#include "round/PieceFactory.h"
#include "round/bombs/BombManager.h"
#include "support/FrameTimes.h"
#include "support/TowerRound.h"

namespace td {
namespace {

using BombType = BombManager::BombType;

constexpr bench::TowerBlock kBlock{
    .towersPerSide = 4, .storeys = 4, .health = 30.0f, .columnMass = 40.0f, .slabMass = 120.0f};
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFramesBetweenThrows = 6;
constexpr int kSettleFrames = 60 * 6;  // fuses, bomblets and balls run out

int Run(const std::string& storage) {
  GameData::SetStorageDirectory(storage);
  SceneConfig config;
  config.seed = 5;
  // The pools on their own first: a bomb manager in a scene of its own (one scene lives at a
  // time), as the game builds one.
  double poolMs = 0.0;
  uint64_t poolAllocs = 0;
  {
    Scene pools(config);
    pools.AddSystem(std::make_unique<PhysicsWorld>());
    Node& holder = pools.CreateNode("Pools");
    const uint64_t poolAllocsBefore = allocations::Count();
    const auto poolStart = bench::Clock::now();
    holder.AddComponent<BombManager>();
    poolMs = bench::MillisecondsSince(poolStart);
    poolAllocs = allocations::Count() - poolAllocsBefore;
  }
  Scene scene(config);
  PhysicsWorld& world = scene.AddSystem(std::make_unique<PhysicsWorld>());
  const bench::RoundManagers round = bench::BuildRoundManagers(scene);
  IngameLogic& ingame = round.ingame;
  HandsLogic& hands = round.hands;
  BombManager& bombs = round.bombs;
  Node& anchor = scene.CreateNode("BombAnchor");
  anchor.SetPosition({0.0f, 20.0f, -90.0f});
  for (Node*& slot : hands.bombThrowTransforms) slot = &anchor;

  PieceFactory::CreateStaticBox(scene, nullptr, {0.0f, -1.0f, 0.0f}, {400.0f, 1.0f, 400.0f}, bench::kTerrainLayer);
  Node& root = scene.CreateNode("Level");
  LevelInfo& level = root.AddComponent<LevelInfo>();
  level.LevelBombs = {{BombType::gen, 40, 0}, {BombType::black, 8, 0},  {BombType::mul, 8, 0},
                      {BombType::ball, 4, 0}, {BombType::rocket, 8, 0}, {BombType::bonus, 4, 0}};
  Node& structure = scene.CreateNode("Structure", &root);
  structure.AddComponent<LevelObject>();
  const std::vector<glm::vec3> targets = bench::BuildTowerBlock(scene, structure, kBlock);
  bench::SetRoundLayerMasks(level, bombs);
  level.masks.layerMaskPutBomb = level.masks.layerMaskObject;  // generic bombs stick to the block
  bombs.SetLayerMasks(level.masks);
  round.levels.SetCurrentLevel(&level);
  level.PrepareLevelObject();
  level.Show(true);
  for (int i = 0; i < 120; ++i) scene.Frame(kFrame);
  bombs.ResetBombs();
  ingame.BeginIngame();
  for (int i = 0; i < 90; ++i) scene.Frame(kFrame);  // live, supports found

  bench::FrameTimes times(4096);
  uint64_t throwAllocs = 0;
  int throws = 0;
  size_t nextTarget = 0;
  const uint64_t roundAllocsBefore = allocations::Count();
  auto frame = [&] { times.Time([&] { scene.Frame(kFrame); }); };
  for (size_t stack = 0; stack < bombs.currentBombs.size(); ++stack) {
    if (GameData::data != nullptr) GameData::data->CurrentBombStack = static_cast<int>(stack);
    while (bombs.currentBombs[stack].bombCount > 0) {
      const glm::vec3 at = targets[nextTarget++ % targets.size()];
      const uint64_t before = allocations::Count();
      bombs.SetBomb(at - bombs.BombThrowStartPos());
      throwAllocs += allocations::Count() - before;
      ++throws;
      for (int i = 0; i < kFramesBetweenThrows; ++i) frame();
    }
    if (bombs.currentBombs[stack].bombType == BombType::gen) {
      for (int i = 0; i < 30; ++i) frame();
      bombs.ExplodeBombs();
    }
  }
  for (int i = 0; i < kSettleFrames; ++i) frame();
  const uint64_t roundAllocs = allocations::Count() - roundAllocsBefore;

  int broken = 0;
  for (const ObjectBreak* piece : level.breaks) broken += piece->IsBreak() ? 1 : 0;
  const bench::TimingSummary frameMs = times.Summary();
  std::printf(
      "bomb_throw pools=%d_bombs pool_build_ms=%.1f pool_build_allocs=%llu throws=%d allocs_per_throw=%.2f "
      "allocs_per_round_frame=%.2f frame_ms median=%.2f p99=%.2f peak_awake=%d pieces=%d broken=%d bodies=%d\n",
      BombManager::kBombTypeCount * BombManager::bombInstanceCount, poolMs, static_cast<unsigned long long>(poolAllocs),
      throws, static_cast<double>(throwAllocs) / std::max(throws, 1),
      static_cast<double>(roundAllocs) / static_cast<double>(times.size()), frameMs.median, frameMs.p99,
      world.peakAwakeBodyCount(), static_cast<int>(level.breaks.size()), broken, world.bodyCount());
  return 0;
}

}  // namespace
}  // namespace td

int main() {
  char pattern[] = "/tmp/tumbledown-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string storage = pattern;
  const int code = td::Run(storage);
  std::error_code ignored;
  std::filesystem::remove_all(storage, ignored);
  return code;
}
