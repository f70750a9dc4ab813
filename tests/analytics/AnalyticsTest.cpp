// The analytics events as the event file holds them: the level numbers of a level's start and
// finish, the custom events (one JSON object a line, bad ones refused), an event too big for its
// buffer still whole, and the payout of a round recorded as it is paid.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analytics/CustomEvent.h"
#include "analytics/EconomyEvents.h"
#include "meta/MetaFixture.h"
#include "support/LogCapture.h"
#include "ui/LoopFixture.h"

namespace td {
namespace {

using test::LoopGame;
using json = nlohmann::json;

/// Every line of the game's event file, parsed (a line that is no JSON fails the test).
std::vector<json> Events(const LoopGame& game) {
  // The file is read again from its start on each call, so the result also holds whatever was
  // recorded earlier in the game. That is why the tests count back from the end or filter by name.
  std::ifstream in(game.service->eventPath());
  std::vector<json> events;
  std::string line;
  while (std::getline(in, line)) {
    // The last argument turns exceptions off: a bad line becomes a discarded value, which fails
    // the expectation below while the remaining lines are still read.
    events.push_back(json::parse(line, nullptr, false));
    EXPECT_FALSE(events.back().is_discarded()) << line;
  }
  return events;
}

TEST(AnalyticsEvents, StartAndFinishCarryTheLevelNumbersAsFiveDigitText) {
  LoopGame game;
  game.MakeLevel(1000.0f, {});
  // The number is padded with zeros to five digits, not cut to them: 0 gives "00000", 1 gives
  // "00001", and the six digits of 123456 stay whole.
  game.data->cur_lvl_number = 0;
  game.service->GameStart();
  game.PlayTo(92.5f);
  game.data->cur_lvl_number = 1;  // the results have counted the level
  game.service->GameFinish();
  game.data->cur_lvl_number = 123456;
  game.service->GameStart();
  const std::vector<json> events = Events(game);
  // An assertion, not an expectation: size() is unsigned, so with fewer than three events the
  // subtractions below would wrap round.
  ASSERT_GE(events.size(), 3u);
  const json& first = events[events.size() - 3];
  const json& finish = events[events.size() - 2];
  EXPECT_EQ(first["event"], "game_start");
  EXPECT_EQ(first["level_number"], "00000");
  EXPECT_EQ(finish["event"], "game_finish");
  EXPECT_EQ(finish["level_number"], "00001");
  EXPECT_EQ(finish["level_complete"], false);
  EXPECT_NEAR(finish["score"].get<double>(), 92.5, 0.01);
  EXPECT_EQ(events.back()["level_number"], "123456");
}

TEST(AnalyticsEvents, CustomEventsAreOneObjectALineAndAnythingElseIsRefused) {
  LoopGame game;
  LogCapture warnings;
  CustomEvent event("shop_seen");
  // The quotes and the line break in the value must be escaped in the file. A raw line break would
  // split the object over two lines, and Events would fail on both halves.
  event.Add("name", "a \"quoted\"\nname").Add("count", 3).Add("share", 0.25f).Add("new", true);
  game.service->GameCustom(event);
  game.service->GameCustom("not an object");
  // Each half is a valid object by itself; the text is refused because it would take two lines.
  // With the plain text above, that makes the two warnings counted below.
  game.service->GameCustom("{\"event\":\"two\"}\n{\"event\":\"lines\"}");
  EXPECT_EQ(warnings.Count(LogLevel::warning, "custom event"), 2);
  EXPECT_EQ(game.service->customEvents, 1);
  const json written = Events(game).back();
  EXPECT_EQ(written["event"], "shop_seen");
  EXPECT_EQ(written["name"], "a \"quoted\"\nname");
  EXPECT_EQ(written["count"], 3);
  // 0.25 has an exact binary form, so the float survives the way through text and compares equal
  // without a tolerance.
  EXPECT_EQ(written["share"], 0.25);
  EXPECT_EQ(written["new"], true);

  // More than an event holds: the fields that fit, still one whole object.
  CustomEvent big("big");
  // A hundred fields are meant to overflow the buffer; cut() then reports that some were left out,
  // while the text must still parse.
  for (int i = 0; i < 100; ++i) big.Add("field_" + std::to_string(i), i);
  EXPECT_TRUE(big.cut());
  const json parsed = json::parse(big.text(), nullptr, false);
  ASSERT_FALSE(parsed.is_discarded()) << big.text();
  EXPECT_EQ(parsed["event"], "big");
  // The size counts the "event" key too, so more than 10 means at least ten of the numbered fields
  // were kept.
  EXPECT_GT(parsed.size(), 10u);
  EXPECT_LE(big.text().size(), CustomEvent::kCapacity);
}

TEST(AnalyticsEvents, ARoundsPayoutIsRecordedWithTheBalancesAfterIt) {
  // Each percentage gets a game of its own, so exactly one payout is expected in each event file.
  for (const float percent : {100.0f, 60.0f}) {
    LoopGame game;
    game.MakeLevel(1000.0f, {{BombManager::BombType::gen, 2, 2}});
    game.data->cur_country = 0;
    // Level 7 is put in the slot being played, because a win moves that slot on: an event that
    // read the slot too late would carry another number.
    game.data->cur_lvl_ids(0, game.data->cur_stack_id[0]) = 7;
    game.PlayTo(percent);
    game.ingame->LevelFinish();
    std::vector<json> paid;
    for (const json& e : Events(game)) {
      if (e["event"] == "round_paid") paid.push_back(e);
    }
    ASSERT_EQ(paid.size(), 1u) << percent;
    const json& e = paid[0];
    EXPECT_EQ(e["grade"], percent >= 100.0f ? "won" : "failed");
    EXPECT_EQ(e["level"], 7) << "the level played, not the one the win moved the slot to";
    EXPECT_EQ(e["coins"], game.results->lastCoinsPaid);
    EXPECT_EQ(e["gems"], game.results->lastGemsPaid);
    // The bonus is what the payout adds to the coins earned in the round. Both bombs of the level
    // are unthrown, so it must be above zero.
    EXPECT_EQ(e["bomb_bonus"], game.results->lastCoinsPaid - game.data->GameCoins.Get());
    EXPECT_GT(e["bomb_bonus"].get<int>(), 0) << "two bombs were left";
    EXPECT_EQ(e["coins_balance"], game.data->coins.Get());
    EXPECT_EQ(e["levels_played"], game.data->cur_lvl_number.Get());
  }
}

TEST(AnalyticsEvents, UpgradesFurnitureAndIncomesAreRecordedAsTheyArePaid) {
  test::MetaGame game;
  // Gives the newest event only, so it has to be called straight after the action it checks,
  // before anything else is recorded.
  auto last = [&game] { return Events(game).back(); };
  game.data->wrenches[0] = 7;
  game.data->wrenchesChanged = true;
  game.upgrades->ShowUpgrades();
  game.upgrades->UpgradePrice(0);
  // The first call buys level 1 and the second level 2. The second costs 6 of the 7 wrenches,
  // which leaves 1 for the first.
  game.upgrades->UpgradePrice(0);
  const json second = last();
  EXPECT_EQ(second["event"], "purchase");
  EXPECT_EQ(second["item"], "upgrade");
  EXPECT_EQ(second["level"], 2);
  EXPECT_EQ(second["currency"], "wrenches");
  EXPECT_EQ(second["price"], 6) << "level 1 -> 2 costs 6 wrenches";

  // The reset is static, called on the class and not on this game's office, and it comes before
  // the office is prepared so that the day's income is still to be taken.
  OfficeManager::ResetIncomes();
  game.data->unlock_offices[0] = 1;
  game.data->coins = 1000;
  game.office->PrepareOffice();
  game.office->UpgradeOffice();  // the day's income first
  const json income = last();
  EXPECT_EQ(income["event"], "income_taken");
  EXPECT_EQ(income["amount"], 3);
  EXPECT_EQ(income["gems_balance"], game.data->gems.Get());
  // Read between the two calls, so the difference below is the price of the furniture alone.
  const int coins = game.data->coins;
  game.office->UpgradeOffice();  // then the first piece of furniture
  const json furniture = last();
  EXPECT_EQ(furniture["item"], "office_upgrade");
  EXPECT_EQ(furniture["level"], 1);
  EXPECT_EQ(furniture["price"], coins - game.data->coins.Get()) << "what was paid";
}

TEST(AnalyticsEvents, TheEconomysEventsNameWhatChangedHands) {
  LoopGame game;
  // These static calls are handed no game, yet their events land in this game's file, so the
  // fixture must exist first. They are written in call order, which puts the unlock fourth from
  // the end.
  EconomyEvents::UnlockTaken("map", 2);
  EconomyEvents::Purchase("upgrade", 1, 4, "coins", 1500);
  EconomyEvents::ChestOpened("country", 3, EconomyEvents::ChestPayout{120, 4, 0, 2, 1, 17});
  EconomyEvents::IncomeTaken("office", 5, "coins", 300);
  const std::vector<json> events = Events(game);
  ASSERT_GE(events.size(), 4u);
  const json& unlock = events[events.size() - 4];
  const json& purchase = events[events.size() - 3];
  const json& chest = events[events.size() - 2];
  const json& income = events.back();
  EXPECT_EQ(unlock["event"], "unlock_taken");
  EXPECT_EQ(unlock["feature"], "map");
  EXPECT_EQ(purchase["item"], "upgrade");
  EXPECT_EQ(purchase["level"], 4);
  EXPECT_EQ(purchase["price"], 1500);
  EXPECT_EQ(chest["chest"], "country");
  EXPECT_EQ(chest["skin"], 17);
  EXPECT_EQ(income["amount"], 300);
  // None of the four calls passes a balance, so the recording itself has to add it to each event.
  for (const json& e : {unlock, purchase, chest, income}) EXPECT_TRUE(e.contains("coins_balance")) << e.dump();
}

}  // namespace
}  // namespace td
