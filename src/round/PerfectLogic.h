// PerfectLogic: the short animated word on the in-game feedback screen (IngamePerfect): a
// praise phrase when one detonation brings down a large share of the round's target or
// finishes it, a near-miss remark when a round ends a little short. A phrase is drawn from a
// small localized set and shown for 1.5 s; a request while one shows is ignored. It lives on
// the message widget itself; the round and the flow decide when a phrase is due, by the rules
// below.
#pragma once

#include <array>
#include <string>

#include "platform/scene/Component.h"
#include "platform/system/Random.h"

namespace td {

class Animator;
class Label;

class PerfectLogic : public Component {
 public:
  /// The live message of the game scene, or nullptr. Main thread only.
  static PerfectLogic* Instance;

  static constexpr int kPerfects = 8;       ///< praise terms "done_0" .. "done_7"
  static constexpr int kNearMisses = 2;     ///< near-miss terms "near_0", "near_1"
  static constexpr float kShowTime = 1.5f;  ///< seconds a message shows before a new one may come

  // When a phrase is due.
  /// Praise: one detonation (a blast and the blasts that follow it within the round's detonation
  /// window) broke at least this share of the round's target, in percent of the progress bar...
  static constexpr float kPraiseShare = 40.0f;
  /// ...or finished the round. A near miss: a round that ends unwon at this progress or more
  /// (the results' "almost" grade).
  static constexpr float kNearMissProgress = 85.0f;

  /// A detonation that has broken BREAKS of a target of TARGET, FINISHED when it reached the
  /// target, deserves praise.
  static bool IsPraise(float breaks, float target, bool finished);
  /// A round that ended at PROGRESS (percent), WON or not, was a near miss.
  static bool IsNearMiss(float progress, bool won);

  /// Finds the widget's animator and label (on its node, or the label on a child "Text").
  void Awake() override;
  /// The first time: fills the phrase tables and puts the widget at rest.
  void OnEnable() override;
  void OnDestroy() override;
  /// Ends the message after kShowTime.
  void Update() override;

  /// Fills the phrase tables from the localization terms (again after a change of language).
  void RefreshPerfectLang();
  /// Shows a random praise phrase, unless a message is showing.
  void ShowPerfect();
  /// Shows a random near-miss phrase, unless a message is showing.
  void ShowNearMiss();

  /// A message is showing. Its own flag: the screen manager switches the widget's animator on
  /// each time the screen shows, so the animator's switch says nothing about a message.
  bool isShowing() const { return showing_; }

  // Widgets (not owned; nullptr when the widget lacks them: the message is then only counted).
  Animator* anim_perfect = nullptr;
  Label* text_perfect = nullptr;
  std::array<std::string, kPerfects> perfects;
  std::array<std::string, kNearMisses> nearmiss;
  float timer = 0.0f;

  // What was shown (the tests and the report).
  int praiseShown = 0;
  int nearMissShown = 0;
  int lastPhrase = -1;  ///< index into the table of the last message

 private:
  template <size_t N>
  void Show(const std::array<std::string, N>& phrases, int& count);

  bool filled_ = false;
  bool showing_ = false;
  /// The phrases' own draws: a message is only seen, and drawing it from the game's numbers
  /// would change what falls where in the rest of a seeded round. Seeded with the levels played.
  static constexpr uint64_t kPhraseSeed = 0x5eedfeedULL;
  Random phraseRandom_{kPhraseSeed};
};

}  // namespace td
