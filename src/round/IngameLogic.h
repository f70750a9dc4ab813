// IngameLogic: runs one demolition round. It starts the round on the level shown, owns the
// progress count and the in-game screen's progress bar and bomb-stack widgets, and ends the
// round when the target is reached or, once the bombs are used up, nothing has moved for a while.
// It reports what happens through its events; the flow above moves the hands, the camera, input,
// the help, analytics and the results from them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/GameTypes.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

namespace td {

class LevelInfo;
class Sprite;

class IngameLogic : public Component {
 public:
  /// The live round controller of the game scene, or nullptr. Main thread only.
  static IngameLogic* Instance;

  static constexpr int kStackWidgets = 3;
  /// Seconds without a sign of activity, after the last bomb, that end the round.
  static constexpr float timer_end = 3.5f;
  /// Seconds a progress refresh window stays open; reports inside it are drawn together.
  static constexpr float progress_update_delay = 0.25f;
  /// Seconds between the winning report and the results.
  static constexpr float kSuccessDelay = 1.25f;
  /// Input is blocked this long when the round starts / is won.
  static constexpr float kStartInputPause = 0.75f;
  static constexpr float kSuccessInputPause = 1.0f;
  /// The progress label stays empty up to this percentage.
  static constexpr float kProgressLabelMin = 15.0f;
  /// Seconds after a blast during which the pieces that break count to its detonation; a blast
  /// inside the window (the detonator's sequence, a cluster, a barrel set off) joins it.
  static constexpr float kDetonationWindow = 2.0f;
  /// Seconds between a near miss's end and the results, for its remark to be seen.
  static constexpr float kNearMissDelay = 1.25f;

  // What the round reports (main thread; handlers run inside the operation that raises them).
  /// BeginIngame has prepared the bombs and the round's tallies, before the first stack is
  /// selected: input, the hands, the camera, analytics and the help start the round.
  Event<LevelInfo&> roundBegan;
  /// SelectBombID made a stack of this kind current: the hands take it.
  Event<BombType> stackSelected;
  /// BeginIngameGo: the level's objects went live; the camera frames this height.
  Event<float> roundWentLive;
  /// LevelFinish: the round ended with this progress (percent); won when the target was
  /// reached. The round is paid and saved from here, before anything else happens.
  Event<float, bool> roundFinished;
  /// LevelFinishGo: the results screen is due.
  Event<> resultsDue;
  /// One detonation broke a large share of the target or finished the round (the feedback
  /// message's praise rule, PerfectLogic::IsPraise); once a detonation, before roundFinished.
  Event<> bigDetonation;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  /// The level shown, which the next round is played on; handed in by level loading (nullptr:
  /// none). Not owned.
  void SetCurrentLevel(LevelInfo* level) { currentLevel_ = level; }
  LevelInfo* CurrentLevel() const { return currentLevel_; }

  /// Starts the round on the current level.
  void BeginIngame();
  /// Resets the round state and computes the target.
  void PrepareIngame();
  /// The level's objects went live: the camera frames the structure's height.
  void BeginIngameGo();
  /// A piece broke with break value VALUE; may end the round.
  void BreakDone(float value);
  /// A blast went off (before its damage): the breaks from now on count to its detonation.
  void BlastDone();
  /// A sign of activity: the end timer starts over.
  void ResetTimerEnd() { timer = 0.0f; }
  /// The bomb manager has nothing left to act: the end timer runs from now.
  void SetNoBobms();
  /// Makes stack ID current if it can act; refused with the refusal sound otherwise.
  void SelectBombID(int id);
  /// Redraws stack widget ID.
  void UpdateBombs(int id);
  /// Redraws the progress label and bar.
  void RefreshProgress();
  void LevelFinish();
  void LevelFinishGo();
  /// The bar's fill in percent, 0..100 (0 when the bar's maximum is 0).
  float GetProgress() const;
  float GetBreaksDone() const { return breaksDone; }
  void ShowIngameHUD();

  // Read by tests and the report.
  float BreaksTotal() const { return breaksTotal; }
  bool IsFinished() const { return isFinished; }
  bool IsNoBombs() const { return isNoBombs; }
  float EndTimer() const { return timer; }

  /// What the in-game screen's round widgets show. The screen's widgets are driven from it.
  struct StackWidget {
    bool active = false;
    int bombType = 0;              ///< the stack's kind
    std::shared_ptr<Sprite> icon;  ///< the kind's sprite in its worn skin (nullptr: none yet)
    std::string_view trigger;      ///< "selected", "on" or "off": the trigger set last
    std::array<char, 12> count{};  ///< bomb count in decimal
  };
  struct HudView {
    /// Counts the rounds begun: each new round sets the widgets' icons afresh, also when the
    /// level before had as many stacks.
    uint32_t round = 0;
    std::array<StackWidget, kStackWidgets> stacks;
    std::string_view stackLayout;         ///< "1", "2" or "3": the stack row's layout state
    std::array<char, 16> progressText{};  ///< the progress label
    float sliderValue = 0.0f;             ///< the progress bar, 0..sliderMax
    float sliderMax = 0.0f;
  };
  const HudView& hud() const { return hud_; }

 private:
  void SetBarValue(float value);
  void SetBarMax(float max);
  void FireStackTrigger(int id, std::string_view trigger);
  /// The selected stack: GameData's, or a stand-in when a scene has no game state.
  int& CurrentStack();

  float breaksDone = 0.0f;
  float breaksTotal = 0.0f;
  bool isFinished = false;
  bool isNoBombs = false;
  bool progressUpdate = false;
  bool progressChanged = false;
  float timer = 0.0f;
  float timer_progress_update = 0.0f;

  // The detonation under way: what its blasts have broken, and whether it was praised.
  bool detonationOpen_ = false;
  bool detonationPraised_ = false;
  float detonationBreaks_ = 0.0f;
  double lastBlast_ = 0.0;

  HudView hud_;
  int currentStackWithoutState_ = 0;
  LevelInfo* currentLevel_ = nullptr;
};

}  // namespace td
