#include "app/RunRecorder.h"

#include <algorithm>

#include "analytics/ServiceManager.h"
#include "core/GameData.h"
#include "levels/LevelManager.h"
#include "meta/DaysManager.h"
#include "meta/NTPDate.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Scene.h"
#include "rewards/GameResults.h"
#include "round/IngameLogic.h"
#include "round/LevelInfo.h"
#include "round/ObjectBreak.h"
#include "round/RoundStateHash.h"
#include "round/bombs/Bomb.h"
#include "round/bombs/BombBall.h"
#include "round/bombs/BombManager.h"

namespace td {
namespace {

int BombsLeft() {
  int left = 0;
  if (BombManager::Instance != nullptr) {
    for (const BombManager::BombInfo& stack : BombManager::Instance->currentBombs) left += stack.bombCount;
  }
  return left;
}

constexpr const char* kKindNames[] = {"gen", "black", "mul", "ball", "rocket"};

/// The power the round's bombs of each upgradable kind carry, read from the bombs the next
/// throws will use (their last reset took the kind's upgrade level).
void ReadBombPower(PlayedRound& round) {
  const BombManager* bombs = BombManager::Instance;
  if (bombs == nullptr) return;
  for (const BombManager::BombInfo& stack : bombs->currentBombs) {
    const int kind = static_cast<int>(stack.bombType);
    if (kind < 0 || kind >= kUpgradableBombTypes) continue;
    bool seen = false;
    for (int i = 0; i < round.bomb_power_count; ++i)
      seen = seen || round.bomb_power[static_cast<size_t>(i)].kind == kKindNames[kind];
    if (seen || round.bomb_power_count >= static_cast<int>(round.bomb_power.size())) continue;
    const auto* bomb = dynamic_cast<const Bomb*>(bombs->PoolBomb(kind, bombs->NextSlot(kind)));
    if (bomb == nullptr) continue;
    BombPowerReport& power = round.bomb_power[static_cast<size_t>(round.bomb_power_count++)];
    power.kind = kKindNames[kind];
    power.upgrade =
        GameData::data != nullptr ? static_cast<int>(GameData::data->upgrade_bombs[static_cast<size_t>(kind)]) : 0;
    power.damage = bomb->damage;
    power.radius = bomb->radius;
    // The ball's upgrade widens the sphere it hits with.
    if (const auto* ball = dynamic_cast<const BombBall*>(bomb); ball != nullptr && ball->Colliders().size() >= 2) {
      power.radius = ball->Colliders()[1]->radius();
    }
  }
}

const char* GradeName(GameResults::Grade grade) {
  switch (grade) {
    case GameResults::Grade::won: return "won";
    case GameResults::Grade::almost: return "almost";
    case GameResults::Grade::failed: return "failed";
  }
  return "failed";
}

}  // namespace

RunRecorder::RunRecorder(size_t frameCapacity) {
  frameMs_.reserve(frameCapacity);
  physicsMs_.reserve(frameCapacity);
  // Rounds are few; their entries are reserved so that recording one never allocates mid-run.
  constexpr size_t kRoundCapacity = 1024;
  report_.rounds.reserve(kRoundCapacity);
}

void RunRecorder::Update() {
  if (ServiceManager* service = ServiceManager::Instance) {
    if (service->gameStarts != seenStarts_) {
      seenStarts_ = service->gameStarts;
      BeginRound();
    }
    if (GameResults* results = GameResults::Instance; results != nullptr && results->showCount != seenResults_) {
      seenResults_ = results->showCount;
      ResultsOpened();
    }
    if (service->gameFinishes != seenFinishes_) {
      seenFinishes_ = service->gameFinishes;
      ResultsDone();
    }
  }
  if (PhysicsWorld* world = scene().GetSystem<PhysicsWorld>()) {
    report_.peak_awake_bodies = std::max(report_.peak_awake_bodies, world->awakeBodyCount());
  }
}

void RunRecorder::BeginRound() {
  // A round whose results never finished (the run ended first) is not reported.
  inRound_ = true;
  awaitingFinish_ = false;
  current_ = PlayedRound{};
  if (const GameData* state = GameData::data) {
    const int c = state->cur_country;
    current_.country = c;
    current_.level_number = state->cur_lvl_number.Get() + 1;
    current_.difficulty = state->difficulty;
    if (c >= 0 && c < GameData::maxCountries) {
      current_.slot = state->cur_stack_id[static_cast<size_t>(c)];
      if (current_.slot >= 0 && current_.slot < GameData::kLevelSlots)
        current_.level = state->cur_lvl_ids(c, current_.slot);
    }
  }
  bombsAtStart_ = BombsLeft();
  ReadBombPower(current_);
  startFrame_ = Time::frameCount();
  startTime_ = Time::time();
}

void RunRecorder::ResultsOpened() {
  if (!inRound_) return;
  inRound_ = false;
  awaitingFinish_ = true;
  current_.frames = Time::frameCount() - startFrame_;
  current_.bombs_thrown = bombsAtStart_ - BombsLeft();
  if (const GameResults* results = GameResults::Instance) {
    current_.progress = results->lastProgress;
    current_.grade = GradeName(results->lastGrade);
  }
  const LevelInfo* level = LevelManager::Instance != nullptr ? LevelManager::Instance->CurLvlInfo : nullptr;
  if (IngameLogic::Instance != nullptr) current_.state_hash = RoundStateHash(*IngameLogic::Instance, level);
  if (level != nullptr) {
    current_.pieces_total = static_cast<int>(level->breaks.size());
    for (const ObjectBreak* piece : level->breaks) current_.pieces_broken += piece->IsBreak() ? 1 : 0;
  }
}

void RunRecorder::ResultsDone() {
  if (!awaitingFinish_) return;
  awaitingFinish_ = false;
  if (const GameResults* results = GameResults::Instance) {
    current_.coins = results->lastCoinsPaid;
    current_.gems = results->lastGemsPaid;
    current_.stars = results->lastStarsPaid;
  }
  report_.rounds.push_back(current_);
}

bool RunRecorder::InSettledRound() const {
  // The round's frames end with the frame that finished it: the results are no part of them.
  const bool playing = IngameLogic::Instance != nullptr && !IngameLogic::Instance->IsFinished();
  return inRound_ && playing && Time::time() - startTime_ > kSettleSeconds;
}

void RunRecorder::EndFrame(const FrameFigures& figures) {
  if (frameMs_.size() < frameMs_.capacity()) frameMs_.push_back(figures.frameMs);
  if (physicsMs_.size() < physicsMs_.capacity()) physicsMs_.push_back(figures.physicsMs);
  if (!InSettledRound()) return;
  report_.round_frame_allocations += static_cast<int64_t>(figures.allocations);
  ++settledFrames_;
  settled_.frameMs += figures.frameMs;
  settled_.physicsMs += figures.physicsMs;
  settled_.bulletMs += figures.bulletMs;
  settled_.renderMs += figures.renderMs;
}

PlayReport RunRecorder::Report() {
  std::vector<double> frames = frameMs_;
  std::vector<double> physics = physicsMs_;
  report_.frame_ms = Summarize(frames);
  report_.physics_ms = Summarize(physics);
  // The flag as it is: asking the property would start another attempt.
  report_.time_synced = DaysManager::Instance != nullptr && DaysManager::Instance->ntpDate->timeSynced();
  report_.days = GameData::data != nullptr ? GameData::data->days.Get() : 0;
  if (GameData::data != nullptr) {
    for (size_t k = 0; k < report_.upgrade_bombs.size(); ++k)
      report_.upgrade_bombs[k] = GameData::data->upgrade_bombs[k];
  }
  return report_;
}

}  // namespace td
