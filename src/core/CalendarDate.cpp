/*
 * Converts dates between three forms: the struct's plain fields, the decimal save number and the
 * day count of std::chrono. Day arithmetic goes through the day count, which takes care of month
 * lengths and leap years.
 */
#include "core/CalendarDate.h"

#include <chrono>

namespace td {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

constexpr int64_t kYearFactor = 10000;
constexpr int64_t kMonthFactor = 100;
constexpr int kMinYear = 1;
constexpr int kMaxYear = 9999;  // keeps the encoding at eight digits

year_month_day ToChrono(const CalendarDate& date) {
  return year_month_day{year{date.year}, month{static_cast<unsigned>(date.month)},
                        day{static_cast<unsigned>(date.day)}};
}

CalendarDate FromChrono(const year_month_day& date) {
  return CalendarDate{static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                      static_cast<int>(static_cast<unsigned>(date.day()))};
}

}  // namespace

CalendarDate CalendarDate::FromLocalTime(std::time_t utcSeconds) {
  std::tm local{};
  localtime_r(&utcSeconds, &local);
  return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

CalendarDate CalendarDate::AtSeconds(int64_t seconds) {
  constexpr int64_t kSecondsPerDay = 24 * 60 * 60;
  // Floor division: a moment before 1970 belongs to the day it falls in, not the one after.
  int64_t days = seconds / kSecondsPerDay;
  // Division truncates toward zero, so second -1 gives day 0 with remainder -1 and is moved to day
  // -1, 1969-12-31. Exactly -86400 has no remainder and stays day -1.
  if (seconds % kSecondsPerDay < 0) --days;
  return FromChrono(year_month_day{sys_days{std::chrono::days{days}}});
}

bool CalendarDate::IsValid() const {
  // The ranges come first because chrono's year, month and day hold only small numbers; ok() then
  // rejects days such as 30 February.
  if (year < kMinYear || year > kMaxYear || month < 1 || month > 12 || day < 1 || day > 31) return false;
  return ToChrono(*this).ok();
}

int64_t CalendarDate::Encode() const {
  return static_cast<int64_t>(year) * kYearFactor + static_cast<int64_t>(month) * kMonthFactor + day;
}

std::optional<CalendarDate> CalendarDate::Decode(int64_t encoded) {
  // The upper bound is 99991231, which also keeps the casts to int below from overflowing. For
  // 20261223 the parts are 2026, 202612 % 100 = 12 and 23.
  if (encoded <= 0 || encoded > static_cast<int64_t>(kMaxYear) * kYearFactor + 1231) return std::nullopt;
  const CalendarDate date{static_cast<int>(encoded / kYearFactor), static_cast<int>(encoded / kMonthFactor % 100),
                          static_cast<int>(encoded % kMonthFactor)};
  if (!date.IsValid()) return std::nullopt;
  return date;
}

// Needs a valid date to start from; the resulting year is not checked against the 1 to 9999 range.
CalendarDate CalendarDate::AddDays(int days) const {
  return FromChrono(year_month_day{sys_days{ToChrono(*this)} + std::chrono::days{days}});
}

int CalendarDate::DaysBetween(const CalendarDate& from, const CalendarDate& to) {
  return static_cast<int>((sys_days{ToChrono(to)} - sys_days{ToChrono(from)}).count());
}

}  // namespace td
