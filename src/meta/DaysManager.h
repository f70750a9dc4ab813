// DaysManager: counts calendar days by network time only, never by the device's clock. Each
// check compares today's local date with the saved "last_day": a later day runs a new day
// (the daily offers, incomes, tasks and chest come back) and counts consecutive days; a date
// that went back only moves "last_day" back. Without synchronised time no day passes.
#pragma once

#include "core/CalendarDate.h"
#include "platform/scene/Component.h"

namespace td {

class NTPDate;

class DaysManager : public Component {
 public:
  /// The live days manager of the game scene, or nullptr. Main thread only.
  static DaysManager* Instance;

  static constexpr int kFreeCoinOffers = 3;  ///< free coin offers of a new day
  static constexpr int kFreeGemOffers = 1;   ///< free gem offers of a new day
  static constexpr int kNoAdsUpgrade = -1;   ///< daily_ads_upgrade_id: no bomb shows the advert

  /// Finds the NTPDate of its own node (it must be there) and listens to its events.
  void Awake() override;
  void OnDestroy() override;

  /// NTPDate.IsTimeSynced, with its attempt when not synchronised. The screens that show
  /// times read it to choose their offline texts.
  bool TimeIsSynced();
  /// The main menu shows: a day check when synchronised, else a new request.
  void TryUpdateDays();
  /// The time has become synchronised: a day check.
  void OnTimeSynced();
  /// A time request failed: no advert upgrade, and the next server is tried.
  void OnTimeError();

  /// The day check against today's local date by network time.
  void UpdateDaysAction();
  /// Every daily value starts over.
  void NewDay();

  NTPDate* ntpDate = nullptr;    ///< on the same node; not owned
  CalendarDate curDateTime;      ///< today's local date at the last check
  CalendarDate dayLastDateTime;  ///< the saved last day at the last check
};

}  // namespace td
