#include "flow/RoundFlow.h"

#include "analytics/EconomyEvents.h"
#include "analytics/ServiceManager.h"
#include "control/CameraFollow.h"
#include "control/CameraManager.h"
#include "control/ControlManager.h"
#include "control/HandsLogic.h"
#include "core/GameData.h"
#include "core/StaticValues.h"
#include "levels/LevelManager.h"
#include "media/WeatherManager.h"
#include "platform/system/Assert.h"
#include "rewards/GameResults.h"
#include "round/IngameLogic.h"
#include "round/LevelInfo.h"
#include "round/PerfectLogic.h"
#include "round/bombs/BombManager.h"
#include "screens/RewardAnimationHUD.h"
#include "screens/UIManager.h"
#include "ui/HelpLogic.h"
#include "ui/MainMenu.h"

namespace td {
namespace {

constexpr int kRoundInputMode = 0;
constexpr float kRoundOffsetSpeed = 2.0f;  ///< the camera's pull to the round view
constexpr float kLookOffsetSpeed = 1.0f;   ///< and to the look view once the bombs are used up
constexpr int kBlastShake = 0;             ///< the camera's shake sources: a bomb's blast
constexpr int kCollapseShake = 2;          ///< and a detonation that brings much of it down

// The parts of the scene a flow step moves. Scenes built for one subsystem (tests, check
// scenes) leave some out; a step then does what it can.
HandsLogic* Hands() { return HandsLogic::Instance; }
CameraManager* CameraRig() { return CameraManager::Instance; }
ControlManager* Input() { return ControlManager::Instance; }

}  // namespace

void RoundFlow::Awake() {
  Instance = this;
  Connect();
}

void RoundFlow::Start() { Connect(); }

void RoundFlow::OnDestroy() {
  Disconnect();
  if (Instance == this) Instance = nullptr;
}

void RoundFlow::Connect() {
  if (round_ == nullptr && IngameLogic::Instance != nullptr) {
    round_ = IngameLogic::Instance;
    round_->roundBegan.Connect<&RoundFlow::OnRoundBegan>(this);
    round_->stackSelected.Connect<&RoundFlow::OnStackSelected>(this);
    round_->roundWentLive.Connect<&RoundFlow::OnRoundWentLive>(this);
    round_->roundFinished.Connect<&RoundFlow::OnRoundFinished>(this);
    round_->resultsDue.Connect<&RoundFlow::OnResultsDue>(this);
    round_->bigDetonation.Connect<&RoundFlow::OnBigDetonation>(this);
    round_->roundAbandoned.Connect<&RoundFlow::OnRoundAbandoned>(this);
  }
  if (bombs_ == nullptr && BombManager::Instance != nullptr) {
    bombs_ = BombManager::Instance;
    bombs_->bombThrown.Connect<&RoundFlow::OnBombThrown>(this);
    bombs_->detonatorDue.Connect<&RoundFlow::OnDetonatorDue>(this);
    bombs_->detonationStarted.Connect<&RoundFlow::OnDetonationStarted>(this);
    bombs_->bombBlasted.Connect<&RoundFlow::OnBombBlasted>(this);
    bombs_->bombsUsedUp.Connect<&RoundFlow::OnBombsUsedUp>(this);
  }
  if (levels_ == nullptr && LevelManager::Instance != nullptr) {
    levels_ = LevelManager::Instance;
    levels_->levelStackShown.Connect<&RoundFlow::OnLevelStackShown>(this);
  }
  if (results_ == nullptr && GameResults::Instance != nullptr) {
    results_ = GameResults::Instance;
    results_->menuDue.Connect<&RoundFlow::OnMenuDue>(this);
  }
  if (controls_ == nullptr && ControlManager::Instance != nullptr) {
    controls_ = ControlManager::Instance;
    controls_->bombTapped.Connect<&RoundFlow::OnBombTapped>(this);
  }
}

void RoundFlow::Disconnect() {
  // A manager that went first took its events with it.
  if (round_ != nullptr && IngameLogic::Instance == round_) {
    round_->roundBegan.Disconnect(this);
    round_->stackSelected.Disconnect(this);
    round_->roundWentLive.Disconnect(this);
    round_->roundFinished.Disconnect(this);
    round_->resultsDue.Disconnect(this);
    round_->bigDetonation.Disconnect(this);
    round_->roundAbandoned.Disconnect(this);
  }
  if (bombs_ != nullptr && BombManager::Instance == bombs_) {
    bombs_->bombThrown.Disconnect(this);
    bombs_->detonatorDue.Disconnect(this);
    bombs_->detonationStarted.Disconnect(this);
    bombs_->bombBlasted.Disconnect(this);
    bombs_->bombsUsedUp.Disconnect(this);
  }
  if (levels_ != nullptr && LevelManager::Instance == levels_) levels_->levelStackShown.Disconnect(this);
  if (results_ != nullptr && GameResults::Instance == results_) results_->menuDue.Disconnect(this);
  if (controls_ != nullptr && ControlManager::Instance == controls_) controls_->bombTapped.Disconnect(this);
  controls_ = nullptr;
  round_ = nullptr;
  bombs_ = nullptr;
  levels_ = nullptr;
  results_ = nullptr;
}

// ---- The round --------------------------------------------------------------------------

void RoundFlow::OnRoundBegan(LevelInfo&) {
  if (ControlManager* input = Input()) {
    input->SetInputID(kRoundInputMode);
    input->PauseInput(IngameLogic::kStartInputPause);
  }
  if (HandsLogic* hands = Hands()) hands->PrepareHands();
  if (ServiceManager::Instance != nullptr) ServiceManager::Instance->GameStart();
  if (CameraManager* camera = CameraRig()) {
    camera->GameSceneSmooth(0.0f);
    camera->RestoreGameSceneSmooth();
  }
  CameraFollow::BeginCamera();
  if (CameraManager* camera = CameraRig()) {
    camera->SetFollowOffset(StaticValues::CameraIngameOffset, true, kRoundOffsetSpeed);
  }
  // The round is played in the country's own light and fog (the menu shows its own).
  if (LevelManager::Instance != nullptr) LevelManager::Instance->ApplyCountryLook();
  if (WeatherManager::Instance != nullptr) WeatherManager::Instance->ShowOverCountry();
  if (HelpLogic::Instance != nullptr) HelpLogic::Instance->Show();
}

void RoundFlow::OnStackSelected(BombType type) {
  if (HandsLogic* hands = Hands()) hands->SetHandsType(type);
}

void RoundFlow::OnRoundWentLive(float levelHeight) { CameraFollow::SetHeight(levelHeight); }

void RoundFlow::OnRoundFinished(float progress, bool won) {
  if (HelpLogic::Instance != nullptr) HelpLogic::Instance->RoundEnded();
  // The save point of a round: paid and on disk before anything shows it.
  if (GameResults::Instance != nullptr) {
    // The level played, before a win moves its slot on.
    int country = -1, level = -1;
    PlayedLevel(country, level);
    GameResults::Instance->PayResults();
    if (GameData::data != nullptr) {
      GameData::data->Save(false);
      ++roundSaves;
    }
    RecordPayment(country, level);
  }
  // The feedback screen is there only with the screens.
  if (PerfectLogic::Instance != nullptr && PerfectLogic::IsNearMiss(progress, won)) {
    PerfectLogic::Instance->ShowNearMiss();
  }
  if (!won) {
    // The round is over: nothing of the hands, the detonator least of all, stays over the results.
    if (HandsLogic* hands = Hands()) hands->HideHands(false);
    return;
  }
  if (ControlManager* input = Input()) input->PauseInput(IngameLogic::kSuccessInputPause);
  if (HandsLogic* hands = Hands()) hands->FinishSuccess();
}

void RoundFlow::PlayedLevel(int& country, int& level) {
  country = level = -1;
  if (const GameData* state = GameData::data) {
    country = state->cur_country;
    const int slot =
        country >= 0 && country < GameData::maxCountries ? state->cur_stack_id[static_cast<size_t>(country)] : -1;
    if (slot >= 0 && slot < GameData::kLevelSlots) level = state->cur_lvl_ids(country, slot);
  }
}

void RoundFlow::OnRoundAbandoned(float) {
  TD_ASSERT(GameResults::Instance != nullptr);
  int country = -1, level = -1;
  PlayedLevel(country, level);
  // The same save point as a finished round's: counted and on disk before the menu comes.
  GameResults::Instance->PayAbandoned();
  if (GameData::data != nullptr) {
    GameData::data->Save(false);
    ++roundSaves;
  }
  RecordPayment(country, level);
  if (HandsLogic* hands = Hands()) hands->HideHands(false);
  if (ControlManager* input = Input()) input->SetInputID(MainMenu::kMenuInputMode);
  if (UIManager::Instance != nullptr) {
    UIManager::HideUI(UIManager::id::IngamePerfect, false);
    UIManager::HideUI(UIManager::id::IngameHUD, false);
  }
  if (HelpLogic::Instance != nullptr) HelpLogic::Instance->Hide();
  GameResults::Instance->LeaveForMenu();
}

void RoundFlow::RecordPayment(int country, int level) {
  const GameResults& results = *GameResults::Instance;
  EconomyEvents::RoundPayment payment;
  switch (results.lastGrade) {
    case GameResults::Grade::won: payment.grade = "won"; break;
    case GameResults::Grade::almost: payment.grade = "almost"; break;
    case GameResults::Grade::failed: payment.grade = "failed"; break;
  }
  payment.progress = results.lastProgress;
  payment.country = country;
  payment.level = level;
  payment.coins = results.lastCoinsPaid;
  payment.gems = results.lastGemsPaid;
  payment.stars = results.lastStarsPaid;
  payment.bombBonus = results.lastCoinsPaid - (GameData::data != nullptr ? GameData::data->GameCoins.Get() : 0);
  EconomyEvents::RoundPaid(payment);
}

void RoundFlow::OnBigDetonation() {
  if (PerfectLogic::Instance != nullptr) PerfectLogic::Instance->ShowPerfect();
  if (CameraManager* camera = CameraRig()) camera->Impulse(kCollapseShake);
}

void RoundFlow::OnResultsDue() {
  // The win's thumbs-up has been seen; the card comes up over a view without hands.
  if (HandsLogic* hands = Hands()) hands->HideHands(false);
  if (GameResults::Instance != nullptr) GameResults::Instance->ShowResults();
}

// ---- The bombs --------------------------------------------------------------------------

void RoundFlow::OnBombThrown(BombType) {
  if (HandsLogic* hands = Hands()) hands->HandsThrow();
}

void RoundFlow::OnDetonatorDue() {
  if (HandsLogic* hands = Hands()) hands->ShowDetonator();
}

void RoundFlow::OnDetonationStarted() {
  if (HandsLogic* hands = Hands()) hands->SetDetonator();
}

void RoundFlow::OnBombBlasted() {
  // The blast's jolt (the manager leaves it out when the player has switched shakes off).
  if (CameraManager* camera = CameraRig()) camera->Impulse(kBlastShake);
}

void RoundFlow::OnBombsUsedUp() {
  if (HandsLogic* hands = Hands()) hands->SetNoBombs();
  if (CameraManager* camera = CameraRig()) {
    camera->SetFollowOffset(StaticValues::CameraIngameLookOffset, true, kLookOffsetSpeed);
  }
}

void RoundFlow::OnBombTapped() {
  // The first-level help goes once the player has thrown.
  if (HelpLogic::Instance != nullptr) HelpLogic::Instance->TrackTap();
}

// ---- Level loading and the results ---------------------------------------------------------

void RoundFlow::OnLevelStackShown(bool changedSlot) {
  if (!changedSlot && MainMenu::Instance != nullptr) MainMenu::Instance->ShowDone();
  // The save point the menu asked for with its load (PrepareGame).
  if (levels_ != nullptr && levels_->saveOnceLoaded && GameData::data != nullptr) GameData::data->Save(false);
}

void RoundFlow::OnMenuDue() {
  // The results' reward icons are theirs: none flies on over the loading screen or the menu.
  if (RewardAnimationHUD::Instance != nullptr) RewardAnimationHUD::Instance->HideRewards();
  if (MainMenu::Instance != nullptr) MainMenu::Instance->ShowMenu();
  if (ServiceManager::Instance != nullptr) ServiceManager::Instance->GameFinish();
}

}  // namespace td
