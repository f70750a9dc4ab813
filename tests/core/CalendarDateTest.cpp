// The "last_day" encoding: exact round trips, date order, day steps across months, years
// and leap days, and rejection of numbers that are no date.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/CalendarDate.h"

namespace td {
namespace {

TEST(CalendarDateTest, RoundTripsAndComparesInDateOrder) {
  // Listed from earliest to latest, because each date is compared with the one before it, both as
  // a date and as an encoded number.
  const CalendarDate dates[] = {{1999, 12, 31}, {2000, 2, 29},  {2024, 2, 29},
                                {2026, 1, 1},   {2026, 12, 23}, {9999, 12, 31}};
  for (size_t i = 0; i < std::size(dates); ++i) {
    const auto decoded = CalendarDate::Decode(dates[i].Encode());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, dates[i]);
    if (i > 0) {
      EXPECT_LT(dates[i - 1], dates[i]);
      EXPECT_LT(dates[i - 1].Encode(), dates[i].Encode());
    }
  }
  // The digits read as year, month and day: 2026 * 10000 + 12 * 100 + 23.
  EXPECT_EQ((CalendarDate{2026, 12, 23}.Encode()), 20261223);
}

// Each row is checked both ways, adding the days and counting them between the two dates. 2024 has
// a 29 February, while 2023 and 2100 do not, as a century year is a leap year only when 400
// divides it.
TEST(CalendarDateTest, StepsByDays) {
  const struct {
    CalendarDate from;
    int days;
    CalendarDate to;
  } cases[] = {
      {{2026, 1, 31}, 1, {2026, 2, 1}},      {{2024, 2, 28}, 1, {2024, 2, 29}},  {{2023, 2, 28}, 1, {2023, 3, 1}},
      {{2026, 12, 31}, 1, {2027, 1, 1}},     {{2027, 1, 1}, -1, {2026, 12, 31}}, {{2024, 3, 1}, -1, {2024, 2, 29}},
      {{2026, 12, 23}, 365, {2027, 12, 23}}, {{2100, 2, 28}, 1, {2100, 3, 1}},   {{2026, 5, 5}, 0, {2026, 5, 5}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.from.AddDays(c.days), c.to) << c.from.Encode() << " + " << c.days;
    EXPECT_EQ(CalendarDate::DaysBetween(c.from, c.to), c.days) << c.from.Encode();
  }
}

TEST(CalendarDateTest, AtSecondsTakesTheDayTheMomentFallsIn) {
  // Moments before 1970 must round down to their day. Second -1 belongs to 31 December 1969, but
  // -1 / 86400 in integer division gives 0, which would be 1 January 1970.
  const struct {
    int64_t seconds;
    CalendarDate date;
  } cases[] = {
      {0, {1970, 1, 1}},        {86399, {1970, 1, 1}},        {-1, {1969, 12, 31}},       {-86400, {1969, 12, 31}},
      {-86401, {1969, 12, 30}}, {1704067199, {2023, 12, 31}}, {1704067200, {2024, 1, 1}}, {2085978496, {2036, 2, 7}},
  };
  for (const auto& c : cases) EXPECT_EQ(CalendarDate::AtSeconds(c.seconds), c.date) << c.seconds;
}

TEST(CalendarDateTest, RejectsNumbersThatAreNoDate) {
  // Besides zero and a negative number, these are 29 February in a common year, month 13, day 0,
  // 31 April, year 10000 and year 0.
  for (int64_t encoded : {int64_t{0}, int64_t{-20260101}, int64_t{20230229}, int64_t{20231301}, int64_t{20230100},
                          int64_t{20230431}, int64_t{100000101}, int64_t{101}}) {
    EXPECT_FALSE(CalendarDate::Decode(encoded).has_value()) << encoded;
  }
}

TEST(CalendarDateTest, FromLocalTimeUsesTheTimeZone) {
  const char* saved = std::getenv("TZ");
  // Copied before the first setenv, which may invalidate the text getenv returned. The old pointer
  // is used afterwards only to tell whether the variable was set.
  const std::string previous = saved != nullptr ? saved : "";
  setenv("TZ", "UTC0", 1);
  tzset();
  EXPECT_EQ(CalendarDate::FromLocalTime(3600), (CalendarDate{1970, 1, 1}));
  setenv("TZ", "EST5", 1);  // five hours behind: 01:00 UTC is the evening before
  tzset();
  EXPECT_EQ(CalendarDate::FromLocalTime(3600), (CalendarDate{1969, 12, 31}));
  // An unset TZ and an empty one can mean different zones, so an unset variable is removed again.
  // The last tzset makes the C library take up the restored zone for the tests that follow.
  if (saved != nullptr) {
    setenv("TZ", previous.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
}  // namespace td
