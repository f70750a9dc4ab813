// bomb_throw: a round on a block of towers where every bomb kind is thrown from the hands, the
// generic bombs stick and are detonated, the others go off by themselves. Prints the time and
// heap allocations of building the 6 x 70 pools, heap allocations per throw and per round frame
// from the first throw to the last explosion, and ms per frame (median, p99).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analytics/ServiceManager.h"
#include "control/CameraManager.h"
#include "control/ControlManager.h"
#include "control/HandsLogic.h"
#include "core/GameData.h"
#include "levels/LevelManager.h"
#include "media/AudioManager.h"
#include "media/HapticsManager.h"
#include "media/ParticleManager.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Material.h"
#include "platform/scene/Scene.h"
#include "rewards/GameResults.h"
#include "rewards/SkinsManager.h"
#include "round/IngameLogic.h"
#include "round/LevelInfo.h"
#include "round/LevelObject.h"
#include "round/ObjectBreak.h"
#include "round/PieceFactory.h"
#include "round/RubbleBudget.h"
#include "round/bombs/BombManager.h"
#include "support/AllocCounter.h"
#include "ui/HelpLogic.h"

namespace td {
namespace {

using BombType = BombManager::BombType;

constexpr int kTerrainLayer = 8;
constexpr int kObjectLayer = 9;
constexpr int kFragmentLayer = 10;
constexpr int kTowersPerSide = 4;
constexpr int kStoreys = 4;
constexpr float kStorey = 8.0f;
constexpr float kTowerSpacing = 16.0f;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFramesBetweenThrows = 6;
constexpr int kSettleFrames = 60 * 6;  // fuses, bomblets and balls run out

double Milliseconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

int Run(const std::string& storage) {
  GameData::SetStorageDirectory(storage);
  SceneConfig config;
  config.seed = 5;
  Scene scene(config);
  PhysicsWorld& world = scene.AddSystem(std::make_unique<PhysicsWorld>());
  Node& managers = scene.CreateNode("Managers");
  managers.AddComponent<GameData>();
  LevelManager& levels = managers.AddComponent<LevelManager>();
  const uint64_t poolAllocsBefore = bench::AllocationCount();
  const auto poolStart = std::chrono::steady_clock::now();
  BombManager& bombs = managers.AddComponent<BombManager>();
  const double poolMs = Milliseconds(poolStart);
  const uint64_t poolAllocs = bench::AllocationCount() - poolAllocsBefore;
  IngameLogic& ingame = managers.AddComponent<IngameLogic>();
  managers.AddComponent<RubbleBudget>();
  managers.AddComponent<ControlManager>();
  HandsLogic& hands = managers.AddComponent<HandsLogic>();
  managers.AddComponent<CameraManager>();
  managers.AddComponent<AudioManager>();
  managers.AddComponent<ParticleManager>();
  managers.AddComponent<HapticsManager>();
  managers.AddComponent<HelpLogic>();
  managers.AddComponent<ServiceManager>();
  managers.AddComponent<GameResults>();
  managers.AddComponent<SkinsManager>();
  levels.layerMaskTerrain = 1u << kTerrainLayer;
  levels.layerMaskObject = (1u << kTerrainLayer) | (1u << kObjectLayer) | (1u << kFragmentLayer);
  levels.layerMaskPutBomb = levels.layerMaskObject;
  levels.layerMaskDamage = (1u << kObjectLayer) | (1u << kFragmentLayer);
  Node& anchor = scene.CreateNode("BombAnchor");
  anchor.SetPosition({0.0f, 20.0f, -90.0f});
  for (Node*& slot : hands.bombThrowTransforms) slot = &anchor;

  PieceFactory::CreateStaticBox(scene, nullptr, {0.0f, -1.0f, 0.0f}, {400.0f, 1.0f, 400.0f}, kTerrainLayer);
  Node& root = scene.CreateNode("Level");
  LevelInfo& level = root.AddComponent<LevelInfo>();
  level.LevelBombs = {{BombType::gen, 40, 0}, {BombType::black, 8, 0},  {BombType::mul, 8, 0},
                      {BombType::ball, 4, 0}, {BombType::rocket, 8, 0}, {BombType::bonus, 4, 0}};
  Node& structure = scene.CreateNode("Structure", &root);
  structure.AddComponent<LevelObject>();
  auto material = std::make_shared<Material>();
  const float offset = (kTowersPerSide - 1) * kTowerSpacing / 2.0f;
  std::vector<glm::vec3> targets;
  for (int tx = 0; tx < kTowersPerSide; ++tx) {
    for (int tz = 0; tz < kTowersPerSide; ++tz) {
      const glm::vec3 base(tx * kTowerSpacing - offset, 0.0f, tz * kTowerSpacing - offset);
      for (int k = 0; k < kStoreys; ++k) {
        const float y = k * (kStorey + 1.0f);
        PieceSpec column;
        column.shape.halfExtents = {1.0f, kStorey / 2.0f, 1.0f};
        column.layer = kObjectLayer;
        column.cellLayer = kFragmentLayer;
        column.health = 30.0f;
        column.mass = 40.0f;
        for (float x : {-4.0f, 4.0f}) {
          for (float z : {-4.0f, 4.0f}) {
            column.position = base + glm::vec3(x, y + kStorey / 2.0f, z);
            PieceFactory::CreatePiece(scene, &structure, column, material);
            if (z < 0.0f) targets.push_back(column.position + glm::vec3(0.0f, 0.0f, -1.0f));
          }
        }
        PieceSpec slab;
        slab.shape.halfExtents = {5.5f, 0.5f, 5.5f};
        slab.position = base + glm::vec3(0.0f, y + kStorey + 0.5f, 0.0f);
        slab.layer = kObjectLayer;
        slab.cellLayer = kFragmentLayer;
        slab.health = 30.0f;
        slab.mass = 120.0f;
        PieceFactory::CreatePiece(scene, &structure, slab, material);
      }
    }
  }
  levels.CurLvlInfo = &level;
  level.PrepareLevelObject();
  level.Show(true);
  for (int i = 0; i < 120; ++i) scene.Frame(kFrame);
  bombs.ResetBombs();
  ingame.BeginIngame();
  for (int i = 0; i < 90; ++i) scene.Frame(kFrame);  // live, supports found

  std::vector<double> times;
  times.reserve(4096);
  uint64_t throwAllocs = 0;
  int throws = 0;
  size_t nextTarget = 0;
  const uint64_t roundAllocsBefore = bench::AllocationCount();
  auto frame = [&] {
    const auto start = std::chrono::steady_clock::now();
    scene.Frame(kFrame);
    times.push_back(Milliseconds(start));
  };
  for (size_t stack = 0; stack < bombs.currentBombs.size(); ++stack) {
    if (GameData::data != nullptr) GameData::data->CurrentBombStack = static_cast<int>(stack);
    while (bombs.currentBombs[stack].bombCount > 0) {
      const glm::vec3 at = targets[nextTarget++ % targets.size()];
      const uint64_t before = bench::AllocationCount();
      bombs.SetBomb(at - bombs.BombThrowStartPos());
      throwAllocs += bench::AllocationCount() - before;
      ++throws;
      for (int i = 0; i < kFramesBetweenThrows; ++i) frame();
    }
    if (bombs.currentBombs[stack].bombType == BombType::gen) {
      for (int i = 0; i < 30; ++i) frame();
      bombs.ExplodeBombs();
    }
  }
  for (int i = 0; i < kSettleFrames; ++i) frame();
  const uint64_t roundAllocs = bench::AllocationCount() - roundAllocsBefore;

  int broken = 0;
  for (const ObjectBreak* piece : level.breaks) broken += piece->IsBreak() ? 1 : 0;
  std::sort(times.begin(), times.end());
  std::printf(
      "bomb_throw pools=%d_bombs pool_build_ms=%.1f pool_build_allocs=%llu throws=%d allocs_per_throw=%.2f "
      "allocs_per_round_frame=%.2f frame_ms median=%.2f p99=%.2f peak_awake=%d pieces=%d broken=%d bodies=%d\n",
      BombManager::kBombTypeCount * BombManager::bombInstanceCount, poolMs, static_cast<unsigned long long>(poolAllocs),
      throws, static_cast<double>(throwAllocs) / std::max(throws, 1),
      static_cast<double>(roundAllocs) / static_cast<double>(times.size()), times[times.size() / 2],
      times[times.size() * 99 / 100], world.peakAwakeBodyCount(), static_cast<int>(level.breaks.size()), broken,
      world.bodyCount());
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
