#include "round/IngameLogic.h"

#include <algorithm>
#include <cstdio>

#include "core/GameData.h"
#include "core/SkinsManager.h"
#include "core/StaticValues.h"
#include "media/AudioManager.h"
#include "platform/scene/Time.h"
#include "platform/system/Log.h"
#include "round/LevelInfo.h"
#include "round/PerfectLogic.h"
#include "round/bombs/BombManager.h"
#include "screens/UIManager.h"

namespace td {
namespace {

// The largest progress below a full bar: 100 is kept for a reached target.
constexpr float kBelowFull = 99.99999237060546875f;

constexpr int kRefusalSound = 2;
constexpr int kSelectSound = 3;
constexpr std::string_view kTriggerSelected = "selected";
constexpr std::string_view kTriggerOn = "on";
constexpr std::string_view kTriggerOff = "off";
constexpr std::string_view kStackLayouts[IngameLogic::kStackWidgets] = {"1", "2", "3"};

const BombInfo* StackAt(int id) {
  if (BombManager::Instance == nullptr || id < 0) return nullptr;
  const auto& stacks = BombManager::Instance->currentBombs;
  return static_cast<size_t>(id) < stacks.size() ? &stacks[static_cast<size_t>(id)] : nullptr;
}

}  // namespace

int& IngameLogic::CurrentStack() {
  return GameData::data != nullptr ? GameData::data->CurrentBombStack : currentStackWithoutState_;
}

IngameLogic* IngameLogic::Instance = nullptr;

void IngameLogic::Awake() { Instance = this; }

void IngameLogic::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void IngameLogic::BeginIngame() {
  LevelInfo* level = CurrentLevel();
  if (level == nullptr) {
    // Without a level there is nothing to demolish and no target to reach.
    Log::Warning("IngameLogic: BeginIngame with no current level; round not started");
    return;
  }
  // A scene without screens (a headless check of one round) has no in-game screen to show.
  if (UIManager::Instance != nullptr) ShowIngameHUD();
  if (BombManager::Instance != nullptr) BombManager::Instance->PrepareBombs();
  if (GameData* state = GameData::data) {
    state->GameCoins = 0;
    state->GameGems = 0;
    state->GameStars = 0;
    state->CurrentBombStack = 0;
  }
  // Input, the hands, the camera, analytics and the help begin the round here.
  roundBegan.Raise(*level);
  SelectBombID(0);

  const int n = static_cast<int>(level->LevelBombs.size());
  if (n >= 1) hud_.stackLayout = kStackLayouts[std::min(n, kStackWidgets) - 1];
  ++hud_.round;
  for (int j = 0; j < kStackWidgets; ++j) {
    StackWidget& widget = hud_.stacks[static_cast<size_t>(j)];
    if (j < n) {
      widget.active = true;
      const int type = static_cast<int>(level->LevelBombs[static_cast<size_t>(j)].bombType);
      widget.bombType = type;
      widget.icon = (SkinsManager::Instance != nullptr && type >= 0 && type < kBombTypeCount)
                        ? SkinsManager::Instance->spr_bombs[static_cast<size_t>(type)]
                        : nullptr;
      UpdateBombs(j);
    } else {
      widget.active = false;
    }
  }
  level->Begin();
  PrepareIngame();
}

void IngameLogic::PrepareIngame() {
  timer = 0.0f;
  isFinished = false;
  isNoBombs = false;
  CancelInvoke("LevelFinishGo");  // a replay must not inherit the last round's pending results
  const LevelInfo* level = CurrentLevel();
  const float total = level != nullptr ? level->BreakProgress() : 0.0f;
  const int d = GameData::data != nullptr ? GameData::data->difficulty.Get() : 0;
  // All in single precision, as the target is defined: 1000 x 0.33f is 329.99997 and gives 671.
  const float t = std::clamp(static_cast<float>(d) / static_cast<float>(StaticValues::MaxDifficulty), 0.0f, 1.0f);
  constexpr auto& ratio = StaticValues::DiffWinRatio;
  const float share = ratio[0] + (ratio[1] - ratio[0]) * t;
  const float product = total * share;
  breaksTotal = total - static_cast<float>(static_cast<long long>(product));
  breaksDone = 0.0f;
  detonationOpen_ = detonationPraised_ = false;
  detonationBreaks_ = 0.0f;
  SetBarValue(0.0f);
  SetBarMax(breaksTotal);
  RefreshProgress();
}

void IngameLogic::BeginIngameGo() {
  if (const LevelInfo* level = CurrentLevel()) roundWentLive.Raise(level->LevelHeight());
}

void IngameLogic::BreakDone(float value) {
  if (isFinished) return;
  progressChanged = true;
  breaksDone += value;
  if (!progressUpdate) {
    progressUpdate = true;
    timer_progress_update = 0.0f;
    RefreshProgress();
  }
  const bool finishes = breaksDone >= breaksTotal;
  if (detonationOpen_) {
    detonationBreaks_ += value;
    if (!detonationPraised_ && PerfectLogic::IsPraise(detonationBreaks_, breaksTotal, finishes)) {
      detonationPraised_ = true;
      bigDetonation.Raise();
    }
  }
  if (finishes) LevelFinish();
}

void IngameLogic::BlastDone() {
  if (isFinished) return;
  const double now = Time::time();
  if (!detonationOpen_) {
    detonationOpen_ = true;
    detonationPraised_ = false;
    detonationBreaks_ = 0.0f;
  }
  lastBlast_ = now;
}

void IngameLogic::SetNoBobms() {
  isNoBombs = true;
  timer = 0.0f;
}

void IngameLogic::Update() {
  const float dt = Time::deltaTime();
  if (detonationOpen_ && Time::time() - lastBlast_ > kDetonationWindow) detonationOpen_ = false;
  if (isNoBombs && !isFinished) {
    timer += dt;
    if (timer > timer_end) LevelFinish();
  }
  if (progressUpdate) {
    timer_progress_update += dt;
    if (timer_progress_update > progress_update_delay) {
      progressUpdate = false;
      if (progressChanged) RefreshProgress();
    }
  }
}

void IngameLogic::RefreshProgress() {
  progressChanged = false;
  const float p = GetProgress();  // the bar before it moves: the label lags one refresh
  if (p > kProgressLabelMin) {
    std::snprintf(hud_.progressText.data(), hud_.progressText.size(), "%.1f%%", static_cast<double>(p));
  } else {
    hud_.progressText[0] = '\0';
  }
  SetBarValue(breaksDone);
}

float IngameLogic::GetProgress() const {
  if (hud_.sliderMax <= 0.0f) return 0.0f;
  // 100 means the target is reached: 100 x max / max rounds to 99.99999 for about one max in
  // seven, and a bar a hair short of its max may round up to 100; either would grade it wrongly.
  if (hud_.sliderValue >= hud_.sliderMax) return 100.0f;
  // Scaled before dividing: a bar at exactly 15 % then reads 15, not 15.0000009 (0.15 has no
  // exact float), so the label's threshold holds where the player sees it.
  return std::clamp(100.0f * hud_.sliderValue / hud_.sliderMax, 0.0f, kBelowFull);
}

void IngameLogic::LevelFinish() {
  if (isFinished) return;
  isFinished = true;
  RefreshProgress();
  int country = -1, level = -1;
  if (const GameData* state = GameData::data) {
    country = state->cur_country;
    const int slot =
        country >= 0 && country < GameData::maxCountries ? state->cur_stack_id[static_cast<size_t>(country)] : -1;
    if (slot >= 0 && slot < GameData::kLevelSlots) level = state->cur_lvl_ids(country, slot);
  }
  const bool won = breaksDone >= breaksTotal;
  // The round is paid and saved by the listeners the moment it ends; the results only show it,
  // a little later on a win. The line below comes after them, so a run that printed it has kept
  // the round.
  roundFinished.Raise(GetProgress(), won);
  Log::Info("round finished: country %d level %d, progress %.1f%%, %s", country, level,
            static_cast<double>(GetProgress()), won ? "won" : "not won");
  if (won) {
    Invoke("LevelFinishGo", &IngameLogic::LevelFinishGo, kSuccessDelay);
  } else if (PerfectLogic::IsNearMiss(GetProgress(), won)) {
    // A little short: the results wait a moment, so the remark on it is seen.
    Invoke("LevelFinishGo", &IngameLogic::LevelFinishGo, kNearMissDelay);
  } else {
    LevelFinishGo();
  }
}

void IngameLogic::LevelFinishGo() {
  RefreshProgress();
  resultsDue.Raise();
}

void IngameLogic::SelectBombID(int id) {
  const BombInfo* s = StackAt(id);
  AudioManager* audio = AudioManager::Instance;
  const int placed = BombManager::Instance != nullptr ? BombManager::Instance->BombPlacedCount() : 0;
  // A stack that does not exist cannot act either: refused like an empty one.
  if (s == nullptr || (s->bombCount < 1 && (s->bombType != BombType::gen || placed <= 0))) {
    if (audio != nullptr) audio->PlayInterface(kRefusalSound);
    return;
  }
  if (audio != nullptr) audio->PlayInterface(kSelectSound);
  int& current = CurrentStack();
  const int previous = current;
  current = id;
  stackSelected.Raise(s->bombType);
  UpdateBombs(previous);
  UpdateBombs(id);
}

void IngameLogic::UpdateBombs(int id) {
  const BombInfo* s = StackAt(id);
  if (s == nullptr || id >= kStackWidgets) return;  // no stack or no widget for it
  const BombManager& bombs = *BombManager::Instance;
  const bool canAct =
      s->bombCount > 0 || (s->bombType == BombType::gen && bombs.BombPlacedCount() > 0 && !bombs.IsExplosion());
  std::string_view trigger = kTriggerOff;
  if (canAct) trigger = id == CurrentStack() ? kTriggerSelected : kTriggerOn;
  FireStackTrigger(id, trigger);
  StackWidget& widget = hud_.stacks[static_cast<size_t>(id)];
  std::snprintf(widget.count.data(), widget.count.size(), "%d", s->bombCount);
}

void IngameLogic::ShowIngameHUD() {
  UIManager::ShowUI(UIManager::id::IngameHUD, false);
  UIManager::ShowUI(UIManager::id::IngamePerfect, false);
}

void IngameLogic::SetBarValue(float value) {
  // A slider keeps its value inside its range.
  hud_.sliderValue = std::clamp(value, 0.0f, std::max(hud_.sliderMax, 0.0f));
}

void IngameLogic::SetBarMax(float max) {
  hud_.sliderMax = max;
  hud_.sliderValue = std::clamp(hud_.sliderValue, 0.0f, std::max(max, 0.0f));
}

void IngameLogic::FireStackTrigger(int id, std::string_view trigger) {
  hud_.stacks[static_cast<size_t>(id)].trigger = trigger;
}

}  // namespace td
