// ScenesManager: the moments a scene is entered. The instant a scene has loaded it puts the
// loading screen up in its final pose at normal game speed; it hands over to the main menu once
// start-up work is done; and it offers a delayed two-stage scene switch. The game otherwise runs
// in one scene, with levels and countries loaded into it as content.
#pragma once

#include <string>

#include "platform/scene/Component.h"

namespace td {

/// What switches scenes: the game's shell implements it. Main thread only.
class SceneHost {
 public:
  virtual ~SceneHost() = default;
  /// Starts loading scene NAME with its activation held back.
  virtual void BeginLoadScene(const std::string& name) = 0;
  /// The held load may replace the current scene as soon as it is complete.
  virtual void AllowSceneActivation() = 0;
  /// Replaces the current scene with NAME at once.
  virtual void LoadSceneNow(const std::string& name) = 0;
  /// The build index and name of the active scene.
  virtual int CurrentScene() const = 0;
  virtual const std::string& CurrentSceneName() const = 0;
};

class ScenesManager : public Component {
 public:
  /// The live manager of the game scene, or nullptr. Main thread only.
  static ScenesManager* Instance;

  static constexpr float kLoadStartDelay = 0.5f;   ///< request -> loading starts
  static constexpr float kActivationDelay = 1.0f;  ///< loading starts -> activation allowed

  /// The shell's scene switcher; not owned, nullptr: scene switches are refused with a warning.
  SceneHost* host = nullptr;
  /// The scene requested by the delayed switch.
  std::string scene_name;

  void Awake() override;
  void OnDestroy() override;
  /// The scene has loaded: the first frame of the scene this manager belongs to.
  void Start() override;

  /// Game speed back to normal and the loading screen up at once.
  void OnSceneLoaded();
  /// Start-up work is done: on to the main menu.
  void LoadDelayFinished();
  /// Delayed switch: loading starts 0.5 s from now, activation 1 s after that.
  void loadScene(const std::string& scene);
  /// Switches at once; ISASYNC is not used.
  void loadScene(const std::string& scene, bool isAsync);

  int CurrentScene() const;
  std::string CurrentSceneName() const;

  int scenesLoaded = 0;  ///< scene-loaded notifications handled

 private:
  void LoadSceneAsync();
  void AllowActivation();
};

}  // namespace td
