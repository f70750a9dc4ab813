// GameHUD: the heads-up display between levels: the country, the level number, the play
// button's label, the bomb stacks the next level brings, the daily country task and the three
// currency counters. It drives the screens GameHUD (the level panel) and GameCurrency (the
// currency bar); every refresh reads the game state again.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "core/CurrencyManager.h"
#include "core/GameTypes.h"
#include "platform/scene/Component.h"

namespace td {

class Animator;
class Label;
class Sprite;
class UIImage;

class GameHUD : public Component {
 public:
  /// The live HUD: set in Awake, cleared in OnDestroy. Main thread only.
  static inline GameHUD* Instance = nullptr;

  static constexpr int kBombSlots = 3;
  static constexpr int kGiftIcons = 6;
  /// Task icons by state: 0 open, 1 done (icon names of the UI's icon atlas).
  static constexpr std::array<const char*, 2> spr_gift = {"lock", "badge"};
  /// The country chest at the end of the task row.
  static constexpr const char* kChestIcon = "star";

  /// What one counter shows.
  struct Counter {
    int value = 0;
    std::string text = "0";  ///< as NumberFormat::UpdateNumber writes it
    int refreshes = 0;       ///< each refresh plays the counter's bump
  };

  /// Finds the widgets of the screens (when the scene has a UI; without one the HUD only keeps
  /// what it would show).
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void ShowGameHUD();
  void HideGameHUD();
  /// The currency bar; neither does anything before the first level has been played.
  void ShowCurrency();
  void HideCurrency();
  /// The stars counter: "show" (true) or "off" (false).
  void ShowStars(bool value);

  void UpdateLevel();
  void UpdateLevelTask();
  /// The bomb-stack panel from the level that is loaded.
  void UpdateBombs();
  /// The bomb stacks of the level shown, which UpdateBombs draws: handed in by level loading
  /// whenever the level changes (nullptr: no level). Not owned; the level holds them.
  void SetLevelBombs(const std::vector<BombInfo>* bombs) { levelBombs_ = bombs; }

  /// Show the balance held in the game state.
  void UpdateCoins();
  void UpdateGems();
  void UpdateStars();
  /// Show VALUE (the count-ups show the climbing or falling value this way).
  void UpdateCoins(int value);
  void UpdateGems(int value);
  void UpdateStars(int value);

  const Counter& coinsCounter() const { return coins_; }
  const Counter& gemsCounter() const { return gems_; }
  const Counter& starsCounter() const { return stars_; }

  /// The level number shown: cur_lvl_number + 1.
  int current_lvl = 0;

  // Widgets (not owned; nullptr when the screens lack them).
  Animator* anim_coins = nullptr;
  Animator* anim_gems = nullptr;
  Animator* anim_stars = nullptr;
  Label* text_coins = nullptr;
  Label* text_gems = nullptr;
  Label* text_stars = nullptr;
  Label* text_country = nullptr;
  Label* text_order = nullptr;
  Label* text_start = nullptr;
  Animator* anim_bombs = nullptr;
  std::vector<UIImage*> img_bombs_icons;
  std::vector<Label*> text_bombs;
  std::array<UIImage*, kGiftIcons> img_country_gift_icons{};

  /// The tint that stands for a bomb kind where it has no icon yet.
  static glm::vec4 BombColor(int bombType);
  /// Shows bomb kind BOMBTYPE on IMAGE: its ICON (the kind in its worn skin), or its tint
  /// until the icons are photographed.
  static void ShowBombIcon(UIImage& image, int bombType, std::shared_ptr<Sprite> icon);
  /// The task icon I shows for daily task count TASKS (spr_gift index, or -1 for the chest).
  static int TaskIconState(int icon, int tasks);
  /// Icons 4 and 5 are shown only when today's country chest has been opened.
  static bool TaskExtraIconsShown(int tasks) { return tasks == 4; }

 private:
  /// One counter's run toward the balance it shows next.
  struct Run {
    int cur = 0;
    int end = 0;
    int change = 0;  ///< per tick
    bool down = false;
    bool running = false;
  };

  void Bind();
  /// Listens to the currency manager once there is one.
  void ConnectCurrency();
  /// A currency changed: its counter runs from the old value to the new one.
  void OnCount(const CurrencyManager::Count& count);
  /// The one ticker of the currency counters: every updateHUD seconds while any runs.
  void CountersTick();
  void Show(Counter& counter, Animator* anim, Label* label, const char* icon, int value);

  Counter coins_;
  Counter gems_;
  Counter stars_;
  std::array<Run, 3> runs_{};  ///< by CurrencyManager::Currency
  const std::vector<BombInfo>* levelBombs_ = nullptr;
  CurrencyManager* currency_ = nullptr;  ///< the manager listened to; not owned
};

}  // namespace td
