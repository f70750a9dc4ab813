// Currency operations: balances change at once, the HUD counters count toward them in ticks
// of 0.05 s, sounds are asked for as the table says, and the "try" operations pay only
// when the balance covers the price.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "core/CurrencyManager.h"
#include "core/GameSceneFixture.h"

namespace td {
namespace {

using Sound = AudioManager::Sound;

// The save folder is declared before the game, so it exists when the game is built and is
// destroyed after it. The references below point into that game.
class CurrencyManagerTest : public ::testing::Test {
 protected:
  StorageFolder folder;
  CoreGame game;
  GameData& data = *game.data;
  CurrencyManager& currency = *game.currency;

  /// Steps frames of 0.01 s until the counter stops changing (or SECONDS pass); returns every
  /// value it showed, in order, and the time from its first refresh to its last.
  std::vector<int> Watch(const GameHUD::Counter& counter, float& span, float seconds = 3.0f) {
    std::vector<int> shown;
    int refreshes = counter.refreshes;
    double first = -1.0, last = -1.0;
    // Runs for the full time, 300 frames by default, and collects a value for each refresh.
    // Keeping on after the last tick means that a counter which ticks too often is noticed as
    // well.
    for (int frame = 0; frame < static_cast<int>(seconds * 100); ++frame) {
      game.scene.Frame(0.01f);
      while (refreshes < counter.refreshes) {  // one refresh per tick
        ++refreshes;
        shown.push_back(counter.value);
        if (first < 0) first = Time::time();
        last = Time::time();
      }
    }
    // With no refresh both times are still -1, so the span is 0 and the list is empty.
    span = static_cast<float>(last - first);
    return shown;
  }
};

TEST_F(CurrencyManagerTest, AddingTenCoinsCountsUpOneByOne) {
  data.coins = 200;
  currency.AddCoins(10, true);
  EXPECT_EQ(data.coins, 210);  // at once, before any tick
  EXPECT_EQ(game.audio->requests(Sound::coinsAdd), 1);
  float span = 0;
  const std::vector<int> shown = Watch(game.hud->coinsCounter(), span);
  EXPECT_EQ(shown, (std::vector<int>{201, 202, 203, 204, 205, 206, 207, 208, 209, 210}));
  // Ten ticks have nine gaps between them, 9 * 0.05 = 0.45 s. The tolerance is just over one frame
  // of 0.01 s, since a tick can only show on a frame.
  EXPECT_NEAR(span, 0.45f, 0.011f);
  EXPECT_EQ(game.hud->coinsCounter().text, "210");
  EXPECT_FALSE(currency.IsInvoking("AddCoinsHUD"));
}

TEST_F(CurrencyManagerTest, AThousandCoinsCountInStepsOfFifty) {
  data.coins = 500;
  currency.AddCoins(1000, false);
  EXPECT_EQ(game.audio->totalRequests(), 0);
  float span = 0;
  const std::vector<int> shown = Watch(game.hud->coinsCounter(), span);
  ASSERT_EQ(shown.size(), 20u);
  for (size_t i = 0; i + 1 < shown.size(); ++i) EXPECT_EQ(shown[i], 500 + 50 * static_cast<int>(i + 1));
  EXPECT_EQ(shown.back(), 1500);
  EXPECT_EQ(game.hud->coinsCounter().text, "1 500");
  EXPECT_NEAR(span, 0.95f, 0.011f);
}

// Each operation runs with each amount in the same game, so request counts are compared with the
// value just before the call. The balance is set back to 5000 each time, which also keeps the
// deductions above zero.
TEST_F(CurrencyManagerTest, EveryCountEndsOnTheBalanceAfterTheRightNumberOfTicks) {
  struct Operation {
    const char* name;
    std::function<void(int)> run;
    const GameHUD::Counter& (GameHUD::*counter)() const;
    SavedValue<int, ProtectedInt> GameData::*balance;
    int sign;
    Sound sound;
  };
  const Operation operations[] = {
      {"AddCoins", [&](int n) { currency.AddCoins(n, true); }, &GameHUD::coinsCounter, &GameData::coins, 1,
       Sound::coinsAdd},
      {"DeductCoins", [&](int n) { currency.DeductCoins(n); }, &GameHUD::coinsCounter, &GameData::coins, -1,
       Sound::coinsDeduct},
      {"AddGems", [&](int n) { currency.AddGems(n); }, &GameHUD::gemsCounter, &GameData::gems, 1, Sound::gemsAdd},
      {"DeductGems", [&](int n) { currency.DeductGems(n); }, &GameHUD::gemsCounter, &GameData::gems, -1,
       Sound::gemsDeduct},
      {"AddStars", [&](int n) { currency.AddStars(n); }, &GameHUD::starsCounter, &GameData::stars, 1, Sound::gemsAdd},
  };
  // Amount -> ticks: one per unit below 20, up to 39 for 39, then 20 or 21.
  const struct {
    // The step is the amount divided by 20 in whole numbers, but at least 1. So 39 counts by 1 in
    // 39 ticks, 40 counts by 2 in 20, and 1001 counts by 50 for 20 ticks and needs one more for
    // the last 1. An amount of 0 still refreshes once.
    int amount;
    int ticks;
  } amounts[] = {{1, 1}, {19, 19}, {20, 20}, {39, 39}, {40, 20}, {1000, 20}, {1001, 21}, {0, 1}};
  for (const Operation& operation : operations) {
    for (const auto& amount : amounts) {
      SCOPED_TRACE(std::string(operation.name) + " " + std::to_string(amount.amount));
      data.*operation.balance = 5000;
      const int requests = game.audio->requests(operation.sound);
      operation.run(amount.amount);
      const int expected = 5000 + operation.sign * amount.amount;
      EXPECT_EQ(data.*operation.balance, expected);
      EXPECT_EQ(game.audio->requests(operation.sound), requests + 1);
      float span = 0;
      // Two seconds are enough for the longest count: 39 ticks have 38 gaps, 38 * 0.05 = 1.9 s.
      const std::vector<int> shown = Watch((*game.hud.*operation.counter)(), span, 2.0f);
      ASSERT_EQ(static_cast<int>(shown.size()), amount.ticks);
      EXPECT_EQ(shown.back(), expected);
      for (size_t i = 1; i < shown.size(); ++i) {
        EXPECT_EQ(operation.sign > 0 ? shown[i] > shown[i - 1] : shown[i] < shown[i - 1], true) << i;
      }
    }
  }
}

// The counter had only reached 2 of 10 when the second add came. It then jumps to the stored
// balance of 10 and goes on from there, so the values in between are never shown.
TEST_F(CurrencyManagerTest, ASecondAddWhileCountingRestartsFromTheStoredBalance) {
  data.coins = 0;
  currency.AddCoins(10, false);
  game.scene.Frame(0.01f);  // first tick: 1
  game.scene.Frame(0.05f);  // second tick: 2
  EXPECT_EQ(game.hud->coinsCounter().value, 2);
  currency.AddCoins(10, false);  // counts from the stored 10 toward 20, with a second tick running
  EXPECT_EQ(data.coins, 20);
  float span = 0;
  const std::vector<int> shown = Watch(game.hud->coinsCounter(), span);
  ASSERT_FALSE(shown.empty());
  EXPECT_GT(shown.front(), 10);
  EXPECT_EQ(shown.back(), 20);
  EXPECT_FALSE(currency.IsInvoking("AddCoinsHUD"));  // both ticks stopped together
}

// A try that is covered pays and runs its action at once; one that falls short changes nothing and
// runs nothing. Wrenches set their changed flag, where coins and gems ask for a sound and refresh
// a counter.
TEST_F(CurrencyManagerTest, TryOperationsPayOnlyWhatTheBalanceCovers) {
  struct Case {
    const char* name;
    std::function<void()> setBalance;
    std::function<void(CurrencyManager::CurrencyCallBack)> tryPay;
    std::function<int()> balance;
    int expectedAfter;  ///< -1: unchanged
    bool paid;
  };
  const Case cases[] = {
      {"coins short", [&] { data.coins = 99; }, [&](auto cb) { currency.TryDeductCoins(100, cb); },
       [&] { return int(data.coins); }, 99, false},
      {"coins exact", [&] { data.coins = 100; }, [&](auto cb) { currency.TryDeductCoins(100, cb); },
       [&] { return int(data.coins); }, 0, true},
      {"gems short", [&] { data.gems = 24; }, [&](auto cb) { currency.TryDeductGems(25, cb); },
       [&] { return int(data.gems); }, 24, false},
      {"gems enough", [&] { data.gems = 30; }, [&](auto cb) { currency.TryDeductGems(25, cb); },
       [&] { return int(data.gems); }, 5, true},
      {"wrenches short", [&] { data.wrenches[2] = 4; }, [&](auto cb) { currency.TryDeductWrenches(5, 2, cb); },
       [&] { return int(data.wrenches[2]); }, 4, false},
      {"wrenches exact", [&] { data.wrenches[2] = 5; }, [&](auto cb) { currency.TryDeductWrenches(5, 2, cb); },
       [&] { return int(data.wrenches[2]); }, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setBalance();
    data.wrenchesChanged = false;
    // Sixty frames of 0.05 s make three seconds. Without this wait, ticks left from the previous
    // case would be counted among the refreshes of this one.
    for (int i = 0; i < 60; ++i) game.scene.Frame(0.05f);  // let earlier counts finish
    const int sounds = game.audio->totalRequests();
    const int refreshes = game.hud->coinsCounter().refreshes + game.hud->gemsCounter().refreshes;
    int calls = 0;
    c.tryPay([&calls] { ++calls; });
    EXPECT_EQ(c.balance(), c.expectedAfter);
    EXPECT_EQ(calls, c.paid ? 1 : 0);
    const bool wrenches = std::string(c.name).find("wrenches") == 0;
    EXPECT_EQ(game.audio->totalRequests(), sounds + (c.paid && !wrenches ? 1 : 0));
    EXPECT_EQ(data.wrenchesChanged, c.paid && wrenches);
    // One short frame is enough for the first tick of a paid count, so exactly one more refresh is
    // expected.
    game.scene.Frame(0.01f);
    EXPECT_EQ(game.hud->coinsCounter().refreshes + game.hud->gemsCounter().refreshes,
              refreshes + (c.paid && !wrenches ? 1 : 0));
    // The stored action is the last try's, paid or not.
    currency.NotEnoughSuccess();
    // A paid try has now run its action twice, once by itself and once through the call above. A
    // try that fell short has run it only here.
    EXPECT_EQ(calls, c.paid ? 2 : 1);
  }
}

TEST_F(CurrencyManagerTest, WrenchesChangeWithoutACounter) {
  currency.AddWrenches(7, 3);
  EXPECT_EQ(data.wrenches[3], 7);
  EXPECT_TRUE(data.wrenchesChanged);
  EXPECT_EQ(game.audio->requests(Sound::gemsAdd), 1);
  data.wrenchesChanged = false;
  // Taking 10 from 7 leaves -3: unlike the try operation, this one does not look at the balance
  // first. It also asks for no sound, so the total stays at the one from adding.
  currency.DeductWrenches(10, 3);  // no check
  EXPECT_EQ(data.wrenches[3], -3);
  EXPECT_TRUE(data.wrenchesChanged);
  EXPECT_EQ(game.audio->totalRequests(), 1);
  EXPECT_FALSE(currency.IsInvoking());
}

// The inner try stores its own action while the outer one is still running. The outer action reads
// its captured text after that, so it has to stay alive until it returns; the final "x" shows that
// the capture was still intact.
TEST_F(CurrencyManagerTest, ASuccessActionMayStartAnotherTry) {
  data.coins = 100;
  data.gems = 100;
  std::string trail;
  const std::string big(64, 'x');  // a capture too big for the inline buffer
  currency.TryDeductCoins(10, [&, big] {
    trail += "coins;";
    currency.TryDeductGems(10, [&] { trail += "gems;"; });
    trail += big.substr(0, 1);
  });
  EXPECT_EQ(trail, "coins;gems;x");
  EXPECT_EQ(data.coins, 90);
  EXPECT_EQ(data.gems, 90);
}

// Adding 1000 to a balance 5 below the largest int would overflow, so the sum stops at the limit.
// The counter must end there too and not run past it.
TEST_F(CurrencyManagerTest, BalancesSaturateInsteadOfWrapping) {
  data.coins = std::numeric_limits<int>::max() - 5;
  currency.AddCoins(1000, false);
  EXPECT_EQ(data.coins, std::numeric_limits<int>::max());
  float span = 0;
  const std::vector<int> shown = Watch(game.hud->coinsCounter(), span);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), std::numeric_limits<int>::max());
}

// One operation on each of the four currencies, so the save is expected to write four values, one
// for each that changed.
TEST_F(CurrencyManagerTest, ChangesAreSavedWithTheNextSave) {
  currency.AddCoins(25, false);
  currency.AddGems(4);
  currency.AddStars(9);
  currency.AddWrenches(2, 0);
  ASSERT_TRUE(data.Save(false));
  EXPECT_EQ(data.saveStore().valuesWritten(), 4);
}

}  // namespace
}  // namespace td

namespace td {
namespace {

// Paying and showing are separate here: the unshown calls change the balances silently, and each
// ShowCoinsAdded moves the counter a part of the way toward the balance.
TEST_F(CurrencyManagerTest, AnUnshownPaymentIsThereAtOnceAndCountsUpOnlyWhenShownInParts) {
  data.coins = 100;
  currency.AddCoinsUnshown(30);
  currency.AddGemsUnshown(4);
  currency.AddStarsUnshown(7);
  EXPECT_EQ(data.coins, 130);
  EXPECT_EQ(data.gems, 4);
  EXPECT_EQ(data.stars, 7);
  float span = 0;
  EXPECT_TRUE(Watch(game.hud->coinsCounter(), span, 0.5f).empty());  // nothing shows yet
  EXPECT_EQ(game.audio->totalRequests(), 0);

  currency.ShowCoinsAdded(20, true);  // the round's coins, then the bonus
  std::vector<int> shown = Watch(game.hud->coinsCounter(), span);
  // The counter starts from the 100 shown before the payment, not from the stored 130. Twenty
  // coins count by 1, so the first value is 101 and the last 120, which leaves 10 for the next
  // call.
  EXPECT_EQ(shown.front(), 101);
  EXPECT_EQ(shown.back(), 120);
  currency.ShowCoinsAdded(10, false);
  shown = Watch(game.hud->coinsCounter(), span);
  EXPECT_EQ(shown.back(), 130);
  EXPECT_EQ(data.coins, 130);          // showing pays nothing more
  currency.ShowCoinsAdded(10, false);  // more than is left to show counts no further
  shown = Watch(game.hud->coinsCounter(), span);
  EXPECT_EQ(shown.back(), 130);
  // Three calls showed coins, but only the first passed true, so there is one request for the
  // sound.
  EXPECT_EQ(game.audio->requests(Sound::coinsAdd), 1);
}

}  // namespace
}  // namespace td
