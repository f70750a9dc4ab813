#include "core/CurrencyManager.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "core/GameData.h"
#include "platform/system/Assert.h"

namespace td {
namespace {

// A balance saturates instead of wrapping: a wrapped coin count would turn negative.
int SaturatingAdd(int balance, int64_t delta) {
  const int64_t sum = static_cast<int64_t>(balance) + delta;
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

GameData& State() {
  TD_ASSERT(GameData::data != nullptr);
  return *GameData::data;
}

/// Pays COUNT into BALANCE (saturating) and adds what was really paid to UNSHOWN.
int Deposit(int& unshown, int balance, int count) {
  const int target = SaturatingAdd(balance, count);
  unshown = SaturatingAdd(unshown, static_cast<int64_t>(target) - balance);
  return target;
}

/// What of COUNT is still unshown: a show counts no further than what was paid.
int TakeUnshown(int& unshown, int count) {
  const int taken = std::clamp(count, std::min(0, unshown), std::max(0, unshown));
  unshown -= taken;
  return taken;
}

}  // namespace

void CurrencyManager::Awake() { Instance = this; }

void CurrencyManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void CurrencyManager::StartCount(Currency currency, int balance, int unshown, int delta, int amount, bool deduct) {
  const int shown = SaturatingAdd(balance, -static_cast<int64_t>(unshown));
  countStarted.Raise(Count{currency, shown, SaturatingAdd(shown, delta), amount, deduct});
}

void CurrencyManager::AddCoins(int count, bool playSnd) {
  AddCoinsUnshown(count);
  ShowCoinsAdded(count, playSnd);
}

void CurrencyManager::AddCoinsUnshown(int count) { State().coins = Deposit(unshownCoins_, State().coins, count); }
void CurrencyManager::AddGemsUnshown(int count) { State().gems = Deposit(unshownGems_, State().gems, count); }
void CurrencyManager::AddStarsUnshown(int count) { State().stars = Deposit(unshownStars_, State().stars, count); }

// A count runs from what the counter shows (the balance less what is still unshown) to that
// plus COUNT; with nothing else unshown it ends on the balance.
void CurrencyManager::ShowCoinsAdded(int count, bool playSnd) {
  if (playSnd) soundDue.Raise(Sound::coinsAdd);
  const int added = TakeUnshown(unshownCoins_, count);
  StartCount(Currency::coins, State().coins, unshownCoins_ + added, added, count, false);
}

void CurrencyManager::ShowGemsAdded(int count) {
  soundDue.Raise(Sound::gemsAdd);
  const int added = TakeUnshown(unshownGems_, count);
  StartCount(Currency::gems, State().gems, unshownGems_ + added, added, count, false);
}

void CurrencyManager::ShowStarsAdded(int count) {
  soundDue.Raise(Sound::gemsAdd);
  const int added = TakeUnshown(unshownStars_, count);
  StartCount(Currency::stars, State().stars, unshownStars_ + added, added, count, false);
}

void CurrencyManager::DeductCoins(int count) {
  soundDue.Raise(Sound::coinsDeduct);
  const int balance = State().coins;
  const int target = SaturatingAdd(balance, -static_cast<int64_t>(count));
  State().coins = target;
  StartCount(Currency::coins, balance, unshownCoins_, target - balance, count, true);
}

void CurrencyManager::TryDeductCoins(int value, CurrencyCallBack success) {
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
  soundDue.Raise(Sound::gemsDeduct);
  const int balance = State().gems;
  const int target = SaturatingAdd(balance, -static_cast<int64_t>(count));
  State().gems = target;
  StartCount(Currency::gems, balance, unshownGems_, target - balance, count, true);
}

void CurrencyManager::TryDeductGems(int value, CurrencyCallBack success) {
  currencyCallBack = std::move(success);
  if (State().gems < value) return;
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
  soundDue.Raise(Sound::gemsAdd);
  state.wrenches[static_cast<size_t>(id)] = SaturatingAdd(state.wrenches[static_cast<size_t>(id)], count);
  state.wrenchesChanged = true;
}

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

void CurrencyManager::NotEnoughSuccess() { CallSuccess(); }

void CurrencyManager::CallSuccess() {
  // Through a copy: the action may start another "try" that replaces the stored one while
  // it is still running.
  if (!currencyCallBack) return;
  const CurrencyCallBack action = currencyCallBack;
  action();
}

}  // namespace td
