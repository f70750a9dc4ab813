// UIManager: the game's screens, shown and hidden by id. Every screen is a layout under the UI
// root with its own canvas, scaler and UIAnimation; the manager finds them when the root is
// created and chooses the phone or tablet scaling rule. Showing and hiding the overlay is
// reported (touch input stops while it is up, and comes back a short pause after it goes).
//
// Instance is set when the UI root's manager wakes and cleared when it goes; the static
// operations act on its screens. Main thread only.
#pragma once

#include <array>
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

namespace td {

class CanvasScaler;
class ComponentRegistry;
class Node;
class Scene;
class UIAnimation;

class UIManager : public Component {
 public:
  enum class id : int {
    MenuMain,
    MenuPlay,
    SkinsTypes,
    SkinsBombGen,
    SkinsBombBlack,
    SkinsBombMul,
    SkinsBombBall,
    SkinsBombRocket,
    SkinsHands,
    GameHUD,
    GameCurrency,
    GameUpgrades,
    GameUpgradesUnlocked,
    GameSkinsUnlocked,
    GameBombsUnlocked,
    GameMap,
    GameMapUnlocked,
    GameOffice,
    GameOfficeUnlocked,
    RewardRetentionChest,
    RewardGiftChest,
    RewardBonusChests,
    RewardCountryChests,
    RewardBuyChest,
    RewardOpenChest,
    IngameHUD,
    IngamePerfect,
    GameResults,
    Settings,
    Loading,
    Help,
    Shop,
    ShopOffer,
    Overlay,
    Control,
    Pause,
    QuitAsk,
  };
  static constexpr int kScreenCount = 37;
  static constexpr float kOverlayInputPause = 0.15f;  ///< seconds of blocked input after the overlay goes
  /// Width over height above which a screen counts as a tablet (scaled by its height).
  static constexpr float kTabletAspect = 0.7f;

  static UIManager* Instance;

  /// The screens by id and their scalers, found when the manager wakes (nullptr: missing).
  std::array<UIAnimation*, kScreenCount> uiAnim{};
  std::array<CanvasScaler*, kScreenCount> uiScale{};

  /// The screen's name, as its layout and its root node are named ("MenuMain").
  static const char* Name(id screen);
  /// The live manager's screen of that id; nullptr without a manager or without the screen.
  static UIAnimation* Screen(id screen);

  /// True: the overlay was shown; false: it was hidden.
  Event<bool> overlayShown;

  /// Shows or hides the live manager's screen; a screen that is not there is a warning.
  static void ShowUI(id uiID, bool prewarmed);
  static void HideUI(id uiID, bool prewarmed);
  /// Every scaler of the live manager matches the screen height on a tablet (ISTAB), else the
  /// width, but never so wide that the drawn 1080 x 1920 would not fit on the screen (a 2:3 phone
  /// is scaled by its height, as a tablet is).
  static void SetScreen(bool isTab);
  /// The scaling rule SetScreen gives every screen, for one scaler.
  static void ScaleFor(CanvasScaler& scaler, bool isTab);

  /// Finds the screens among the root's children (active ones, in hierarchy order), checks that
  /// each id's position holds the screen of that name (else finds it by name, with a warning),
  /// and puts every screen in its hidden pose.
  void Awake() override;
  void OnDestroy() override;

  /// Builds the UI root: the 35 layouts "<CONTENTDIR>/ui/screens/<Name>.json" in id order under a
  /// node "UIRoot", then the manager on it. A missing layout is a warning and an empty screen.
  /// The actions the layouts' buttons name must be registered first (RegisterScreenActions).
  static Node& CreateUIRoot(Scene& scene, const std::string& contentDirectory);

  /// Registers "UIAnimation" for layouts: {"type": "UIAnimation", "disableAnimTime": seconds}.
  static void RegisterComponents(ComponentRegistry& registry);
};

}  // namespace td
