#include "app/RoundScene.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <glm/gtc/quaternion.hpp>

#include "app/BombScript.h"
#include "app/GameScene.h"
#include "control/ControlManager.h"
#include "core/GameData.h"
#include "levels/LevelManager.h"
#include "media/AudioManager.h"
#include "media/MusicManager.h"
#include "media/ParticleManager.h"
#include "platform/input/InputScript.h"
#include "platform/input/KeyInput.h"
#include "platform/input/TouchInput.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/resources/ResourceLoader.h"
#include "platform/scene/Scene.h"
#include "platform/system/Assert.h"
#include "platform/system/Log.h"
#include "rewards/GameResults.h"
#include "round/Barrel.h"
#include "round/Explosion.h"
#include "round/Humanoid.h"
#include "round/IngameLogic.h"
#include "round/LevelInfo.h"
#include "round/ObjectBreak.h"
#include "round/RoundStateHash.h"
#include "round/RubbleBudget.h"
#include "round/bombs/BombManager.h"

namespace td {
namespace {

std::string ContentDir(const Options& options) {
  if (!options.contentDir.empty()) return options.contentDir;
  char* base = SDL_GetBasePath();  // the executable's folder, with a trailing slash
  if (base == nullptr) return "content";
  std::string dir = std::string(base) + "content";
  SDL_free(base);
  return dir;
}

}  // namespace

std::optional<std::pair<int, int>> RoundSceneLevel(const std::string& name) {
  int country = 0, level = 0;
  char tail = 0;
  if (std::sscanf(name.c_str(), "round:%d:%d%c", &country, &level, &tail) != 2) return std::nullopt;
  return std::make_pair(country, level);
}

RoundDirector::RoundDirector(int country, int level, std::vector<ExplodeOption> explosions, BombScript* script,
                             bool scriptedTouches)
    : country_(country),
      level_(level),
      explosions_(std::move(explosions)),
      script_(script),
      scriptedTouches_(scriptedTouches) {}

RoundDirector::~RoundDirector() = default;

void RoundDirector::Start() {
  ShowCheckLevel(country_, level_);
  if (ResourceLoader* loader = scene().GetSystem<ResourceLoader>()) {
    // A check scene loads before it plays: headless frames would otherwise outrun the loader.
    constexpr double kLoadTimeout = 30.0;
    if (!loader->Finish(kLoadTimeout)) {
      Log::Warning("round scene: loading level %d of country %d did not finish", level_, country_);
      failed_ = true;
    }
  }
}

void RoundDirector::Update() {
  if (failed_) return;
  LevelManager* manager = LevelManager::Instance;
  LevelInfo* level = manager != nullptr ? manager->CurLvlInfo : nullptr;
  if (level == nullptr || IngameLogic::Instance == nullptr) return;
  if (!started_) {
    if (level->inScale || manager->levelShows == 0) return;  // still loading or sliding in
    started_ = true;
    startTime_ = Time::time();
    startFrame_ = Time::frameCount();
    // The level manager returns every bomb to its pool when a stack's level is shown.
    if (BombManager::Instance != nullptr) BombManager::Instance->ResetBombs();
    IngameLogic::Instance->BeginIngame();
    // Play opens the music's filter, as the menu's play button does.
    if (MusicManager::Instance != nullptr) MusicManager::Instance->LowPassMusic(false);
    return;
  }
  if (PhysicsWorld* world = scene().GetSystem<PhysicsWorld>())
    peakAwake_ = std::max(peakAwake_, world->awakeBodyCount());
  if (!exploded_ && Time::time() - startTime_ >= kExplodeAfter) {
    exploded_ = true;
    Explode();
    if (script_ != nullptr && !script_->finished()) {
      // Thrown bombs: the bomb manager starts the end timer once its stacks are done.
      script_->Begin();
    } else if (!scriptedTouches_) {
      // No bombs in a scripted round: the end timer runs from the explosion on. Scripted touches
      // throw the level's own bombs, and the round ends as in play, when they are used up.
      IngameLogic::Instance->SetNoBobms();
    }
  }
  if (endFrame_ < 0 && IngameLogic::Instance->IsFinished()) endFrame_ = Time::frameCount();
}

bool RoundDirector::done() const {
  if (failed_) return true;
  // Finished, and the results are in: they open right away or after the win's pause.
  return endFrame_ >= 0 && GameResults::Instance != nullptr && GameResults::Instance->showCount > 0;
}

void RoundDirector::Explode() {
  PhysicsWorld* world = scene().GetSystem<PhysicsWorld>();
  const LevelInfo* level = LevelManager::Instance != nullptr ? LevelManager::Instance->CurLvlInfo : nullptr;
  if (world == nullptr || level == nullptr) return;
  Explosion explosion;
  for (const ExplodeOption& e : explosions_) {
    const int hit = explosion.Blast(*world, level->masks.layerMaskDamage, glm::vec3(e.x, e.y, e.z), e.radius, e.damage,
                                    e.damage * kForcePerDamage);
    // The blast is seen and heard as a bomb's would be (the generic bomb's sound and effect).
    if (AudioManager::Instance != nullptr) AudioManager::Instance->PlayExplosion(glm::vec3(e.x, e.y, e.z), 0);
    if (ParticleManager::Instance != nullptr) ParticleManager::Instance->PlayBoom(glm::vec3(e.x, e.y, e.z), 0);
    Log::Info("round scene: explosion at %.1f,%.1f,%.1f radius %.1f damage %.1f hit %d colliders",
              static_cast<double>(e.x), static_cast<double>(e.y), static_cast<double>(e.z),
              static_cast<double>(e.radius), static_cast<double>(e.damage), hit);
  }
}

RoundReport RoundDirector::Report() const {
  RoundReport report;
  report.country = country_;
  report.level = level_;
  const LevelInfo* level = LevelManager::Instance != nullptr ? LevelManager::Instance->CurLvlInfo : nullptr;
  if (IngameLogic* logic = IngameLogic::Instance) {
    report.progress = logic->GetProgress();
    report.breaks_done = logic->GetBreaksDone();
    report.breaks_target = logic->BreaksTotal();
    report.finished = logic->IsFinished();
  }
  if (level != nullptr) {
    report.breaks_level = level->BreakProgress();
    report.pieces_total = static_cast<int>(level->breaks.size());
    report.cells_total = level->cellCount;
    for (const ObjectBreak* piece : level->breaks) {
      report.pieces_broken += piece->IsBreak() ? 1 : 0;
      report.pieces_fallen += piece->IsStatic() ? 0 : 1;
    }
    for (IObject* object : level->objects) {
      if (const auto* barrel = dynamic_cast<const Barrel*>(object))
        report.barrels_exploded += barrel->IsExploded() ? 1 : 0;
      if (const auto* figure = dynamic_cast<const Humanoid*>(object))
        report.figures_collapsed += figure->IsRagdoll() ? 1 : 0;
    }
  }
  if (const RubbleBudget* budget = RubbleBudget::Instance) {
    report.cells_burst = budget->burstCount(CellBurst::budget);
    report.cells_destroyed = budget->destroyedCount();
    report.cells_resting = budget->RestingCount();
  }
  if (level != nullptr && BombManager::Instance != nullptr) {
    const auto& stacks = BombManager::Instance->currentBombs;
    for (size_t i = 0; i < stacks.size() && i < level->LevelBombs.size(); ++i) {
      // A ball counts every impact; the report counts it once.
      report.bombs_exploded +=
          std::min(level->LevelBombs[i].bombCount, level->LevelBombs[i].bombCount - stacks[i].bombLeft);
    }
  }
  if (BombManager::Instance != nullptr) report.bombs_placed = BombManager::Instance->BombPlacedCount();
  report.peak_awake_bodies = peakAwake_;
  if (ControlManager::Instance != nullptr) report.bombs_thrown = ControlManager::Instance->bombsThrown;
  if (script_ != nullptr) report.bombs_thrown += script_->thrown();
  if (started_) report.frames = (endFrame_ >= 0 ? endFrame_ : Time::frameCount()) - startFrame_;
  if (IngameLogic::Instance != nullptr) report.state_hash = RoundStateHash(*IngameLogic::Instance, level);
  return report;
}

RoundDirector& SetUpRoundScene(Scene& scene, int country, int level, const Options& options,
                               const std::string& contentDir) {
  GameSceneConfig config;
  config.contentDir = contentDir;
  config.repeatableLoads = true;
  // A check of one round: no screens, no menu to hand over to and no start-up.
  config.screens = false;
  config.startUp = false;
  Node& managers = BuildGameScene(scene, config);
  bool scriptedTouches = false;
  if (!options.inputScript.empty()) {
    scriptedTouches = ScheduleInputScriptFile(options.inputScript, scene.GetSystem<TouchInput>(),
                                              scene.GetSystem<KeyInput>(), "round scene");
  }
  // The scripted throws (--throw, --detonate) go from the hands' throw points like a tap's.
  BombScript* script = nullptr;
  if (!options.throws.empty() || options.detonate) {
    script = &managers.AddComponent<BombScript>(options.throws, options.detonate);
  }
  return managers.AddComponent<RoundDirector>(country, level, options.explosions, script, scriptedTouches);
}

RoundDirector* BuildRoundScene(Scene& scene, const Options& options, const std::string& dataDir) {
  const auto level = RoundSceneLevel(options.scene);
  if (!level) return nullptr;
  GameData::SetStorageDirectory(dataDir);
  return &SetUpRoundScene(scene, level->first, level->second, options, ContentDir(options));
}

bool WriteRunReport(const Options& options, const RoundDirector* round) {
  if (options.report.empty()) return true;
  RunReport report;
  if (round != nullptr) report.rounds.push_back(round->Report());
  return WriteReport(options.report, report);
}

}  // namespace td
