// CurrencyManager: the only writer of the player's coins, gems, stars and wrenches. Each
// change is committed to the game state at once and reported: the HUD counts its counter from
// the old balance to the new one, and the sound manager plays the currency sound. A payment can
// also be made unshown and counted onto the HUD later (the results pay a round at its end and
// count it up on their card afterwards).
#pragma once

#include <functional>

#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

namespace td {

class CurrencyManager : public Component {
 public:
  /// The live manager: set in Awake, cleared in OnDestroy. Main thread only.
  static inline CurrencyManager* Instance = nullptr;

  /// The success action of a "try" operation: no arguments, no result.
  using CurrencyCallBack = std::function<void()>;

  /// Seconds between counter ticks, and also the share of the amount one tick moves.
  static constexpr float updateHUD = 0.05f;

  enum class Currency { coins, gems, stars };
  /// A counter of the HUD should run from FROM to TO; a tick moves AMOUNT x updateHUD (at
  /// least 1), AMOUNT being the change it shows.
  struct Count {
    Currency currency = Currency::coins;
    int from = 0;
    int to = 0;
    int amount = 0;
    bool deduct = false;  ///< the counter steps down toward TO
  };
  enum class Sound { coinsAdd, coinsDeduct, gemsAdd, gemsDeduct };

  /// A balance change to count up on the HUD.
  Event<const Count&> countStarted;
  /// A currency sound to play.
  Event<Sound> soundDue;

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
  /// Reports a count of CURRENCY from the value shown (BALANCE less UNSHOWN) by DELTA.
  void StartCount(Currency currency, int balance, int unshown, int delta, int amount, bool deduct);
  void CallSuccess();

  CurrencyCallBack currencyCallBack;
  // Paid and not yet counted onto the HUD.
  int unshownCoins_ = 0;
  int unshownGems_ = 0;
  int unshownStars_ = 0;
};

}  // namespace td
