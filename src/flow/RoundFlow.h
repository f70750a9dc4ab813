// RoundFlow: what happens between the subsystems around a round, in one place. It listens to
// what the round, the bombs, level loading and the results report, and moves the hands, the
// camera, touch input, the help, analytics, the results and the menu accordingly: a round's
// start and its first live frame, each throw and detonation, the end of the bombs, the round's
// end with its save point, the results, and the way back to the menu.
//
// The save points are here: the round is saved the moment it is paid, and a level load the
// menu asked to save after is saved once its level is shown.
#pragma once

#include "core/GameTypes.h"
#include "platform/scene/Component.h"

namespace td {

class BombManager;
class ControlManager;
class GameResults;
class IngameLogic;
class LevelInfo;
class LevelManager;

class RoundFlow : public Component {
 public:
  /// The live flow of the game scene, or nullptr. Main thread only.
  static inline RoundFlow* Instance = nullptr;

  /// Listens to the managers of the scene that exist by now (the flow is built after them),
  /// and to any that come later at Start.
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  /// Round saves made so far (the report and the tests).
  int roundSaves = 0;

 private:
  void Connect();
  void Disconnect();

  // The round.
  void OnRoundBegan(LevelInfo& level);
  void OnStackSelected(BombType type);
  void OnRoundWentLive(float levelHeight);
  void OnRoundFinished(float progress, bool won);
  /// The player gave the round up from the pause menu: it is paid as a failure (nothing) and
  /// saved, and the game goes back to the menu without the results.
  void OnRoundAbandoned(float progress);
  void OnResultsDue();
  /// One detonation broke a large share of the target or finished it: a word of praise.
  void OnBigDetonation();
  /// What the round on level LEVEL of COUNTRY paid, for the economy's record (analytics).
  void RecordPayment(int country, int level);
  /// The country and level id of the round being played (-1 each without them).
  static void PlayedLevel(int& country, int& level);
  // The bombs.
  void OnBombThrown(BombType type);
  void OnDetonatorDue();
  void OnDetonationStarted();
  void OnBombBlasted();
  void OnBombsUsedUp();
  // Touch input.
  void OnBombTapped();
  // Level loading and the results.
  void OnLevelStackShown(bool changedSlot);
  void OnMenuDue();

  // What is listened to (not owned); each is forgotten when it goes.
  IngameLogic* round_ = nullptr;
  BombManager* bombs_ = nullptr;
  LevelManager* levels_ = nullptr;
  GameResults* results_ = nullptr;
  ControlManager* controls_ = nullptr;
};

}  // namespace td
