/*
 * Watches a running game and builds the play report from it. Signals connected in Start record
 * single events such as throws, unlocks and purchases, while Update notices a round's stages by
 * comparing the game's counters with the last values seen. A round passes from BeginRound, which
 * takes baselines, through ResultsOpened, which turns them into figures, to ResultsDone, which
 * adds the payments and files the entry. EndFrame collects the timings of each drawn frame, and
 * Report condenses them into the finished document. The round being filled lives in current_, with
 * inRound_ and awaitingFinish_ telling which stage it has reached.
 */
#include "app/RunRecorder.h"

#include <algorithm>
#include <cmath>
#include <glm/mat4x4.hpp>
#include <string>

#include "analytics/ServiceManager.h"
#include "core/GameData.h"
#include "core/GameTypes.h"
#include "levels/LevelManager.h"
#include "levels/MapManager.h"
#include "media/ParticleManager.h"
#include "meta/DaysManager.h"
#include "meta/NTPDate.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "rewards/GameResults.h"
#include "round/IngameLogic.h"
#include "round/LevelInfo.h"
#include "round/ObjectBreak.h"
#include "round/RoundStateHash.h"
#include "round/RubbleBudget.h"
#include "round/bombs/Bomb.h"
#include "round/bombs/BombBall.h"
#include "round/bombs/BombManager.h"
#include "ui/HelpLogic.h"

namespace td {
namespace {

// Sums the bombs over all current stacks, zero without a manager. Callers use the difference of
// two readings.
int BombsLeft() {
  int left = 0;
  if (BombManager::Instance != nullptr) {
    for (const BombManager::BombInfo& stack : BombManager::Instance->currentBombs) left += stack.bombCount;
  }
  return left;
}

/// The power the round's bombs of each upgradable kind carry, read from the bombs the next
/// throws will use (their last reset took the kind's upgrade level).
void ReadBombPower(PlayedRound& round) {
  const BombManager* bombs = BombManager::Instance;
  if (bombs == nullptr) return;
  for (const BombManager::BombInfo& stack : bombs->currentBombs) {
    const int kind = static_cast<int>(stack.bombType);
    // The kind indexes both the name table and the saved upgrade levels below, so one that cannot
    // be upgraded is passed over here.
    if (kind < 0 || kind >= kUpgradableBombTypes) continue;
    bool seen = false;
    // Two stacks of one kind give one entry. The names can be compared directly because a stored
    // kind is taken from this same table.
    for (int i = 0; i < round.bomb_power_count; ++i)
      seen = seen || round.bomb_power[static_cast<size_t>(i)].kind == kBombTypeNames[kind];
    if (seen || round.bomb_power_count >= static_cast<int>(round.bomb_power.size())) continue;
    const auto* bomb = dynamic_cast<const Bomb*>(bombs->PoolBomb(kind, bombs->NextSlot(kind)));
    // Tested before an entry is claimed, so a slot without a usable bomb leaves no half-filled
    // entry in the count.
    if (bomb == nullptr) continue;
    BombPowerReport& power = round.bomb_power[static_cast<size_t>(round.bomb_power_count++)];
    power.kind = kBombTypeNames[kind];
    power.upgrade =
        GameData::data != nullptr ? static_cast<int>(GameData::data->upgrade_bombs[static_cast<size_t>(kind)]) : 0;
    power.damage = bomb->damage;
    power.radius = bomb->radius;
    // The ball's upgrade widens the sphere it hits with.
    if (const auto* ball = dynamic_cast<const BombBall*>(bomb); ball != nullptr && ball->Colliders().size() >= 2) {
      // The second collider's radius replaces the bomb's general one; a ball with fewer than two
      // colliders keeps the value set above.
      power.radius = ball->Colliders()[1]->radius();
    }
  }
}

// Returns string literals, which stay valid for as long as the report holds the pointer. The last
// return covers a value outside the enumeration.
const char* GradeName(GameResults::Grade grade) {
  switch (grade) {
    case GameResults::Grade::won: return "won";
    case GameResults::Grade::almost: return "almost";
    case GameResults::Grade::failed: return "failed";
  }
  return "failed";
}

}  // namespace

// The reserved room doubles as the sampling limit: EndFrame stops adding once a buffer reaches its
// capacity. The round buffer asks for the same room, so a round that spans all samples can be
// copied without growing it.
RunRecorder::RunRecorder(size_t frameCapacity) {
  frameMs_.reserve(frameCapacity);
  physicsMs_.reserve(frameCapacity);
  roundFrameMs_.reserve(frameCapacity);
  // Rounds are few; their entries are reserved so that recording one never allocates mid-run.
  constexpr size_t kRoundCapacity = 1024;
  report_.rounds.reserve(kRoundCapacity);
  // This is no limit: further unlocks are still recorded, at the cost of an allocation.
  constexpr size_t kUnlockCapacity = 256;
  report_.unlocks.reserve(kUnlockCapacity);
}

// Keeps the managers it connects to, so that OnDestroy can later tell whether they are still the
// current ones. A manager that does not exist yet is skipped and not looked for again here, so the
// managers must be in place before this runs.
void RunRecorder::Start() {
  bombs_ = BombManager::Instance;
  ingame_ = IngameLogic::Instance;
  if (bombs_ != nullptr) bombs_->bombThrown.Connect<&RunRecorder::OnBombThrown>(this);
  if (ingame_ != nullptr) ingame_->roundWentLive.Connect<&RunRecorder::OnRoundWentLive>(this);
  unlocks_ = UnlockLogic::Instance;
  if (unlocks_ != nullptr) {
    unlocks_->announced.Connect<&RunRecorder::OnAnnounced>(this);
    unlocks_->taken.Connect<&RunRecorder::OnTaken>(this);
  }
  map_ = MapManager::Instance;
  if (map_ != nullptr) map_->countryBought.Connect<&RunRecorder::OnCountryBought>(this);
  chests_ = ChestManager::Instance;
  if (chests_ != nullptr) chests_->chestPaid.Connect<&RunRecorder::OnChestPaid>(this);
}

// A kept pointer is followed only if it still equals the current Instance; one that was replaced
// or cleared may point to a destroyed manager, and the comparison alone does not touch it.
void RunRecorder::OnDestroy() {
  if (bombs_ != nullptr && bombs_ == BombManager::Instance) bombs_->bombThrown.Disconnect(this);
  if (ingame_ != nullptr && ingame_ == IngameLogic::Instance) ingame_->roundWentLive.Disconnect(this);
  if (unlocks_ != nullptr && UnlockLogic::Instance == unlocks_) {
    unlocks_->announced.Disconnect(this);
    unlocks_->taken.Disconnect(this);
  }
  if (map_ != nullptr && MapManager::Instance == map_) map_->countryBought.Disconnect(this);
  if (chests_ != nullptr && ChestManager::Instance == chests_) chests_->chestPaid.Disconnect(this);
  unlocks_ = nullptr;
  map_ = nullptr;
  chests_ = nullptr;
}

void RunRecorder::OnAnnounced(UnlockLogic::Kind kind, int id) {
  // The values are matched to UnlockReport's fields by position, so reordering that struct changes
  // what is stored here. An unlock that is announced and later taken gives two entries.
  report_.unlocks.push_back({"announced", UnlockLogic::KindName(kind), id, roundsReported()});
}

void RunRecorder::OnTaken(UnlockLogic::Kind kind, int id) {
  report_.unlocks.push_back({"taken", UnlockLogic::KindName(kind), id, roundsReported()});
}

void RunRecorder::OnCountryBought(int, int) { ++report_.countries_bought; }

void RunRecorder::OnChestPaid(const ChestManager::Draw& draw) {
  const ChestManager::Case* skin = draw.skin();
  // The kind is copied into a string of its own, so the entry does not depend on the draw after
  // the signal returns. Without a skin both skin fields get -1, since 0 could be a real one.
  report_.chests.push_back({std::string(draw.kind), ChestManager::TypeName(draw.type), draw.coins(), draw.gems(),
                            draw.wrenches(), skin != nullptr ? skin->rewardTypeID : -1,
                            skin != nullptr ? skin->rewardValue : -1, roundsReported()});
}

// Notes only that the kind was used; the number thrown comes from the stock difference in
// ResultsOpened. Throws outside a round are ignored, and the bound check also stops a negative
// kind, which turns into a huge index.
void RunRecorder::OnBombThrown(BombType kind) {
  const auto k = static_cast<size_t>(kind);
  if (inRound_ && k < current_.bomb_kinds_thrown.size()) current_.bomb_kinds_thrown[k] = true;
}

// Only marks the check as due, because the live frame has not been drawn yet; EndFrame does the
// measuring.
void RunRecorder::OnRoundWentLive(float) {
  if (inRound_) framingDue_ = true;
}

// A running total, not a figure per round: BeginRound stores it and ResultsOpened subtracts it.
int RunRecorder::DustRaised() const {
  const ParticleManager* particles = ParticleManager::Instance;
  return particles != nullptr ? particles->effectPlays[static_cast<size_t>(ParticleManager::kDust)] : 0;
}

// Joins the bounds of the visible pieces into one box and projects its eight corners. The test is
// strict: an empty corner of the box outside the view gives false even if every piece is visible.
// It is also false when there is no level, camera or visible piece.
bool RunRecorder::StructureOnScreen() const {
  const LevelInfo* level = LevelManager::Instance != nullptr ? LevelManager::Instance->CurLvlInfo : nullptr;
  const Camera* camera = Camera::Main(scene());
  if (level == nullptr || camera == nullptr) return false;
  bool any = false;
  Bounds box;
  for (const ObjectBreak* piece : level->breaks) {
    const MeshRenderer* renderer = piece->node().GetComponent<MeshRenderer>();
    if (renderer == nullptr || !renderer->enabled() || !piece->node().activeInHierarchy()) continue;
    // The first piece sets the box instead of widening it, so the default box's own position never
    // counts as part of the structure.
    if (any) {
      box.Encapsulate(renderer->bounds());
    } else {
      box = renderer->bounds();
      any = true;
    }
  }
  if (!any) return false;
  const glm::mat4 viewProjection = camera->viewProjectionMatrix();
  for (int corner = 0; corner < 8; ++corner) {
    // The three low bits of the corner number choose the side on each axis: 5 is binary 101,
    // giving +x, -y, +z.
    const glm::vec3 sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f);
    const glm::vec4 clip = viewProjection * glm::vec4(box.center + box.extents * sign, 1.0f);
    // A point is inside the view's sides while x and y lie within -w to w: with w 10, an x of 8
    // passes and 12 fails. A w of zero or less lies at or behind the camera. Depth is not tested.
    if (clip.w <= 0.0f || std::abs(clip.x) > clip.w || std::abs(clip.y) > clip.w) return false;
  }
  return true;
}

// Each counter that differs from its last seen value triggers its step once, however far it moved.
// The checks follow a round's own order, so results that open and finish between two updates still
// pass through both steps.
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
    // Taken over the whole run, between rounds as well.
    report_.peak_awake_bodies = std::max(report_.peak_awake_bodies, world->awakeBodyCount());
  }
}

// Clears the entry and reads the starting values of counters that do not restart with the round,
// which ResultsOpened later subtracts.
void RunRecorder::BeginRound() {
  // A round whose results never finished (the run ended first) is not reported.
  inRound_ = true;
  // If this stayed set from an earlier round, the next finish could file the new entry before its
  // results had opened.
  awaitingFinish_ = false;
  current_ = PlayedRound{};
  if (const GameData* state = GameData::data) {
    const int c = state->cur_country;
    current_.country = c;
    // The saved number counts from zero: a stored 4 is reported as level 5.
    current_.level_number = state->cur_lvl_number.Get() + 1;
    current_.difficulty = state->difficulty;
    // Both indexes are checked before use; a country out of range leaves slot and level at zero.
    if (c >= 0 && c < GameData::maxCountries) {
      current_.slot = state->cur_stack_id[static_cast<size_t>(c)];
      if (current_.slot >= 0 && current_.slot < GameData::kLevelSlots)
        current_.level = state->cur_lvl_ids(c, current_.slot);
    }
  }
  // The round's start has just shown the hints, or not (they stay until the first throw).
  current_.hints = HelpLogic::Instance != nullptr && HelpLogic::Instance->isHelp;
  bombsAtStart_ = BombsLeft();
  // The budget's count runs on across rounds: 40 now and 65 at the results mean 25 cells for this
  // round.
  cellsDestroyedAtStart_ = RubbleBudget::Instance != nullptr ? RubbleBudget::Instance->destroyedCount() : 0;
  ReadBombPower(current_);
  dustAtStart_ = DustRaised();
  framingDue_ = false;
  // Marks where this round's samples begin in frameMs_, which therefore has to stay in time order.
  roundFirstSample_ = frameMs_.size();
  startFrame_ = Time::frameCount();
  startTime_ = Time::time();
}

// Freezes the round as its results open. Clearing inRound_ stops the throw flags and the settled
// sums, and makes a second opening do nothing. Payments are left to ResultsDone.
void RunRecorder::ResultsOpened() {
  if (!inRound_) return;
  inRound_ = false;
  awaitingFinish_ = true;
  current_.frames = Time::frameCount() - startFrame_;
  // Bombs gone from the stacks count as thrown: 12 at the start and 7 now give 5.
  current_.bombs_thrown = bombsAtStart_ - BombsLeft();
  current_.dust_breaks = DustRaised() - dustAtStart_;
  // The round's frames among those sampled (the buffers stop filling once full).
  roundFrameMs_.assign(frameMs_.begin() + static_cast<std::ptrdiff_t>(std::min(roundFirstSample_, frameMs_.size())),
                       frameMs_.end());
  // Empty when the buffer was already full as the round began; the percentile then stays at zero.
  if (!roundFrameMs_.empty()) {
    // Whole-number arithmetic: 150 samples give index 148, and a single one gives 0.
    const size_t at = std::min(roundFrameMs_.size() - 1, roundFrameMs_.size() * 99 / 100);
    // Puts at this index the value a full sort would, without sorting the rest. It reorders only
    // the round's copy.
    std::nth_element(roundFrameMs_.begin(), roundFrameMs_.begin() + static_cast<std::ptrdiff_t>(at),
                     roundFrameMs_.end());
    current_.frame_p99_ms = roundFrameMs_[at];
  }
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
  if (const RubbleBudget* budget = RubbleBudget::Instance) {
    current_.cells_destroyed = budget->destroyedCount() - cellsDestroyedAtStart_;
    // The number of cells lying still at this moment, not a running total, so no baseline is
    // subtracted.
    current_.cells_resting = budget->RestingCount();
  }
}

// Payments are read only here, once the game counts the round as finished, and then the entry is
// filed. The flag lets each opened round in at most once and ignores a finish without one.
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
  // inRound_ alone would run on until Update sees the results, hence the test for a finished
  // round. The waiting time keeps the work of starting a round out of the sums.
  return inRound_ && playing && Time::time() - startTime_ > kSettleSeconds;
}

// Has to be called after the frame is drawn, as the framing check judges the camera and structure
// just shown.
void RunRecorder::EndFrame(const FrameFigures& figures) {
  if (framingDue_) {
    // The frame that has just been drawn is the round's first live one.
    framingDue_ = false;
    current_.framed = StructureOnScreen();
  }
  // Samples past the capacity are dropped so that recording never reallocates. In a very long run
  // the timing summary thus covers only its earlier frames.
  if (frameMs_.size() < frameMs_.capacity()) frameMs_.push_back(figures.frameMs);
  if (physicsMs_.size() < physicsMs_.capacity()) physicsMs_.push_back(figures.physicsMs);
  if (!InSettledRound()) return;
  report_.round_frame_allocations += static_cast<int64_t>(figures.allocations);
  // Counts the frames behind the sums below, so that dividing by it gives a mean per settled
  // frame.
  ++settledFrames_;
  settled_.frameMs += figures.frameMs;
  settled_.physicsMs += figures.physicsMs;
  settled_.bulletMs += figures.bulletMs;
  settled_.renderMs += figures.renderMs;
}

// Summarize sorts what it is given, so it works on copies: the originals keep the time order that
// roundFirstSample_ relies on, and recording can go on after a report. A round whose results have
// not finished is not in it.
PlayReport RunRecorder::Report() {
  std::vector<double> frames = frameMs_;
  std::vector<double> physics = physicsMs_;
  report_.frame_ms = Summarize(frames);
  report_.physics_ms = Summarize(physics);
  // The flag as it is: asking the property would start another attempt.
  report_.time_synced = DaysManager::Instance != nullptr && DaysManager::Instance->ntpDate->timeSynced();
  report_.days = GameData::data != nullptr ? GameData::data->days.Get() : 0;
  // Without game data the upgrade levels keep the values they had in the report.
  if (GameData::data != nullptr) {
    for (size_t k = 0; k < report_.upgrade_bombs.size(); ++k)
      report_.upgrade_bombs[k] = GameData::data->upgrade_bombs[k];
  }
  return report_;
}

}  // namespace td
