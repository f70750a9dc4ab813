/*
 * Fills a scene with what the UI needs, in dependency order: missing systems first, then component
 * types and button actions, then the UI root and three screens. The currency bar's two labels are
 * written last, because they are looked up inside a screen that the UI root has to provide.
 */
#include "ui/UIShowcase.h"

#include "control/ControlManager.h"
#include "core/NumberFormat.h"
#include "platform/anim/AnimationLibrary.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/system/Localization.h"
#include "platform/system/Log.h"
#include "platform/ui/Label.h"
#include "platform/ui/UIComponents.h"
#include "platform/ui/UISystem.h"
#include "screens/UIAnimation.h"
#include "screens/UIManager.h"
#include "ui/ScreenActions.h"

namespace td {

void BuildUIShowcase(Scene& scene, const std::string& contentDirectory, const UIShowcaseValues& values) {
  // Each system is added only if absent, so a scene that already has one keeps that instance and
  // whatever it has loaded.
  if (scene.GetSystem<Localization>() == nullptr) {
    scene.AddSystem(std::make_unique<Localization>())
        .Load(contentDirectory + "/ui/loc", Localization::SystemLanguage());
  }
  if (scene.GetSystem<AnimationLibrary>() == nullptr) {
    scene.AddSystem(std::make_unique<AnimationLibrary>(contentDirectory));
  }
  if (scene.GetSystem<UISystem>() == nullptr) scene.AddSystem(std::make_unique<UISystem>());
  ComponentRegistry& registry = scene.registry();
  RegisterUIComponents(registry);
  AnimationLibrary::RegisterComponents(registry);
  UIManager::RegisterComponents(registry);

  scene.CreateNode("ControlManager").AddComponent<ControlManager>();
  // The actions are registered before the UI root is created, so the button names are known by
  // then.
  if (UISystem* ui = scene.GetSystem<UISystem>()) RegisterScreenActions(ui->actions());
  UIManager::CreateUIRoot(scene, contentDirectory);
  UIManager::ShowUI(UIManager::id::MenuMain, true);
  UIManager::ShowUI(UIManager::id::MenuPlay, true);
  UIManager::ShowUI(UIManager::id::GameCurrency, true);

  Node& currency = UIManager::Screen(UIManager::id::GameCurrency)->node();
  const struct {
    const char* path;
    int icon;
    int value;
  } counters[] = {{"Panel/Bar/Coins", 0, values.coins}, {"Panel/Bar/Gems", 1, values.gems}};
  for (const auto& counter : counters) {
    Node* node = currency.Find(counter.path);
    // A missing node and a node without a Label both end as null here, so either one logs the path
    // and the other counter is still filled.
    Label* label = node != nullptr ? node->GetComponent<Label>() : nullptr;
    if (label == nullptr) {
      Log::Warning("UI showcase: the currency bar has no label %s", counter.path);
      continue;
    }
    // The icon is markup inside the text: the gems line starts with "<sprite=1> ", followed by the
    // formatted number.
    label->SetText("<sprite=" + std::to_string(counter.icon) + "> " + NumberFormat::UpdateNumber(counter.value));
  }
}

}  // namespace td
