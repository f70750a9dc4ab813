// PauseMenu: the desktop's pause and quit. Escape, a controller's Start or the window going to
// the back (PauseGame) pause a live round: game time stops (time scale 0), the music is
// low-passed and input goes to the pause screen, with Resume, Settings, Main menu (the round
// is given up: the flow pays it as a failure and goes back to the menu) and Quit (saved, then
// the program ends). Escape on the main menu asks before quitting. Works without screens too
// (a headless round scene pauses and resumes the same way).
//
// Instance is set when it wakes and cleared when it goes. Main thread only.
#pragma once

#include "platform/scene/Component.h"

namespace td {

class ActionRegistry;
class KeyInput;

class PauseMenu : public Component {
 public:
  static inline PauseMenu* Instance = nullptr;

  static constexpr int kSelectSound = 3;
  static constexpr int kBackSound = 2;

  /// The buttons' actions ("PauseMenu.SelectResume" ...), registered before layouts load.
  static void RegisterActions(ActionRegistry& actions);

  void Awake() override;
  void OnDestroy() override;
  /// Escape and Start: pause, resume, close the settings opened from the pause, or ask to quit.
  void Update() override;

  /// Pauses the live round; false when no round is live or it is paused already.
  bool PauseGame();
  /// Back to the round exactly where it was.
  void ResumeGame();

  void SelectResume();
  /// The settings over the pause; closing them comes back to it.
  void SelectSettings();
  /// Gives the round up and goes back to the menu.
  void SelectMainMenu();
  /// Saves and asks the program to end.
  void SelectQuit();
  /// The main menu's question before quitting, and its answers.
  void AskQuit();
  void SelectQuitYes();
  void SelectQuitNo();
  /// The settings opened from the pause were closed.
  void SettingsClosed();

  bool paused() const { return paused_; }
  bool asking() const { return asking_; }
  bool settingsOpen() const { return settingsOpen_; }
  /// The player chose to quit (Quit, or Yes to the question): the program should end.
  bool quitChosen() const { return quitChosen_; }
  int pauses = 0;  ///< rounds paused so far (tests)

 private:
  void ShowPauseScreen();
  void PlaySound(int id);

  KeyInput* keys_ = nullptr;
  float timeScaleBefore_ = 1.0f;
  bool paused_ = false;
  bool asking_ = false;
  bool settingsOpen_ = false;
  bool quitChosen_ = false;
};

}  // namespace td
