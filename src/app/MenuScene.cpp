/*
 * Opens one of the menu's screens by clicking its real button, so the screen comes up just as it
 * does for a player. Awake prepares the progress in memory, then Update polls each frame until the
 * menu accepts input, and clicks once.
 */
#include "app/MenuScene.h"

#include "core/GameData.h"
#include "platform/scene/Node.h"
#include "platform/system/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "screens/UIAnimation.h"
#include "screens/UIManager.h"
#include "ui/MainMenu.h"

namespace td {

bool IsMenuScene(const std::string& name) { return MenuSceneOpener::ButtonFor(name) != nullptr; }

const char* MenuSceneOpener::ButtonFor(const std::string& name) {
  if (name == "skins") return "Skins";
  if (name == "upgrades") return "Upgrades";
  if (name == "office") return "Office";
  return nullptr;
}

void MenuSceneOpener::Awake() {
  GameData* state = GameData::data;
  if (state == nullptr) return;
  // This comes before the level number is changed, so that the made-up progress stays out of the
  // save.
  state->KeepSaveUntouched();
  // The very first run plays a level without the menu; the check looks at the menu's screens.
  if (state->cur_lvl_number.Get() == 0) state->cur_lvl_number = 1;
}

void MenuSceneOpener::Update() {
  if (pressed_) return;
  const MainMenu* menu = MainMenu::Instance;
  const UIAnimation* screen = UIManager::Screen(UIManager::id::MenuMain);
  if (menu == nullptr || menu->blockStart || screen == nullptr) return;
  const CanvasGroup* group = screen->node().GetComponent<CanvasGroup>();
  // The menu counts as up only once its fade-in has all but ended.
  if (group == nullptr || group->alpha < 0.999f) return;
  Node* node = screen->node().Find("Panel/" + button_);
  Button* button = node != nullptr ? node->GetComponent<Button>() : nullptr;
  // Set before the button is checked, so a missing one is warned about once, not every frame.
  pressed_ = true;
  if (button == nullptr) {
    Log::Warning("--scene: the menu has no button %s", button_.c_str());
    return;
  }
  button->Click();
}

}  // namespace td
