// GameScene: builds the game itself, every manager in one place: the game state first (it
// loads the save), then level loading, the round, touch input and camera, sound and effects,
// the screens and the managers that drive them, the results and the reward chain, and the
// start-up step that hands over to the main menu behind the loading screen.
#pragma once

#include <string>

#include "control/BombControls.h"
#include "meta/NTPDate.h"
#include "platform/scene/Component.h"

namespace td {

class Node;
class Scene;

struct GameSceneConfig {
  std::string contentDir;    ///< the built content tree (levels, worlds, sounds)
  std::string uiContentDir;  ///< where ui/ (layouts, clips, tables) is read from
  std::string language = "en";
  /// The language this run plays in over the player's saved choice, which it leaves as it is
  /// (--language; a shipped one). Empty: the saved choice, or the device's.
  std::string runLanguage;
  /// Start up into the menu on the first frame (tests of single screens leave it out).
  bool startUp = true;
  /// Each content load completes on the same frame every run, however busy the machine:
  /// headless runs and tests repeat exactly. Windowed play leaves it off and never blocks.
  bool repeatableLoads = false;
  /// The settings may lower the graphics quality on a slow first run (interactive play only:
  /// a headless or scripted run leaves it off, so it repeats).
  bool qualityCheck = false;

  // The parts of the game. The game state, level loading, the round with its bombs, the
  // results rules, the analytics, the help and the flow are always there. A check scene or a
  // test that needs less leaves parts out, and says why.
  /// The player's view: the camera rig, the hands with their detonator, touch input.
  bool playerView = true;
  /// Sound, music, effects, weather, fog, haptics (silence: a check that only looks).
  bool media = true;
  /// The screens and the managers that drive them: the HUD, the menu, the in-game screen,
  /// loading and the reward icons (a headless check of one round has no screens).
  bool screens = true;

  /// The time servers the day count asks; none (the default) keeps the game off the network.
  NetworkTimeSettings networkTime;
};

class SkinSnapshots;

/// Start-up, once the scene is built: the loading screen stays up while the skin snapshots are
/// taken, then the main menu opens. Without the snapshots (a scene that leaves them out) the
/// first frame hands straight over to the menu.
class GameStartUp : public Component {
 public:
  /// The snapshot routine to wait for (set with the scene; not owned), or nullptr.
  SkinSnapshots* snapshots = nullptr;

  void Start() override;
  void OnDestroy() override;

 private:
  void PicturesTaken();
};

/// What touch input asks of the round's bombs, answered by the bomb manager of the scene.
class BombManagerControls : public Component, public BombControls {
 public:
  bool IsLast() const override;
  glm::vec3 BombThrowStartPos() const override;
  void SetBomb(const glm::vec3& direction) override;
  void ExplodeBombs() override;
};

/// The one way the game's managers come together, for the game, the check scenes, the
/// benchmarks and the test fixtures. Adds the systems the game needs beyond input and rendering
/// (physics, content loading, and with the screens the UI, localization and animation), the
/// managers of the parts CONFIG asks for, a sun and, last, the flow between them. GameData's
/// storage directory must be set before. Returns the managers' node.
Node& BuildGameScene(Scene& scene, const GameSceneConfig& config);

/// For the check scenes: level loading shows country COUNTRY's level LEVEL in the country's
/// first slot, as the game loads a level, on a copy of the player's progress that is never
/// saved. Needs the game state and level loading of a built game scene.
void ShowCheckLevel(int country, int level);

}  // namespace td
