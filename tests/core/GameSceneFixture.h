// A small game scene for the core tests: the game state, the currency manager, the HUD and
// the sound manager on one node, over save files in a temp folder. A test "restarts the
// game" by building a new one over the same folder.
#pragma once

#include <memory>

#include "core/CurrencyManager.h"
#include "core/GameData.h"
#include "media/AudioManager.h"
#include "platform/scene/Scene.h"
#include "screens/GameHUD.h"
#include "support/StorageFolder.h"

namespace td {

class CoreGame {
 public:
  explicit CoreGame(uint64_t seed = 1) : scene(SceneConfig{.seed = seed}) {
    Node& managers = scene.CreateNode("Managers");
    data = &managers.AddComponent<GameData>();
    currency = &managers.AddComponent<CurrencyManager>();
    hud = &managers.AddComponent<GameHUD>();
    audio = &managers.AddComponent<AudioManager>();
  }

  /// Runs frames of FRAME seconds for SECONDS of game time.
  void Simulate(float seconds, float frame = 0.01f) {
    const int frames = static_cast<int>(seconds / frame + 0.5f);
    for (int i = 0; i < frames; ++i) scene.Frame(frame);
  }

  Scene scene;
  GameData* data = nullptr;
  GameHUD* hud = nullptr;
  AudioManager* audio = nullptr;
  CurrencyManager* currency = nullptr;
};

}  // namespace td
