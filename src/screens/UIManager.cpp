/*
 * Builds the UI root from one layout per screen and gives the rest of the game static calls to
 * show, hide and scale those screens by id. CreateUIRoot makes the screens in id order and adds
 * the manager last; the manager's Awake then fills uiAnim and uiScale, which the static calls read
 * through Instance. The id's number is the index everywhere: into the names, the two arrays and
 * the expected order of the root's children.
 */
#include "screens/UIManager.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/system/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/UILayout.h"
#include "platform/ui/UISystem.h"
#include "screens/UIAnimation.h"

namespace td {

UIManager* UIManager::Instance = nullptr;

namespace {

// The order must match the id enum, since an id is cast straight to an index: MenuMain is 0 and
// QuitAsk is 36. A new screen needs its entry at the same place in both lists and a higher
// kScreenCount. Too many names fail to compile, but too few leave null entries at the end, which
// Awake would then compare with node names.
constexpr std::array<const char*, UIManager::kScreenCount> kNames{"MenuMain",
                                                                  "MenuPlay",
                                                                  "SkinsTypes",
                                                                  "SkinsBombGen",
                                                                  "SkinsBombBlack",
                                                                  "SkinsBombMul",
                                                                  "SkinsBombBall",
                                                                  "SkinsBombRocket",
                                                                  "SkinsHands",
                                                                  "GameHUD",
                                                                  "GameCurrency",
                                                                  "GameUpgrades",
                                                                  "GameUpgradesUnlocked",
                                                                  "GameSkinsUnlocked",
                                                                  "GameBombsUnlocked",
                                                                  "GameMap",
                                                                  "GameMapUnlocked",
                                                                  "GameOffice",
                                                                  "GameOfficeUnlocked",
                                                                  "RewardRetentionChest",
                                                                  "RewardGiftChest",
                                                                  "RewardBonusChests",
                                                                  "RewardCountryChests",
                                                                  "RewardBuyChest",
                                                                  "RewardOpenChest",
                                                                  "IngameHUD",
                                                                  "IngamePerfect",
                                                                  "GameResults",
                                                                  "Settings",
                                                                  "Loading",
                                                                  "Help",
                                                                  "Shop",
                                                                  "ShopOffer",
                                                                  "Overlay",
                                                                  "Control",
                                                                  "Pause",
                                                                  "QuitAsk"};

UIAnimation* LoadedScreen(UIManager::id uiID) {
  UIAnimation* screen = UIManager::Screen(uiID);
  if (screen == nullptr) Log::Warning("UIManager: screen %d is not loaded", static_cast<int>(uiID));
  return screen;
}

}  // namespace

const char* UIManager::Name(id screen) {
  const int index = static_cast<int>(screen);
  return index >= 0 && index < kScreenCount ? kNames[static_cast<size_t>(index)] : "?";
}

UIAnimation* UIManager::Screen(id screen) {
  const int index = static_cast<int>(screen);
  // The range check also covers an id cast from a stray number, which would otherwise read past
  // the array.
  if (Instance == nullptr || index < 0 || index >= kScreenCount) return nullptr;
  return Instance->uiAnim[static_cast<size_t>(index)];
}

void UIManager::ShowUI(id uiID, bool prewarmed) {
  if (UIAnimation* screen = LoadedScreen(uiID)) screen->ShowUI(prewarmed);
  // The event depends on the manager alone, so listeners hear of the overlay even when its screen
  // is missing and only a warning was logged.
  if (uiID == id::Overlay && Instance != nullptr) Instance->overlayShown.Raise(true);
}

void UIManager::HideUI(id uiID, bool prewarmed) {
  if (UIAnimation* screen = LoadedScreen(uiID)) screen->HideUI(prewarmed);
  if (uiID == id::Overlay && Instance != nullptr) Instance->overlayShown.Raise(false);
}

void UIManager::ScaleFor(CanvasScaler& scaler, bool isTab) {
  // 1 matches the height and 0 matches the width.
  scaler.SetMatchWidthOrHeight(isTab ? 1.0f : 0.0f);
  // A phone squatter than 9:16 (and not yet a tablet) keeps the whole drawn height.
  scaler.keepReferenceInside = true;
}

void UIManager::SetScreen(bool isTab) {
  if (Instance == nullptr) return;
  for (CanvasScaler* scaler : Instance->uiScale) {
    if (scaler != nullptr) ScaleFor(*scaler, isTab);
  }
}

void UIManager::Awake() {
  Instance = this;
  std::vector<UIAnimation*> found;
  found.reserve(kScreenCount);
  // False leaves out inactive nodes, so a screen whose node is inactive at this point counts as
  // missing.
  node().GetComponentsInChildren(found, false);
  if (static_cast<int>(found.size()) != kScreenCount) {
    Log::Warning("UI root %s holds %d screens, expected %d", node().name().c_str(), static_cast<int>(found.size()),
                 kScreenCount);
  }
  for (int i = 0; i < kScreenCount; ++i) {
    UIAnimation* screen = nullptr;
    // The position rule first; a screen out of place is still found by its name.
    if (i < static_cast<int>(found.size()) &&
        found[static_cast<size_t>(i)]->node().name() == kNames[static_cast<size_t>(i)]) {
      screen = found[static_cast<size_t>(i)];
    } else {
      // One missing child shifts all those after it: without the sixth screen, every later id
      // fails the position test and is found here, each with its own warning. If two nodes share
      // the name, the last one wins because the loop does not stop at a match.
      for (UIAnimation* candidate : found) {
        if (candidate->node().name() == kNames[static_cast<size_t>(i)]) screen = candidate;
      }
      Log::Warning("UI root: screen %d should be '%s'; %s", i, kNames[static_cast<size_t>(i)],
                   screen != nullptr ? "found it elsewhere" : "it is missing");
    }
    uiAnim[static_cast<size_t>(i)] = screen;
    uiScale[static_cast<size_t>(i)] = screen != nullptr ? screen->node().GetComponent<CanvasScaler>() : nullptr;
  }
  // Screens start hidden; callers show what they need.
  for (UIAnimation* screen : uiAnim) {
    // Prewarmed, so the hide state is played from its end and no screen is seen sliding away at
    // startup. The labels and masks go off only when the delayed DisableAll runs.
    if (screen != nullptr) screen->HideUI(true);
  }
}

void UIManager::OnDestroy() {
  // A newer manager may have taken over Instance already; the older one's end must not clear it.
  if (Instance == this) Instance = nullptr;
}

Node& UIManager::CreateUIRoot(Scene& scene, const std::string& contentDirectory) {
  Node& root = scene.CreateNode("UIRoot");
  if (UISystem* ui = scene.GetSystem<UISystem>()) {
    const std::string setsPath = contentDirectory + "/ui/sprite_assets.json";
    std::ifstream file(setsPath, std::ios::binary);
    if (file) {
      std::stringstream text;
      text << file.rdbuf();
      // With exceptions turned off, malformed text gives a discarded JSON value instead of a
      // throw, and Load receives that value. This happens before any layout is instantiated.
      ui->spriteAssets().Load(nlohmann::json::parse(text.str(), nullptr, false), setsPath);
    } else {
      Log::Warning("UI sprite sets %s: cannot be read; the built-in set is used", setsPath.c_str());
    }
  }
  for (int i = 0; i < kScreenCount; ++i) {
    const char* name = kNames[static_cast<size_t>(i)];
    const std::string path = contentDirectory + "/ui/screens/" + name + ".json";
    Node* screen = UILayout::Instantiate(scene, path, &root);
    // A layout is accepted only with UIAnimation on its root, because Awake collects the screens
    // through that component.
    if (screen != nullptr && screen->GetComponent<UIAnimation>() != nullptr) {
      if (screen->name() != name) {
        Log::Warning("UI layout %s: its root is named '%s', renamed '%s'", path.c_str(), screen->name().c_str(), name);
        // Awake looks screens up by node name, so a wrongly named root would be reported as
        // missing.
        screen->SetName(name);
      }
      continue;
    }
    if (screen != nullptr) {
      Log::Warning("UI layout %s: has no UIAnimation on its root; replaced by an empty screen", path.c_str());
      scene.Destroy(*screen);
    }
    // The fallback keeps every id addressable: an empty canvas that shows and hides.
    Node& empty = scene.CreateNode(name, &root);
    // The scaler lets SetScreen reach the empty screen, and UIAnimation lets Awake find it. It has
    // no animator, so showing and hiding it moves nothing.
    empty.AddComponent<Canvas>();
    empty.AddComponent<CanvasScaler>();
    empty.AddComponent<CanvasGroup>();
    empty.AddComponent<UIAnimation>();
  }
  // Added after the loop because the manager's Awake searches the root's children, which must
  // exist by then.
  root.AddComponent<UIManager>();
  return root;
}

void UIManager::RegisterComponents(ComponentRegistry& registry) {
  registry.Register("UIAnimation", [](Node& node, const nlohmann::json& fields, std::string& error) {
    UIAnimation& animation = node.AddComponent<UIAnimation>();
    if (fields.contains("disableAnimTime")) {
      // The type is tested before the value because get throws on a non-number. So "2" in quotes
      // and -1 are refused, 0 is accepted, and a layout without the field keeps the default of 1.5
      // s.
      if (!fields["disableAnimTime"].is_number() || fields["disableAnimTime"].get<float>() < 0.0f) {
        error = "\"disableAnimTime\" must be seconds >= 0";
        return false;
      }
      animation.disableAnimTime = fields["disableAnimTime"].get<float>();
    }
    return true;
  });
}

}  // namespace td
