/*
 * Changes balances in GameData and runs the HUD counters that catch up with them. A payment is
 * added to the balance and to an unshown amount; showing it takes it off the unshown amount and
 * starts a repeating tick. Each tick moves a Count toward its end and cancels itself there. Adding
 * and deducting the same currency share one Count, so a new run overwrites the one before. Between
 * calls, the balance less the unshown amount is what the counter shows or is running to.
 */
#include "core/CurrencyManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "core/GameData.h"
#include "media/AudioManager.h"
#include "platform/system/Assert.h"
#include "ui/GameHUD.h"

namespace td {
namespace {

// A balance saturates instead of wrapping: a wrapped coin count would turn negative.
int SaturatingAdd(int balance, int64_t delta) {
  // The sum is made in 64 bits so that it cannot overflow before it is compared. Callers that
  // subtract widen the amount before negating it, because the smallest int has no positive
  // counterpart.
  const int64_t sum = static_cast<int64_t>(balance) + delta;
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

GameData& State() {
  TD_ASSERT(GameData::data != nullptr);
  return *GameData::data;
}

// The HUD and the sounds belong to the game scene; scenes without them (tests of other
// parts, a bare headless run) simply skip what they would show or play.
GameHUD* Hud() { return GameHUD::Instance; }
AudioManager* Audio() { return AudioManager::Instance; }

}  // namespace

void CurrencyManager::Awake() { Instance = this; }

// Clears the pointer only if it still names this object, so a manager destroyed after a newer one
// woke does not unset the newer one.
void CurrencyManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

// A tick moves a twentieth of the amount: 1000 gives steps of 50 and 20 ticks, about one second.
// An amount of 7 gives 0.35, cut to 0 and raised to 1, so it takes 7 ticks.
void CurrencyManager::StartCount(Count& count, int balance, int target, int amount) {
  count.cur = balance;
  count.end = target;
  // Truncated toward zero in floating point, and never a standstill.
  count.change = static_cast<int>(std::trunc(static_cast<float>(amount) * updateHUD));
  if (count.change == 0) count.change = 1;
}

// The payment must come first: the second call works out the shown value from a balance and an
// unshown amount that both already include it.
void CurrencyManager::AddCoins(int count, bool playSnd) {
  AddCoinsUnshown(count);
  ShowCoinsAdded(count, playSnd);
}

// Records what the balance really gained, not what was asked. With room for only 10 more, a count
// of 50 adds 10 to the unshown amount, so balance less unshown still equals the old shown value.
// The caller has to store the target itself.
int CurrencyManager::Deposit(int& unshown, int balance, int count, int& target) {
  target = SaturatingAdd(balance, count);
  const int added = target - balance;
  unshown = SaturatingAdd(unshown, added);
  return added;
}

void CurrencyManager::AddCoinsUnshown(int count) {
  int target = 0;
  Deposit(unshownCoins_, State().coins, count, target);
  State().coins = target;
}

void CurrencyManager::AddGemsUnshown(int count) {
  int target = 0;
  Deposit(unshownGems_, State().gems, count, target);
  State().gems = target;
}

void CurrencyManager::AddStarsUnshown(int count) {
  int target = 0;
  Deposit(unshownStars_, State().stars, count, target);
  State().stars = target;
}

// A count runs from what the counter shows (the balance less what is still unshown) to that
// plus COUNT; with nothing else unshown it ends on the balance.
void CurrencyManager::ShowCoinsAdded(int count, bool playSnd) {
  if (playSnd && Audio()) Audio()->PlayCoinsAdd();
  const int shown = SaturatingAdd(State().coins, -static_cast<int64_t>(unshownCoins_));
  // Limits the count to what is still unshown. With 150 coins of which 50 are unshown, the counter
  // starts at 100; a count of 80 is cut to 50 and the run ends at 150. Taking the bounds from both
  // sides of 0 keeps them in the order std::clamp needs, even if the unshown amount is negative.
  const int added = std::clamp(count, std::min(0, unshownCoins_), std::max(0, unshownCoins_));
  unshownCoins_ -= added;
  StartCount(coins_, shown, SaturatingAdd(shown, added), count);
  InvokeRepeating("AddCoinsHUD", &CurrencyManager::AddCoinsHUD, 0.0f, updateHUD);
}

void CurrencyManager::ShowGemsAdded(int count) {
  if (Audio()) Audio()->PlayGemsAdd();
  // Works from the stored balance, not from a run in progress, so a new count starts where the
  // previous one was due to end.
  const int shown = SaturatingAdd(State().gems, -static_cast<int64_t>(unshownGems_));
  const int added = std::clamp(count, std::min(0, unshownGems_), std::max(0, unshownGems_));
  unshownGems_ -= added;
  StartCount(gems_, shown, SaturatingAdd(shown, added), count);
  InvokeRepeating("AddGemsHUD", &CurrencyManager::AddGemsHUD, 0.0f, updateHUD);
}

void CurrencyManager::ShowStarsAdded(int count) {
  if (Audio()) Audio()->PlayGemsAdd();
  const int shown = SaturatingAdd(State().stars, -static_cast<int64_t>(unshownStars_));
  const int added = std::clamp(count, std::min(0, unshownStars_), std::max(0, unshownStars_));
  unshownStars_ -= added;
  StartCount(stars_, shown, SaturatingAdd(shown, added), count);
  InvokeRepeating("AddStarsHUD", &CurrencyManager::AddStarsHUD, 0.0f, updateHUD);
}

// Leaves the unshown amount alone and shifts the counter by the same difference as the balance.
// With 100 coins, 30 of them unshown, a price of 40 stores 60 and counts from 70 to 30; the 30 can
// still be counted on later.
void CurrencyManager::DeductCoins(int count) {
  if (Audio()) Audio()->PlayCoinsDeduct();
  const int balance = State().coins;
  const int target = SaturatingAdd(balance, -static_cast<int64_t>(count));
  const int shown = SaturatingAdd(balance, -static_cast<int64_t>(unshownCoins_));
  StartCount(coins_, shown, SaturatingAdd(shown, static_cast<int64_t>(target) - balance), count);
  InvokeRepeating("DeductCoinsHUD", &CurrencyManager::DeductCoinsHUD, 0.0f, updateHUD);
  State().coins = target;
}

void CurrencyManager::TryDeductCoins(int value, CurrencyCallBack success) {
  // Stored before the balance test, so a refused try leaves its action ready for NotEnoughSuccess.
  currencyCallBack = std::move(success);
  if (State().coins < value) return;
  DeductCoins(value);
  CallSuccess();
}

void CurrencyManager::AddGems(int count) {
  AddGemsUnshown(count);
  ShowGemsAdded(count);
}

void CurrencyManager::DeductGems(int count) {
  if (Audio()) Audio()->PlayGemsDeduct();
  const int balance = State().gems;
  const int target = SaturatingAdd(balance, -static_cast<int64_t>(count));
  const int shown = SaturatingAdd(balance, -static_cast<int64_t>(unshownGems_));
  StartCount(gems_, shown, SaturatingAdd(shown, static_cast<int64_t>(target) - balance), count);
  InvokeRepeating("DeductGemsHUD", &CurrencyManager::DeductGemsHUD, 0.0f, updateHUD);
  State().gems = target;
}

void CurrencyManager::TryDeductGems(int value, CurrencyCallBack success) {
  currencyCallBack = std::move(success);
  if (State().gems < value) return;
  // The price is taken before the action runs, so the action sees the reduced balance.
  DeductGems(value);
  CallSuccess();
}

void CurrencyManager::AddStars(int count) {
  AddStarsUnshown(count);
  ShowStarsAdded(count);
}

void CurrencyManager::AddWrenches(int count, int id) {
  GameData& state = State();
  TD_ASSERT(id >= 0 && static_cast<size_t>(id) < state.wrenches.size());
  if (Audio()) Audio()->PlayGemsAdd();
  // Wrenches have no Count and no unshown amount; the flag set below marks that the stock changed.
  state.wrenches[static_cast<size_t>(id)] = SaturatingAdd(state.wrenches[static_cast<size_t>(id)], count);
  state.wrenchesChanged = true;
}

// Does not test the stock; TryDeductWrenches does that before it calls here.
void CurrencyManager::DeductWrenches(int count, int id) {
  GameData& state = State();
  TD_ASSERT(id >= 0 && static_cast<size_t>(id) < state.wrenches.size());
  state.wrenches[static_cast<size_t>(id)] =
      SaturatingAdd(state.wrenches[static_cast<size_t>(id)], -static_cast<int64_t>(count));
  state.wrenchesChanged = true;
}

void CurrencyManager::TryDeductWrenches(int value, int id, CurrencyCallBack success) {
  currencyCallBack = std::move(success);
  GameData& state = State();
  TD_ASSERT(id >= 0 && static_cast<size_t>(id) < state.wrenches.size());
  if (state.wrenches[static_cast<size_t>(id)] < value) return;
  DeductWrenches(value, id);
  CallSuccess();
}

// Runs the stored action without touching a balance. The action is not cleared by running, so it
// stays until the next try replaces it.
void CurrencyManager::NotEnoughSuccess() { CallSuccess(); }

void CurrencyManager::CallSuccess() {
  // Through a copy: the action may start another "try" that replaces the stored one while
  // it is still running.
  if (!currencyCallBack) return;
  const CurrencyCallBack action = currencyCallBack;
  action();
}

// The ticks. While the shown value has not reached its end it is shown; the tick that gets
// there shows the stored balance and stops every tick of its name.
void CurrencyManager::AddCoinsHUD() {
  // From 100 to 150 the step is 2: ticks show 102 up to 148, and the 25th reaches 150 and stops.
  coins_.cur = SaturatingAdd(coins_.cur, coins_.change);
  if (coins_.cur < coins_.end) {
    if (Hud()) Hud()->UpdateCoins(coins_.cur);
    return;
  }
  // Shows the end and not cur, since the last step may overshoot. While some coins are still
  // unshown, that end differs from the stored balance.
  if (Hud()) Hud()->UpdateCoins(coins_.end);
  CancelInvoke("AddCoinsHUD");
}

void CurrencyManager::DeductCoinsHUD() {
  coins_.cur = SaturatingAdd(coins_.cur, -static_cast<int64_t>(coins_.change));
  // The test is mirrored because the value falls: from 70 to 30 in steps of 2, the 20th tick
  // reaches the end.
  if (coins_.end < coins_.cur) {
    if (Hud()) Hud()->UpdateCoins(coins_.cur);
    return;
  }
  if (Hud()) Hud()->UpdateCoins(coins_.end);
  CancelInvoke("DeductCoinsHUD");
}

void CurrencyManager::AddGemsHUD() {
  gems_.cur = SaturatingAdd(gems_.cur, gems_.change);
  if (gems_.cur < gems_.end) {
    if (Hud()) Hud()->UpdateGems(gems_.cur);
    return;
  }
  if (Hud()) Hud()->UpdateGems(gems_.end);
  CancelInvoke("AddGemsHUD");
}

void CurrencyManager::DeductGemsHUD() {
  gems_.cur = SaturatingAdd(gems_.cur, -static_cast<int64_t>(gems_.change));
  if (gems_.end < gems_.cur) {
    if (Hud()) Hud()->UpdateGems(gems_.cur);
    return;
  }
  if (Hud()) Hud()->UpdateGems(gems_.end);
  CancelInvoke("DeductGemsHUD");
}

void CurrencyManager::AddStarsHUD() {
  // This is the only tick that works on stars_, as stars have no deduct run.
  stars_.cur = SaturatingAdd(stars_.cur, stars_.change);
  if (stars_.cur < stars_.end) {
    if (Hud()) Hud()->UpdateStars(stars_.cur);
    return;
  }
  if (Hud()) Hud()->UpdateStars(stars_.end);
  CancelInvoke("AddStarsHUD");
}

}  // namespace td
