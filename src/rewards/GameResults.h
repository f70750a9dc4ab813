// GameResults: the results screen after every level. It grades the round by its progress,
// adjusts the difficulty, pays the round's coins, gems and stars and the bonus for bombs left
// over, marks a won level done and asks for the slot's next level id, then leads through the
// reward chests that are due, the loading screen and back to the main menu. Everything on the
// screen is timed: the bar fills, then the result, the coins, the gems and the bomb bonus
// appear in turn with counting numbers, and only then does the continue button act.
#pragma once

#include <array>
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

namespace td {

class ActionRegistry;
class Animator;
class Button;
class Label;
class Slider;
class UIImage;

class GameResults : public Component {
 public:
  /// The live results screen of the game scene, or nullptr. Main thread only.
  static GameResults* Instance;

  enum class Grade { won, almost, failed };

  static constexpr int kPanels = 5;  ///< progress, result, coins, gems, bombs left
  static constexpr float kWinProgress = 100.0f;
  static constexpr float kAlmostProgress = 85.0f;
  static constexpr int kMaxDifficulty = 9;
  static constexpr int kDailyTasksFull = 3;
  static constexpr int kDifficultyLoss = 3;
  static constexpr int kResultTerms = 8;  ///< "res_done0" .. "res_done7"
  static constexpr float kProgressLabelMin = 15.0f;
  static constexpr float kProgressRate = 5.0f;     ///< the bar's smoothing rate, per second
  static constexpr float kProgressArrive = 0.1f;   ///< percent from the target that counts as there
  static constexpr float kOpenDelay = 0.1f;        ///< seconds from opening to the bar
  static constexpr float kCoinsDelay = 0.25f;      ///< result -> coins
  static constexpr float kGemsDelay = 0.3f;        ///< coins counted -> gems
  static constexpr float kCountFirstTick = 0.25f;  ///< a count-up's first tick
  static constexpr float kCountTick = 0.05f;       ///< then every
  static constexpr float kBombsFirstTick = 0.5f;   ///< the bomb countdown's first tick
  static constexpr float kBombsTick = 0.05f;       ///< then every
  static constexpr float kBombsHideDelay = 0.5f;   ///< countdown done -> ready
  static constexpr float kMenuDelay = 1.0f;        ///< loading screen -> menu
  /// Seconds the loading screen waits for a level id that never comes before the menu is
  /// entered without it (level loading gives up after its attempt limit without calling back).
  static constexpr float kNewLevelIdTimeout = 10.0f;
  static constexpr int kSelectSound = 3;

  /// The results and the reward chests that followed them are done: the menu is due.
  Event<> menuDue;
  /// The card's Replay button: the round's last seconds are to be shown again.
  Event<> replayDue;
  /// The card's Save clip button: the instant replay is to be written as a clip.
  Event<> clipDue;
  /// A tap while the instant replay plays: it is to end now.
  Event<> replaySkipped;

  /// Names of the buttons' actions in screen layouts, registered before the layouts load.
  static void RegisterActions(ActionRegistry& actions);

  /// Finds the screen's widgets when the scene has a UI.
  void Awake() override;
  void OnDestroy() override;
  /// The progress bar, while it moves; the play key continues once the card is ready.
  void Update() override;

  /// Grades the round that just ended and pays it: the level count, the difficulty, the daily
  /// task, the coins, gems and stars with the bonus for bombs left, a won level marked done and
  /// its slot's next id asked for. Called the moment the round ends, by the flow, which saves
  /// all of it at once, in one transaction, before the card shows any of it.
  void PayResults();
  /// The round was given up (the pause menu's Main menu): graded a failure at its progress,
  /// it counts as a level played and lowers the difficulty as a failure does, and pays
  /// nothing: no coins, gems or stars, and no bonus for the bombs left. The flow saves it.
  void PayAbandoned();
  /// Straight to the menu after a round given up, as the results' last step leads there: the
  /// loading screen, the bombs cleared, then menuDue.
  void LeaveForMenu();
  /// Opens the screen and shows the sequence of the round PayResults paid: the bar fills,
  /// then the grade, and the coins, gems and bomb bonus count up (only a show).
  void ShowResults();
  /// The continue button: only once the sequence is ready.
  void SkipOffer();
  /// Shows the next reward chest that is due, or leaves for the menu.
  void ResultRewards();
  /// The level id callback of a won level.
  void NewLvlIdReceived();

  /// The grade of progress P (percent).
  static Grade GradeFor(float p);
  /// The new difficulty after a round of GRADE at DIFFICULTY.
  static int DifficultyAfter(Grade grade, int difficulty);
  /// The round's coins for GRADE and BREAKSDONE, truncated toward zero.
  static int CoinsFor(Grade grade, float breaksDone);
  static int GemsFor(int coins);
  static int StarsFor(int coins);

  // What the flow did last, for the report and the tests.
  int showCount = 0;
  float lastProgress = 0.0f;  ///< percent, as graded
  Grade lastGrade = Grade::failed;
  int lastBombsLeft = 0;  ///< bombs left when the bonus started
  int lastCoinsPaid = 0;  ///< coins of the round, bomb bonus included
  int lastGemsPaid = 0;
  int lastStarsPaid = 0;

  // Sequence state, readable for the tests.
  bool isReadyToNext() const { return isReadyToNext_; }
  bool isLoadingLevel() const { return isLoadingLevel_; }
  bool waitForNewLvlID() const { return waitForNewLvlID_; }
  int shownCoins() const { return cur_coins; }
  int shownGems() const { return cur_gems; }
  float shownProgress() const { return progress_cur; }
  int bombsLeft() const { return bombsLeft_; }

  // Widgets (not owned; nullptr when the screen lacks them).
  std::array<Animator*, kPanels> anims{};
  Slider* slider_progress = nullptr;
  Label* text_progress = nullptr;
  Label* text_result = nullptr;
  Label* text_reward_coins = nullptr;
  Label* text_reward_gems = nullptr;
  Label* text_bombs_left = nullptr;
  Button* but_next = nullptr;
  Animator* anim_next = nullptr;
  Label* text_offer_skip = nullptr;
  Button* but_offer = nullptr;
  Animator* anim_offer = nullptr;
  Label* text_offer = nullptr;
  UIImage* img_reward_highlight = nullptr;

 private:
  void Bind();
  void NextLevel();
  void ShowAnimFinish();
  void ShowAnimResult();
  void ShowAnimCoins();
  void ShowAnimGems();
  void ShowBombsReward();
  void DeductBombsLeftGo();
  void HideBombsLeft();
  void ShowAnimOfferSkip();
  void AddCoins(int count, bool sound);
  void AddGems(int count);
  void AddCoinsTick();
  void AddGemsTick();
  void AdsInterstitialCallback();
  void LoadMenu();
  void NewLvlIdTimeout();
  /// The outcome sounds of lastGrade; a miss says its voice only when VOICE.
  void PlayOutcome(bool voice);
  void PlayWhoosh();
  void SetCoinsLabel();
  void SetGemsLabel();
  void SetBombsLabel();
  void SetProgressView();

  float p_ = 0.0f;
  float progress_cur = 0.0f;
  float progress_tar = 0.0f;
  bool goProgress = false;
  int val_coins = 0, val_gems = 0;
  int cur_coins = 0, cur_gems = 0;
  int add_coins = 1, add_gems = 1;
  bool addCurrency = false;
  int bombsLeft_ = 0;
  std::string str_bombs_left;
  bool isReadyToNext_ = false;
  bool isRewardCountryShown = false;
  bool isRewardGiftShown = false;
  bool isRewardBonusShown = false;  ///< once per run of the program
  bool waitForNewLvlID_ = false;
  bool isLoadingLevel_ = false;
  std::string labelScratch_;
};

}  // namespace td
