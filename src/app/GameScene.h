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
  /// Start up into the menu on the first frame (tests of single screens leave it out).
  bool startUp = true;
  /// Each content load completes on the same frame every run, however busy the machine:
  /// headless runs and tests repeat exactly. Windowed play leaves it off and never blocks.
  bool repeatableLoads = false;
  /// The time servers the day count asks; none (the default) keeps the game off the network.
  NetworkTimeSettings networkTime;
};

/// Start-up, once the scene is built: until skin snapshots exist there is nothing to render
/// first, so the first frame hands straight over to the main menu.
class GameStartUp : public Component {
 public:
  void Start() override;
};

/// What touch input asks of the round's bombs, answered by the bomb manager of the scene.
class BombManagerControls : public Component, public BombControls {
 public:
  bool IsLast() const override;
  glm::vec3 BombThrowStartPos() const override;
  void SetBomb(const glm::vec3& direction) override;
  void ExplodeBombs() override;
};

/// Adds the systems the game needs beyond input and rendering (physics, content loading, the
/// UI, localization, animation), the managers, the screens, a camera and a sun. GameData's
/// storage directory must be set before. Returns the managers' node.
Node& BuildGameScene(Scene& scene, const GameSceneConfig& config);

}  // namespace td
