// The day check on network time from a loopback server: the first day, the next day, the same
// day, a skipped day, a date going back, a time zone that moves midnight; the new day resets
// every daily value; offline (no servers, or none answering) no day passes, whatever the device
// clock says.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/CalendarDate.h"
#include "meta/DaysFixture.h"
#include "support/LogCapture.h"

namespace td::test {
namespace {

/// Seconds since 1970 UTC at HOUR:00 on DATE.
double At(const CalendarDate& date, int hour = 12) {
  return static_cast<double>(CalendarDate::DaysBetween({1970, 1, 1}, date)) * 86400.0 + hour * 3600.0;
}

/// Every daily value away from what a new day sets, and the array flags down.
void SpendTheDay(GameData& data) {
  data.show_help = 2;
  data.free_coins = 0;
  data.free_gems = 0;
  data.reward_ret_chest_opened = true;
  for (ProtectedBool& income : data.office_incomes) income = false;
  data.office_incomesChanged = false;
  std::fill(data.daily_tasks.begin(), data.daily_tasks.end(), 3);
  data.daily_tasksChanged = false;
  data.daily_ads_upgrade_id = 2;
}

/// Whether a new day ran since SpendTheDay, checking that it reset every value when it did.
bool NewDayRan(const GameData& data) {
  if (data.free_coins == 0) {
    EXPECT_EQ(data.free_gems, 0);
    EXPECT_EQ(data.show_help, 2);
    EXPECT_FALSE(data.office_incomesChanged);
    EXPECT_FALSE(data.daily_tasksChanged);
    return false;
  }
  EXPECT_EQ(data.show_help, 0);
  EXPECT_EQ(data.free_coins, 3);
  EXPECT_EQ(data.free_gems, 1);
  EXPECT_FALSE(data.reward_ret_chest_opened);
  EXPECT_TRUE(std::all_of(data.office_incomes.begin(), data.office_incomes.end(), [](bool on) { return on; }))
      << "every room's income waits, rooms not yet opened included";
  EXPECT_TRUE(data.office_incomesChanged);
  EXPECT_TRUE(std::all_of(data.daily_tasks.begin(), data.daily_tasks.end(), [](int won) { return won == 0; }));
  EXPECT_TRUE(data.daily_tasksChanged);
  EXPECT_EQ(data.daily_ads_upgrade_id, -1);
  return true;
}

TEST(DaysManager, TheDayCheckCountsCalendarDaysByNetworkTime) {
  const struct {
    const char* what;
    int64_t lastDay;
    int days;
    CalendarDate today;  ///< the server's date, at noon UTC
    int64_t zoneOffset;
    int expectedDays;
    int64_t expectedLastDay;
    bool newDay;
  } cases[] = {
      {"first launch", 0, 4, {2024, 1, 1}, 0, 0, 20240101, true},
      {"the next day", 20231231, 4, {2024, 1, 1}, 0, 5, 20240101, true},
      {"the next day, a leap day", 20240228, 1, {2024, 2, 29}, 0, 2, 20240229, true},
      {"the same day", 20240101, 4, {2024, 1, 1}, 0, 4, 20240101, false},
      {"a day skipped", 20231230, 4, {2024, 1, 1}, 0, 0, 20240101, true},
      {"the date went back", 20240105, 4, {2024, 1, 1}, 0, 0, 20240101, false},
      {"noon UTC is past midnight in UTC+13", 20240101, 4, {2024, 1, 1}, 13 * 3600, 5, 20240102, true},
      {"a last day that is no date", 20241399, 4, {2024, 1, 1}, 0, 0, 20240101, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackTimeServer server;
    server.SetTime(At(c.today));
    DaysGame game({Server(server)});
    game.clock.offset = c.zoneOffset;
    game.clock.utc = At(c.today) + 10 * 86400.0;  // the device clock is never counted
    game.data->last_day = c.lastDay;
    game.data->days = c.days;
    SpendTheDay(*game.data);
    game.Step();
    ASSERT_TRUE(game.AwaitReply());
    ASSERT_TRUE(game.ntp->timeSynced());
    EXPECT_EQ(game.data->days, c.expectedDays);
    EXPECT_EQ(game.data->last_day, c.expectedLastDay);
    EXPECT_EQ(NewDayRan(*game.data), c.newDay);

    // The menu's check later the same day changes nothing more.
    SpendTheDay(*game.data);
    game.manager->TryUpdateDays();
    EXPECT_EQ(game.data->days, c.expectedDays);
    EXPECT_FALSE(NewDayRan(*game.data));
  }
}

TEST(DaysManager, TheMenusCheckSeesMidnightPassOnTheUptime) {
  LoopbackTimeServer server;
  server.SetTime(At({2024, 3, 9}, 23) + 3590.0);  // ten seconds to midnight
  DaysGame game({Server(server)});
  game.data->last_day = 20240309;
  game.data->days = 1;
  game.Step();
  ASSERT_TRUE(game.AwaitReply());
  SpendTheDay(*game.data);
  game.manager->TryUpdateDays();
  EXPECT_FALSE(NewDayRan(*game.data));
  game.Simulate(15.0);
  game.manager->TryUpdateDays();
  EXPECT_TRUE(NewDayRan(*game.data));
  EXPECT_EQ(game.data->days, 2);
  EXPECT_EQ(game.data->last_day, 20240310);
  EXPECT_EQ(server.requests(), 1) << "a synchronised check asks no server";
}

TEST(DaysManager, OfflineAllDayNoDayPasses) {
  LoopbackTimeServer silent;
  silent.SetAnswers({LoopbackTimeServer::Answer::silent});
  for (const bool anyServer : {false, true}) {
    SCOPED_TRACE(anyServer ? "a server that never answers" : "no servers");
    DaysGame game(anyServer ? std::vector<TimeServer>{Server(silent)} : std::vector<TimeServer>{});
    game.clock.utc = At({2024, 1, 2});
    game.data->last_day = 20240101;
    game.data->days = 3;
    SpendTheDay(*game.data);
    for (int hour = 0; hour < 24; ++hour) {
      game.manager->TryUpdateDays();
      game.Simulate(4.0);
      game.clock.utc += 3600.0;
    }
    EXPECT_FALSE(game.ntp->timeSynced());
    EXPECT_FALSE(NewDayRan(*game.data));
    EXPECT_EQ(game.data->days, 3);
    EXPECT_EQ(game.data->last_day, 20240101);
  }
}

}  // namespace
}  // namespace td::test
