// CalendarDate: a local calendar date and its encoding in the save ("last_day"): the number
// yyyymmdd (2026-12-23 is 20261223). It reads plainly in the file, compares in date order as
// a number, round-trips exactly, and leaves 0 free for "no day counted yet".
#pragma once

#include <compare>
#include <cstdint>
#include <ctime>
#include <optional>

namespace td {

struct CalendarDate {
  int year = 1970;  ///< 1 to 9999
  int month = 1;    ///< 1 to 12
  int day = 1;      ///< 1 to the month's length

  /// The date in the local time zone of the device at UTCSECONDS (seconds since 1970 UTC).
  static CalendarDate FromLocalTime(std::time_t utcSeconds);
  /// The date at SECONDS since 1970-01-01 00:00 of one clock: UTC seconds give the UTC date,
  /// UTC seconds plus a zone's offset give that zone's local date. Before 1970 too.
  static CalendarDate AtSeconds(int64_t seconds);
  /// The date of ENCODED; nothing for 0 ("none") and for numbers that are no valid date.
  static std::optional<CalendarDate> Decode(int64_t encoded);
  int64_t Encode() const;
  bool IsValid() const;

  /// The date DAYS later (earlier when negative), across months, years and leap days.
  CalendarDate AddDays(int days) const;
  /// Whole days from FROM to TO (negative when TO is earlier).
  static int DaysBetween(const CalendarDate& from, const CalendarDate& to);

  auto operator<=>(const CalendarDate&) const = default;
};

}  // namespace td
