// GameHUD: the heads-up display between levels. For now it carries the three currency
// counters (coins, gems, stars): each keeps the value and the text it was last asked to show,
// and how often it was refreshed (each refresh plays the counter's bump).
#pragma once

#include <string>

#include "platform/scene/Component.h"

namespace td {

class GameHUD : public Component {
 public:
  /// The live HUD: set in Awake, cleared in OnDestroy. Main thread only.
  static inline GameHUD* Instance = nullptr;

  /// What one counter shows.
  struct Counter {
    int value = 0;
    std::string text = "0";  ///< as NumberFormat::UpdateNumber writes it
    int refreshes = 0;
  };

  void Awake() override;
  void OnDestroy() override;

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

 private:
  static void Show(Counter& counter, int value);

  Counter coins_;
  Counter gems_;
  Counter stars_;
};

}  // namespace td
