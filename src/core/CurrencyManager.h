// CurrencyManager: the only writer of the player's coins, gems, stars and wrenches. Each
// change is committed to the game state at once; the HUD counters of coins, gems and stars
// then count from the old balance to the new one in ticks of updateHUD seconds. A payment can
// also be made unshown and counted onto the HUD later (the results pay a round at its end
// and count it up on their card afterwards).
#pragma once

#include <functional>

#include "platform/scene/Component.h"

namespace td {

class CurrencyManager : public Component {
 public:
  /// The live manager: set in Awake, cleared in OnDestroy. Main thread only.
  static inline CurrencyManager* Instance = nullptr;

  /// The success action of a "try" operation: no arguments, no result.
  using CurrencyCallBack = std::function<void()>;

  /// Seconds between counter ticks, and also the share of the amount one tick moves.
  static constexpr float updateHUD = 0.05f;

  void Awake() override;
  void OnDestroy() override;

  void AddCoins(int count, bool playSnd);
  /// Pays COUNT at once without showing it: the HUD counter keeps what it shows until
  /// ShowCoinsAdded counts the amount onto it.
  void AddCoinsUnshown(int count);
  void AddGemsUnshown(int count);
  void AddStarsUnshown(int count);
  /// Counts COUNT of what was paid unshown onto the HUD counter, as AddCoins shows a payment.
  void ShowCoinsAdded(int count, bool playSnd);
  void ShowGemsAdded(int count);
  void ShowStarsAdded(int count);
  /// No balance check: callers that use it directly check first.
  void DeductCoins(int count);
  /// Pays VALUE and calls SUCCESS only when the coins cover it; else does nothing at all.
  void TryDeductCoins(int value, CurrencyCallBack success);
  void AddGems(int count);
  void DeductGems(int count);
  void TryDeductGems(int value, CurrencyCallBack success);
  /// Stars only grow: there is no deduct.
  void AddStars(int count);
  /// Wrenches of bomb kind ID (0 to 4); no counter runs for them.
  void AddWrenches(int count, int id);
  void DeductWrenches(int count, int id);
  void TryDeductWrenches(int value, int id, CurrencyCallBack success);
  /// Calls the success action stored by the last "try" operation, paid or not.
  void NotEnoughSuccess();

 private:
  // One counter's run: the value shown now, the value it runs to, the step of a tick.
  struct Count {
    int cur = 0;
    int end = 0;
    int change = 0;
  };

  /// Starts a count from BALANCE to TARGET whose tick moves AMOUNT x updateHUD (at least 1).
  static void StartCount(Count& count, int balance, int target, int amount);

  void CallSuccess();
  void AddCoinsHUD();
  void DeductCoinsHUD();
  void AddGemsHUD();
  void DeductGemsHUD();
  void AddStarsHUD();

  /// Pays COUNT into BALANCE (saturating); the amount that was really added.
  static int Deposit(int& unshown, int balance, int count, int& target);

  Count coins_;
  Count gems_;
  Count stars_;
  // Paid and not yet counted onto the HUD.
  int unshownCoins_ = 0;
  int unshownGems_ = 0;
  int unshownStars_ = 0;
  CurrencyCallBack currencyCallBack;
};

}  // namespace td
