/*
 * Grades a finished round, pays for it, and then plays the results card that shows what was paid.
 * PayResults settles the game state and the currencies. ShowResults displays them in steps that
 * start one another: progress bar, grade, coins, gems, bombs left, Continue button. SkipOffer
 * leaves the card for ResultRewards, which hands over to a chest or goes on to the loading step
 * that ends in menuDue. The grade, the progress and the state's round amounts carry the result
 * across, so paying must come before showing. A request for a new level id runs alongside and can
 * hold the menu back until it is answered or times out.
 */
#include "rewards/GameResults.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "control/CameraManager.h"
#include "control/ControlManager.h"
#include "control/HandsLogic.h"
#include "control/KeyBindings.h"
#include "core/CurrencyManager.h"
#include "core/GameData.h"
#include "core/StaticValues.h"
#include "levels/LevelManager.h"
#include "media/AudioManager.h"
#include "media/HapticsManager.h"
#include "media/MusicManager.h"
#include "platform/anim/Animator.h"
#include "platform/input/KeyInput.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/system/Localization.h"
#include "platform/system/Log.h"
#include "platform/ui/ActionRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UIImage.h"
#include "rewards/RewardManager.h"
#include "round/IngameLogic.h"
#include "round/bombs/BombManager.h"
#include "screens/GameHUD.h"
#include "screens/RewardAnimationHUD.h"
#include "screens/UIAnimation.h"
#include "screens/UIManager.h"

namespace td {
namespace {

constexpr int kMenuInputMode = 3;
constexpr int kResultShake = 1;  // camera shake number 1
constexpr int kSlots = GameData::kLevelSlots;
constexpr int kCountUpSteps = 10;  // a count-up of 10 or more climbs in tenths

std::string Term(std::string_view term) {
  Localization* table = Localization::Current();
  return table != nullptr ? table->Get(term) : std::string(term);
}

template <class T>
T* Widget(Node* screen, const char* path) {
  if (screen == nullptr) return nullptr;
  Node* node = screen->Find(path);
  return node != nullptr ? node->GetComponent<T>() : nullptr;
}

void PlayPanel(Animator* anim, const char* state) {
  if (anim != nullptr) anim->Play(state, 0, 0.0f);
}

// Division truncates: 57 gives steps of 5, -30 gives -3. Anything from -9 to 9 gives 1, so a count
// of 0 also has a step and finishes on its first tick.
int CountStep(int count) { return (count <= -kCountUpSteps || count >= kCountUpSteps) ? count / kCountUpSteps : 1; }

}  // namespace

GameResults* GameResults::Instance = nullptr;

void GameResults::RegisterActions(ActionRegistry& actions) {
  // The actions look up Instance when they fire, so they can stay registered while no GameResults
  // exists.
  actions.Register("GameResults.SkipOffer", [] {
    if (Instance != nullptr) Instance->SkipOffer();
  });
  // The instant replay's buttons only report: the flow plays the replay and makes the clip.
  actions.Register("GameResults.Replay", [] {
    if (Instance != nullptr) Instance->replayDue.Raise();
  });
  actions.Register("GameResults.SaveClip", [] {
    if (Instance != nullptr) Instance->clipDue.Raise();
  });
  actions.Register("GameResults.SkipReplay", [] {
    if (Instance != nullptr) Instance->replaySkipped.Raise();
  });
}

void GameResults::Awake() {
  Instance = this;
  // The bombs-left label's words and the labels' scratch are made here: the results frames
  // are round frames too, and allocate nothing.
  str_bombs_left = Term("res_bombs_left") + " <color=green>";
  labelScratch_.reserve(128);
  Bind();
}

void GameResults::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void GameResults::Bind() {
  // Without screens the widget pointers stay null, and the steps below skip whatever they cannot
  // find.
  if (UIManager::Instance == nullptr) return;
  UIAnimation* screen = UIManager::Screen(UIManager::id::GameResults);
  Node* card = screen != nullptr ? screen->node().Find("Panel/Card") : nullptr;
  if (card == nullptr) return;
  // The order fixes the indices in anims: the steps play 0 for the progress, 1 for the result, 2
  // for coins, 3 for gems and 4 for the bombs left.
  const char* panels[kPanels] = {"Progress", "Result", "Coins", "Gems", "BombsLeft"};
  for (int i = 0; i < kPanels; ++i) anims[static_cast<size_t>(i)] = Widget<Animator>(card, panels[i]);
  slider_progress = Widget<Slider>(card, "Progress/Bar");
  text_progress = Widget<Label>(card, "Progress/Bar/Text");
  text_result = Widget<Label>(card, "Result/Text");
  text_reward_coins = Widget<Label>(card, "Coins/Text");
  text_reward_gems = Widget<Label>(card, "Gems/Text");
  text_bombs_left = Widget<Label>(card, "BombsLeft/Text");
  but_next = Widget<Button>(card, "Next");
  anim_next = Widget<Animator>(card, "Next");
  text_offer_skip = Widget<Label>(card, "Next/Text");
  but_offer = Widget<Button>(card, "Offer");
  anim_offer = Widget<Animator>(card, "Offer");
  text_offer = Widget<Label>(card, "Offer/Text");
  img_reward_highlight = Widget<UIImage>(card, "Offer/Highlight");
}

// Tested from the top with inclusive limits, so a progress of exactly kWinProgress is already a
// win.
GameResults::Grade GameResults::GradeFor(float p) {
  if (p >= kWinProgress) return Grade::won;
  if (p >= kAlmostProgress) return Grade::almost;
  return Grade::failed;
}

// A win adds one step up to kMaxDifficulty, a near miss changes nothing, and a failure takes
// kDifficultyLoss off without going below 0.
int GameResults::DifficultyAfter(Grade grade, int difficulty) {
  switch (grade) {
    case Grade::won: return difficulty <= kMaxDifficulty - 1 ? difficulty + 1 : difficulty;
    case Grade::almost: return difficulty;
    case Grade::failed: return std::max(difficulty - kDifficultyLoss, 0);
  }
  return difficulty;
}

// The grade is the index into WinReward, so the enum's order and the table must agree. Fractions
// are dropped: 41 breaks at a factor of 0.5 pay 20 coins.
int GameResults::CoinsFor(Grade grade, float breaksDone) {
  const float factor = StaticValues::WinReward[static_cast<size_t>(grade)];
  return static_cast<int>(std::trunc(breaksDone * factor));
}

// Works from coins that are already truncated, which loses fractions twice: at a rate of 0.1, 57
// coins give 5 gems.
int GameResults::GemsFor(int coins) {
  return static_cast<int>(std::trunc(static_cast<float>(StaticValues::WinRewardGems) * static_cast<float>(coins)));
}

int GameResults::StarsFor(int coins) {
  return static_cast<int>(std::trunc(static_cast<float>(StaticValues::WinRewardStars) * static_cast<float>(coins)));
}

void GameResults::PayResults() {
  GameData* state = GameData::data;
  // Nothing has been touched yet at this point, so the last results keep their earlier values.
  if (state == nullptr) {
    Log::Warning("GameResults: no game state; the round is not paid");
    return;
  }
  IngameLogic* round = IngameLogic::Instance;
  // Without a round the progress and the breaks count as 0, and the grading goes on from there.
  p_ = round != nullptr ? round->GetProgress() : 0.0f;
  const float breaksDone = round != nullptr ? round->GetBreaksDone() : 0.0f;
  const Grade grade = GradeFor(p_);
  lastProgress = p_;
  lastGrade = grade;
  // Reset before NextLevel at the end may set it again for a won round.
  waitForNewLvlID_ = false;

  // Counts rounds won and lost alike. The level slot moves separately, in NextLevel.
  state->cur_lvl_number += 1;
  state->difficulty = DifficultyAfter(grade, state->difficulty);
  if (grade == Grade::won) {
    const int country = state->cur_country;
    if (country >= 0 && country < static_cast<int>(state->daily_tasks.size())) {
      int& tasks = state->daily_tasks[static_cast<size_t>(country)];
      // The count stops at kDailyTasksFull, the exact value ResultRewards compares with to offer
      // the country chest.
      if (tasks <= kDailyTasksFull - 1) {
        tasks += 1;
        state->daily_tasksChanged = true;
      }
    }
  }
  // Coins come first, since gems and stars are worked out from them.
  state->GameCoins = CoinsFor(grade, breaksDone);
  state->GameGems = GemsFor(state->GameCoins);
  state->GameStars = StarsFor(state->GameCoins);
  lastCoinsPaid = state->GameCoins;
  lastGemsPaid = state->GameGems;
  lastStarsPaid = state->GameStars;

  // The bonus for bombs left: counted up on the card as a lump sum and once more bomb by bomb.
  bombsLeft_ = 0;
  if (BombManager* bombs = BombManager::Instance) {
    for (const BombManager::BombInfo& stack : bombs->currentBombs) bombsLeft_ += stack.bombCount;
  }
  bombsLeft_ = std::max(bombsLeft_, 0);
  lastBombsLeft = bombsLeft_;
  // Twice the reward per bomb, to match the two counts on the card: 3 bombs at 10 pay 60. The
  // bonus goes into lastCoinsPaid but not into GameCoins, because the coin panel first counts up
  // the round's own coins.
  const int bombBonus = 2 * bombsLeft_ * StaticValues::RewardBombsLeft;
  lastCoinsPaid += bombBonus;

  if (CurrencyManager* currency = CurrencyManager::Instance) {
    // Added without showing. The card's steps count the same amounts onto the display later, so
    // the two sides must stay equal.
    currency->AddCoinsUnshown(state->GameCoins + bombBonus);
    currency->AddGemsUnshown(state->GameGems);
    currency->AddStarsUnshown(state->GameStars);
  }
  // Only a win uses up the level; after any other grade the country's slot stays where it is.
  if (grade == Grade::won) NextLevel();
}

void GameResults::PayAbandoned() {
  GameData* state = GameData::data;
  if (state == nullptr) {
    Log::Warning("GameResults: no game state; the round given up is not counted");
    return;
  }
  const IngameLogic* round = IngameLogic::Instance;
  p_ = round != nullptr ? round->GetProgress() : 0.0f;
  lastProgress = p_;
  // Giving up counts as failed whatever the progress was, although the real progress is still
  // recorded.
  lastGrade = Grade::failed;
  // NextLevel is not called on this path, so the menu has no level id to wait for.
  waitForNewLvlID_ = false;
  state->cur_lvl_number += 1;
  state->difficulty = DifficultyAfter(Grade::failed, state->difficulty);
  // Leaving pays nothing: else a pause would cash in a round's breaks and bombs without playing it out.
  state->GameCoins = 0;
  state->GameGems = 0;
  state->GameStars = 0;
  lastCoinsPaid = lastGemsPaid = lastStarsPaid = 0;
  bombsLeft_ = lastBombsLeft = 0;
}

void GameResults::LeaveForMenu() {
  // Drops the pending steps of the card. It has to come before the loading step, which schedules
  // calls of its own.
  CancelInvoke();
  isReadyToNext_ = false;
  AdsInterstitialCallback();
}

void GameResults::ShowResults() {
  GameData* state = GameData::data;
  if (state == nullptr) {
    Log::Warning("GameResults: no game state; the results are not shown");
    return;
  }
  ++showCount;
  // A. Opening. What the round earned was paid and saved when it ended (PayResults).
  if (MusicManager::Instance != nullptr) MusicManager::Instance->LowPassMusic(true);
  // The counters start at zero, so the card counts up from nothing even though the money is
  // already paid.
  cur_coins = cur_gems = 0;
  isRewardCountryShown = isReadyToNext_ = isRewardGiftShown = addCurrency = false;
  if (img_reward_highlight != nullptr) img_reward_highlight->SetEnabled(false);
  isLoadingLevel_ = false;
  // Clears steps left over from an earlier card, before this one schedules its first at the end of
  // the method.
  CancelInvoke();

  if (HandsLogic::Instance != nullptr) HandsLogic::Instance->HideHands(false);
  if (ControlManager::Instance != nullptr) ControlManager::Instance->SetInputID(kMenuInputMode);

  // Panels and buttons all begin off, and the steps that follow switch on their own part.
  for (Animator* anim : anims) PlayPanel(anim, "off");
  PlayPanel(anim_offer, "Disabled");
  PlayPanel(anim_next, "Disabled");
  if (but_offer != nullptr) but_offer->SetInteractable(false);
  if (but_next != nullptr) but_next->SetInteractable(false);

  if (GameHUD* hud = GameHUD::Instance) {
    hud->ShowCurrency();
    hud->ShowStars(true);
  }
  // A scene without screens (a headless check of one round) grades and pays, and shows no card.
  if (UIManager::Instance != nullptr) {
    UIManager::ShowUI(UIManager::id::GameResults, false);
    UIManager::HideUI(UIManager::id::IngamePerfect, false);
    UIManager::HideUI(UIManager::id::IngameHUD, true);
  }

  std::string resultTerm;
  // Haptics are optional: a check scene without media pays and shows without them.
  HapticsManager* haptics = HapticsManager::Instance;
  // Uses the grade stored when the round was paid. Grading afresh here could disagree with the
  // amounts already given out.
  switch (lastGrade) {
    case Grade::won:
      PlayOutcome(true);
      if (haptics != nullptr) haptics->Success();
      // Picks one of the terms res_done0 up to res_done with kResultTerms - 1, so the table needs
      // them all.
      resultTerm = "res_done" + std::to_string(scene().random().Range(0, kResultTerms));
      break;
    case Grade::almost:
      PlayOutcome(false);                          // the failed sound without the voice
      if (haptics != nullptr) haptics->Success();  // nearly there still feels like a success
      resultTerm = "res_almost";
      break;
    case Grade::failed:
      PlayOutcome(true);
      if (haptics != nullptr) haptics->Failure();
      resultTerm = "res_fail";
      break;
  }

  if (text_result != nullptr) text_result->SetText(Term(resultTerm));
  if (text_reward_coins != nullptr) text_reward_coins->SetText("0<sprite=0>");
  if (text_reward_gems != nullptr) text_reward_gems->SetText("0<sprite=1>");
  if (text_offer_skip != nullptr) text_offer_skip->SetText("");  // the button's word comes when it acts
  if (CameraManager::Instance != nullptr) CameraManager::Instance->Impulse(kResultShake);
  // Starts the chain of timed steps. If it is cancelled, the Continue button is never enabled.
  Invoke("ShowAnimFinish", &GameResults::ShowAnimFinish, kOpenDelay);
}

// VOICE matters for a round that was not won; a win plays its voice either way.
void GameResults::PlayOutcome(bool voice) {
  AudioManager* audio = AudioManager::Instance;
  if (audio == nullptr) return;
  if (lastGrade == Grade::won) {
    audio->PlaySuccess();
    audio->PlaySuccessVoice();
    return;
  }
  audio->PlayFailed();
  if (voice) audio->PlayFailedVoice();
}

void GameResults::PlayWhoosh() {
  if (AudioManager::Instance != nullptr) AudioManager::Instance->PlayWhoosh();
}

void GameResults::NextLevel() {
  // Expects a game state: PayResults has checked for one before it calls.
  GameData& state = *GameData::data;
  const int c = state.cur_country;
  if (c < 0 || c >= GameData::maxCountries) return;
  // The slot is read before it advances, because the level in it is marked done and the same slot
  // is then passed on for a new id.
  const int s = state.cur_stack_id[static_cast<size_t>(c)];
  const int id = s >= 0 && s < kSlots ? state.cur_lvl_ids(c, s) : -1;
  if (id >= 0 && id < GameData::levelCountPerCountry) {
    state.lvls_done(c, id) = 1;
    state.lvls_doneChanged = true;
  }
  // Wins count this down, and ResultRewards offers the gift chest once it is at 0 or below.
  state.reward_gift_show -= 1;
  // Set before the request below, since an answer that came during the call would otherwise be
  // overwritten and the menu held back until the timeout.
  waitForNewLvlID_ = true;
  // Goes round the slots: after kSlots - 1 comes 0.
  state.cur_stack_id[static_cast<size_t>(c)] = s + 1 > kSlots - 1 ? 0 : s + 1;
  state.cur_stack_idChanged = true;
  // Without a level manager nobody answers, and NewLvlIdTimeout is what releases the menu.
  if (LevelManager* levels = LevelManager::Instance) {
    levels->CalculateNewLevelID(c, s, [this] { NewLvlIdReceived(); });
  }
}

void GameResults::ShowAnimFinish() {
  PlayWhoosh();
  PlayPanel(anims[0], "show");
  progress_cur = 0.0f;
  progress_tar = p_;
  if (text_progress != nullptr) text_progress->SetText("");
  // Hands over to Update, which moves the bar each frame and starts the next step when it arrives.
  goProgress = true;
}

void GameResults::Update() {
  // The play key (Enter, Space, a controller's A) is the continue button once it acts.
  if (isReadyToNext_) {
    if (const KeyInput* keys = scene().GetSystem<KeyInput>();
        keys != nullptr && ActionPressed(*keys, KeyAction::play)) {
      SkipOffer();
    }
  }
  if (!goProgress) return;
  // A share of the remaining way is covered per frame, so the bar slows down towards the end: with
  // a target of 80 and a share of 0.1 it goes to 8, then 15.2. The clamp keeps a long frame from
  // overshooting.
  const float t = std::clamp(Time::deltaTime() * kProgressRate, 0.0f, 1.0f);
  progress_cur += (progress_tar - progress_cur) * t;
  // The easing alone would creep on without arriving, so the last bit is snapped. A progress of 0
  // arrives in the first frame.
  if (progress_tar - progress_cur < kProgressArrive) {
    progress_cur = progress_tar;
    goProgress = false;
    ShowAnimResult();
  }
  // Runs after the snap, so the final frame shows the exact progress.
  SetProgressView();
}

void GameResults::SetProgressView() {
  if (slider_progress != nullptr) slider_progress->SetValueWithoutNotify(progress_cur);
  if (text_progress == nullptr) return;
  // Very small values leave the label blank.
  if (progress_cur > kProgressLabelMin) {
    char text[16];
    std::snprintf(text, sizeof(text), "%.1f%%", static_cast<double>(progress_cur));
    text_progress->SetText(text);
  } else {
    text_progress->SetText("");
  }
}

void GameResults::ShowAnimResult() {
  PlayWhoosh();
  // The failed voice is for a real failure, so a near miss gets the sound alone.
  PlayOutcome(p_ < kAlmostProgress);
  if (HapticsManager* haptics = HapticsManager::Instance) {
    if (lastGrade == Grade::won) {
      haptics->Success();
    } else {
      haptics->Failure();
    }
  }
  if (CurrencyManager::Instance != nullptr) CurrencyManager::Instance->ShowStarsAdded(GameData::data->GameStars);
  PlayPanel(anims[1], "show");
  Invoke("ShowAnimCoins", &GameResults::ShowAnimCoins, kCoinsDelay);
}

void GameResults::ShowAnimCoins() {
  PlayPanel(anims[2], "show");
  // The target must be set before AddCoins, which starts the ticks but leaves val_coins to its
  // caller.
  val_coins = GameData::data->GameCoins;
  AddCoins(GameData::data->GameCoins, true);
  if (RewardAnimationHUD* icons = RewardAnimationHUD::Instance; icons != nullptr && text_reward_coins != nullptr) {
    icons->ShowRewardCoins(GameData::data->GameCoins, icons->PositionOf(text_reward_coins->node()));
  }
}

void GameResults::ShowAnimGems() {
  PlayPanel(anims[3], "show");
  // As with the coins, the target comes before the count.
  val_gems = GameData::data->GameGems;
  AddGems(GameData::data->GameGems);
  if (RewardAnimationHUD* icons = RewardAnimationHUD::Instance; icons != nullptr && text_reward_gems != nullptr) {
    icons->ShowRewardGems(GameData::data->GameGems, icons->PositionOf(text_reward_gems->node()));
  }
}

void GameResults::AddCoins(int count, bool sound) {
  if (CurrencyManager::Instance != nullptr) CurrencyManager::Instance->ShowCoinsAdded(count, sound);
  // The step follows the amount being added and not the total, so the small reward of a single
  // bomb can climb in smaller steps than the lump sum.
  add_coins = CountStep(count);
  InvokeRepeating("AddCoinsTick", &GameResults::AddCoinsTick, kCountFirstTick, kCountTick);
}

void GameResults::AddGems(int count) {
  if (CurrencyManager::Instance != nullptr) CurrencyManager::Instance->ShowGemsAdded(count);
  add_gems = CountStep(count);
  InvokeRepeating("AddGemsTick", &GameResults::AddGemsTick, kCountFirstTick, kCountTick);
}

void GameResults::AddCoinsTick() {
  // With 57 coins the steps run 5, 10 and so on to 55; the twelfth would give 60 and is cut back
  // to 57.
  cur_coins += add_coins;
  // A negative total counts down to it; either way the total is where the count stops.
  const bool reached = add_coins >= 0 ? cur_coins >= val_coins : cur_coins <= val_coins;
  if (reached) {
    cur_coins = val_coins;
    CancelInvoke("AddCoinsTick");
    // The gems follow the round's own coins. While the bomb bonus is counted addCurrency is true,
    // so those counts do not start the gem step again.
    if (!addCurrency) Invoke("ShowAnimGems", &GameResults::ShowAnimGems, kGemsDelay);
  }
  SetCoinsLabel();
}

void GameResults::AddGemsTick() {
  cur_gems += add_gems;
  const bool reached = add_gems >= 0 ? cur_gems >= val_gems : cur_gems <= val_gems;
  if (reached) {
    cur_gems = val_gems;
    CancelInvoke("AddGemsTick");
    // The last count of the round's own rewards; the bomb bonus or the Continue button comes next.
    if (!addCurrency) ShowBombsReward();
  }
  SetGemsLabel();
}

void GameResults::SetCoinsLabel() {
  if (text_reward_coins == nullptr) return;
  labelScratch_ = std::to_string(cur_coins);
  labelScratch_ += "<sprite=0>";
  text_reward_coins->SetText(labelScratch_);
}

void GameResults::SetGemsLabel() {
  if (text_reward_gems == nullptr) return;
  labelScratch_ = std::to_string(cur_gems);
  labelScratch_ += "<sprite=1>";
  text_reward_gems->SetText(labelScratch_);
}

void GameResults::SetBombsLabel() {
  if (text_bombs_left == nullptr) return;
  labelScratch_ = str_bombs_left;
  labelScratch_ += std::to_string(bombsLeft_);
  text_bombs_left->SetText(labelScratch_);
}

void GameResults::ShowBombsReward() {
  // Restored from the value stored at payment, since the countdown uses bombsLeft_ up. With no
  // bombs left the card goes straight to Continue.
  bombsLeft_ = lastBombsLeft;
  if (bombsLeft_ <= 0) {
    ShowAnimOfferSkip();
    return;
  }
  PlayWhoosh();
  // Must be set before AddCoins, or the end of that count would show the gems once more.
  addCurrency = true;
  const int reward = StaticValues::RewardBombsLeft;
  // The bonus (paid with the round) shows as a lump sum here and once more, bomb by bomb, in
  // the countdown.
  val_coins += bombsLeft_ * reward;
  // With 50 coins and 3 bombs at 10, the target rises to 80 here and by 10 for each bomb to 110,
  // the total PayResults paid.
  AddCoins(bombsLeft_ * reward, true);
  SetBombsLabel();
  PlayPanel(anims[4], "show");
  InvokeRepeating("DeductBombsLeftGo", &GameResults::DeductBombsLeftGo, kBombsFirstTick, kBombsTick);
}

void GameResults::DeductBombsLeftGo() {
  bombsLeft_ -= 1;
  const int reward = StaticValues::RewardBombsLeft;
  val_coins += reward;
  // The sound plays at every third bomb: from 7 left it is heard at 6, 3 and 0, so the last bomb
  // has it too.
  AddCoins(reward, bombsLeft_ % 3 == 0);
  SetBombsLabel();
  if (bombsLeft_ <= 0) {
    // Stops at zero; a further tick would make the count negative and add coins that were not
    // paid.
    CancelInvoke("DeductBombsLeftGo");
    PlayPanel(anims[4], "hide");
    Invoke("HideBombsLeft", &GameResults::HideBombsLeft, kBombsHideDelay);
  }
}

void GameResults::HideBombsLeft() { ShowAnimOfferSkip(); }

void GameResults::ShowAnimOfferSkip() {
  PlayWhoosh();
  if (text_offer_skip != nullptr) text_offer_skip->SetText(Term("Continue"));
  if (but_next != nullptr) but_next->SetInteractable(true);
  PlayPanel(anim_next, "Normal");
  // Opens the way for both the button and the play key, which end in SkipOffer.
  isReadyToNext_ = true;
}

void GameResults::SkipOffer() {
  if (!isReadyToNext_) return;
  isReadyToNext_ = false;  // one press leaves the screen once
  if (AudioManager::Instance != nullptr) AudioManager::Instance->PlayInterface(kSelectSound);
  UIManager::HideUI(UIManager::id::GameResults, false);
  ResultRewards();
}

void GameResults::ResultRewards() {
  GameData* state = GameData::data;
  if (state == nullptr) return;
  RewardManager* rewards = RewardManager::Instance;
  // One call hands over to one chest at most and returns, and the flags let a later call move on
  // to the next reward. The country chest goes first, and once it was shown the gift is no longer
  // considered for this card.
  if (!isRewardCountryShown) {
    const int c = state->cur_country;
    // A country out of range counts as having no tasks done.
    const int tasks = c >= 0 && c < GameData::maxCountries ? state->daily_tasks[static_cast<size_t>(c)] : 0;
    if (tasks == kDailyTasksFull) {
      // Set before the manager is tested, so without a RewardManager the method goes on towards
      // the menu.
      isRewardCountryShown = true;
      if (rewards != nullptr) {
        rewards->ShowCountryChest();
        return;
      }
    } else if (!isRewardGiftShown && state->reward_gift_show <= 0) {
      isRewardGiftShown = true;
      if (rewards != nullptr) {
        rewards->ShowGiftChest();
        return;
      }
    }
  }
  if (!isRewardBonusShown && state->LevelType == GameData::LvlType::type_bonus) {
    isRewardBonusShown = true;
    if (rewards != nullptr) {
      rewards->ShowBonusChest();
      return;
    }
  }
  AdsInterstitialCallback();
}

// Starts the loading step, which both the end of the rewards and LeaveForMenu lead to.
void GameResults::AdsInterstitialCallback() {
  UIManager::ShowUI(UIManager::id::Loading, false);
  // LoadMenu does nothing unless this is set, so it comes before the call is scheduled.
  isLoadingLevel_ = true;
  if (BombManager::Instance != nullptr) BombManager::Instance->ResetBombs();
  Invoke("LoadMenu", &GameResults::LoadMenu, kMenuDelay);
  // The timeout is counted from the end of the menu delay, hence the sum, and is needed only while
  // an id is still awaited.
  if (waitForNewLvlID_) Invoke("NewLvlIdTimeout", &GameResults::NewLvlIdTimeout, kMenuDelay + kNewLevelIdTimeout);
}

void GameResults::LoadMenu() {
  // Entered once per flow: the level id callback and the loading pause both lead here.
  if (!isLoadingLevel_ || waitForNewLvlID_) return;
  CancelInvoke("NewLvlIdTimeout");
  // Cleared before the event, so a call from one of its listeners cannot raise it a second time.
  isLoadingLevel_ = false;
  menuDue.Raise();  // back to the menu, and the game's finish is reported
}

void GameResults::NewLvlIdReceived() {
  // An id that arrives while the card is still up just clears the flag, and the later loading step
  // then has nothing to wait for.
  waitForNewLvlID_ = false;
  // Only once the loading step has waited its second; earlier, that wait resumes by itself.
  if (isLoadingLevel_ && !IsInvoking("LoadMenu")) LoadMenu();
}

void GameResults::NewLvlIdTimeout() {
  if (!waitForNewLvlID_) return;
  Log::Warning("GameResults: no new level id after %.0f s; entering the menu without it",
               static_cast<double>(kNewLevelIdTimeout));
  // Must be cleared first, as LoadMenu would otherwise return at once and the loading screen would
  // stay.
  waitForNewLvlID_ = false;
  LoadMenu();
}

}  // namespace td
