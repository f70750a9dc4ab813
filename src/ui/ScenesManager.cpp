/*
 * Resets game speed and raises the loading screen when its scene starts, then passes scene
 * switches to a SceneHost. The delayed switch runs as a chain of timed calls, loadScene to
 * LoadSceneAsync to AllowActivation, with the name kept in scene_name between them; the
 * two-argument overload goes to the host directly.
 */
#include "ui/ScenesManager.h"

#include "platform/scene/Time.h"
#include "platform/system/Log.h"
#include "screens/UIManager.h"
#include "ui/MainMenu.h"

namespace td {

ScenesManager* ScenesManager::Instance = nullptr;

void ScenesManager::Awake() { Instance = this; }

void ScenesManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void ScenesManager::Start() { OnSceneLoaded(); }

void ScenesManager::OnSceneLoaded() {
  ++scenesLoaded;
  // The time scale outlives a scene, so a value left by a pause or slow motion would otherwise
  // carry over.
  Time::SetTimeScale(1.0f);
  UIManager::ShowUI(UIManager::id::Loading, true);
}

void ScenesManager::LoadDelayFinished() {
  if (MainMenu::Instance != nullptr) MainMenu::Instance->ShowMenu();
}

void ScenesManager::loadScene(const std::string& scene) {
  scene_name = scene;
  Invoke("LoadSceneAsync", &ScenesManager::LoadSceneAsync, kLoadStartDelay);
}

void ScenesManager::LoadSceneAsync() {
  if (host == nullptr) {
    Log::Warning("ScenesManager: no scene host; the switch to '%s' is dropped", scene_name.c_str());
    return;
  }
  host->BeginLoadScene(scene_name);
  // Activation is allowed 0.5 + 1.0 = 1.5 s after the request at the earliest.
  Invoke("AllowActivation", &ScenesManager::AllowActivation, kActivationDelay);
}

void ScenesManager::AllowActivation() {
  if (host != nullptr) host->AllowSceneActivation();
}

void ScenesManager::loadScene(const std::string& scene, bool) {
  if (host == nullptr) {
    Log::Warning("ScenesManager: no scene host; the switch to '%s' is dropped", scene.c_str());
    return;
  }
  host->LoadSceneNow(scene);
}

int ScenesManager::CurrentScene() const { return host != nullptr ? host->CurrentScene() : 0; }

std::string ScenesManager::CurrentSceneName() const { return host != nullptr ? host->CurrentSceneName() : "game"; }

}  // namespace td
