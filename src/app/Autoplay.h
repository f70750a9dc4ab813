// Autoplay: the bot of --autoplay. It plays the way a person does, through the touch input and
// the screens' buttons: it takes every unlock announcement (going to the upgrades and the map,
// leaving the skins and offices for later); on the menu, holding wrenches, it first opens the
// upgrades and buys every level whose price its wrenches cover; with the coins for a country
// the map showed, it opens the map, browses to that country and buys it, which makes it the
// country played; then it presses play. In a round it drags to look around while the aim hint
// asks it to, aims at the structure and throws every bomb, fires the detonator for the bombs
// that wait for it, waits for the results, presses continue, and repeats until it has played
// its rounds. A chest that follows the results it opens with a tap on it (the first of a row),
// confirms its reward with OK and goes on.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/Component.h"
#include "platform/system/Random.h"

namespace td {

class BombManager;
class Camera;
class Node;
class TouchInput;

class Autoplay : public Component {
 public:
  static constexpr float kThinkTime = 0.4f;            ///< seconds between two of the bot's actions
  static constexpr float kThrowInterval = 0.6f;        ///< seconds between two throws
  static constexpr float kAimSpread = 0.25f;           ///< share of the structure's height the aim wanders
  static constexpr float kAimHeight = 0.3f;            ///< share of the structure's height the aim centres on
  static constexpr float kMinStructureHeight = 10.0f;  ///< units; a level too low to measure
  static constexpr int kTapFrames = 2;                 ///< a tap: the finger stays down this many frames
  static constexpr float kDragSeconds = 1.5f;          ///< a drag for the aim hint lasts this long
  static constexpr float kDragSweep = 0.08f;           ///< share of the screen height it sweeps up and down
  static constexpr float kDragPeriod = 1.0f;           ///< seconds of one sweep there and back

  /// What the bot does next in a round.
  enum class Move { throwBomb, detonate, wait };
  /// The next move with BOMBS, CURRENT being the selected stack: throw while that stack has
  /// bombs, else set off the bombs waiting placed (a generic stack that runs dry stays selected
  /// until they go), else wait for the round to move on.
  static Move NextMove(const BombManager& bombs, int current);

  /// Plays ROUNDS rounds through INPUT (which must outlive the bot). Its aim wanders by a
  /// generator of its own, seeded with SEED: the game's own sequence is the same whether a
  /// person or the bot plays, so a record of a bot's run replays from its touches alone.
  Autoplay(int rounds, TouchInput& input, uint64_t seed = 1);

  void Start() override;
  void Update() override;

  /// Every round has been played and its results flow has returned to the menu.
  bool done() const { return done_; }
  int roundsPlayed() const { return finishes_ - finishesAtStart_; }
  int taps() const { return taps_; }
  /// Drags made because the aim hint showed.
  int drags() const { return drags_; }
  /// Bomb levels bought on the upgrades screen.
  int upgradesBought() const { return upgradesBought_; }
  /// Unlock announcements taken, and countries bought on the map.
  int announcementsTaken() const { return announcementsTaken_; }
  int countriesBought() const { return countriesBought_; }

 private:
  enum class Phase { waiting, menu, upgrades, unlock, map, round, results, chest };
  Phase Look() const;
  void Tap(glm::vec2 pixel);
  bool TapWidget(const Node* widget);
  /// The aim hint is on the screen, as a player sees it.
  bool AimHintShown() const;
  void StartDrag();
  void ContinueDrag();
  void PlayRound();
  /// On the menu: the upgrades are worth a visit when wrenches of an open kind are held (the
  /// game announces the upgrades when the first wrenches arrive).
  bool WantsUpgrades() const;
  /// On the upgrades screen: taps the first row whose price is covered, else closes it.
  void BuyUpgrades();
  /// An unlock announcement is up: goes to the upgrades and the map, takes a new bomb, and
  /// leaves the skins and the offices for later.
  void TakeAnnouncement();
  /// The first country the map showed for sale whose price the coins cover, or -1.
  int AffordableCountry() const;
  /// On the map: browses to an affordable country and buys it, else goes back.
  void VisitMap();
  /// On a chest screen: OK once the reward shows, else a tap on a closed chest, else go on.
  void OpenChests();
  /// Taps CHEST where the reward view shows it; false when it is not to be seen.
  bool TapChest(const Node& chest);
  glm::vec2 AimPoint();
  const Node* FindDetonator() const;
  const Camera* RoundCamera() const;

  int rounds_;
  TouchInput& input_;
  int finishesAtStart_ = 0;
  int finishes_ = 0;
  bool done_ = false;
  int downFrames_ = -1;  ///< frames the finger has been down, -1: up
  glm::vec2 tapAt_{0.0f};
  double nextAction_ = 0.0;
  int taps_ = 0;
  int throws_ = 0;
  bool dragging_ = false;
  double dragStart_ = 0.0;
  glm::vec2 dragFrom_{0.0f};
  glm::vec2 dragAt_{0.0f};
  int drags_ = 0;
  bool warnedDetonator_ = false;
  bool upgradesVisited_ = false;  ///< since the last round started
  int upgradeTapKind_ = -1;       ///< the kind whose button was tapped, until the tap is seen through
  int upgradeTapLevel_ = 0;
  int upgradesBought_ = 0;
  bool mapVisited_ = false;  ///< since the last round started
  int mapBrowses_ = 0;       ///< arrows tapped on this visit
  int boughtCountry_ = -1;   ///< the country whose buy button was tapped, until the tap is seen through
  int announcementsTaken_ = 0;
  int countriesBought_ = 0;
  int chestsTapped_ = 0;
  Random random_;
};

}  // namespace td
