/*
 * Turns network time into a local calendar date and compares it with the saved last day, to
 * restart the daily values and keep a count of consecutive days. Checks come from the clock's sync
 * event or from TryUpdateDays, and both end in UpdateDaysAction, which reads and writes the shared
 * GameData.
 */
#include "meta/DaysManager.h"

#include <algorithm>
#include <cmath>

#include "core/GameData.h"
#include "meta/NTPDate.h"
#include "meta/OfficeManager.h"
#include "platform/scene/Node.h"
#include "platform/system/Assert.h"
#include "platform/system/DeviceClock.h"
#include "platform/system/Log.h"

namespace td {

DaysManager* DaysManager::Instance = nullptr;

void DaysManager::Awake() {
  Instance = this;
  ntpDate = node().GetComponent<NTPDate>();
  TD_ASSERT(ntpDate != nullptr);
  if (ntpDate == nullptr) return;
  // Raised only when the time goes from unsynchronised to synchronised; a later refresh raises
  // nothing, so further day changes are found through TryUpdateDays.
  ntpDate->OnTimeInitialized.Connect<&DaysManager::OnTimeSynced>(this);
  ntpDate->OnTimeRequestError.Connect<&DaysManager::OnTimeError>(this);
}

void DaysManager::OnDestroy() {
  if (ntpDate != nullptr) {
    ntpDate->OnTimeInitialized.Disconnect(this);
    ntpDate->OnTimeRequestError.Disconnect(this);
  }
  if (Instance == this) Instance = nullptr;
}

bool DaysManager::TimeIsSynced() { return ntpDate->IsTimeSynced(); }

void DaysManager::TryUpdateDays() {
  if (TimeIsSynced()) {
    UpdateDaysAction();
  } else {
    // Starts nothing when the query above has already started a request.
    ntpDate->RefreshNetworkTimeAsync();
  }
}

void DaysManager::OnTimeSynced() { UpdateDaysAction(); }

void DaysManager::OnTimeError() {
  TD_ASSERT(GameData::data != nullptr);
  GameData::data->daily_ads_upgrade_id = kNoAdsUpgrade;
  // Moves to the next server and asks it; past the last one the index returns to the first without
  // a request, so failures cannot loop endlessly.
  ntpDate->Reset();
}

void DaysManager::UpdateDaysAction() {
  GameData* data = GameData::data;
  TD_ASSERT(data != nullptr);
  if (data == nullptr) return;
  const double now = std::floor(ntpDate->CurDate());
  const int64_t utcSeconds = static_cast<int64_t>(now);
  // The offset is added before the date is taken, so days change at local midnight: 23:30 UTC at
  // +2 h is already tomorrow.
  curDateTime = CalendarDate::AtSeconds(utcSeconds + ntpDate->deviceClock().LocalOffset(utcSeconds));

  std::optional<CalendarDate> last = CalendarDate::Decode(data->last_day);
  if (data->last_day != 0 && !last) {
    Log::Warning("DaysManager: saved last_day %lld is no date; counting from today",
                 static_cast<long long>(data->last_day.Get()));
  }
  if (!last) {
    // The first day (or a last day that cannot be read): today, the first of a run.
    data->last_day = curDateTime.Encode();
    data->days = 0;
    NewDay();
    // Makes both dates equal, so neither branch below runs a second new day.
    last = curDateTime;
  }
  dayLastDateTime = *last;

  if (dayLastDateTime < curDateTime) {
    NewDay();
    data->last_day = curDateTime.Encode();
    // Compares the copy taken before last_day was overwritten: from the 10th, the 11th adds one
    // and the 12th restarts at 0.
    if (dayLastDateTime.AddDays(1) == curDateTime) {
      data->days += 1;
    } else {
      data->days = 0;  // a day was skipped
    }
  } else if (curDateTime < dayLastDateTime) {
    // The date went back (a server or zone change): the run starts over, no new day.
    data->days = 0;
    data->last_day = curDateTime.Encode();
  }
}

void DaysManager::NewDay() {
  GameData& data = *GameData::data;
  data.show_help = 0;
  data.free_coins = kFreeCoinOffers;
  data.free_gems = kFreeGemOffers;
  data.reward_ret_chest_opened = false;
  OfficeManager::ResetIncomes();
  std::fill(data.daily_tasks.begin(), data.daily_tasks.end(), 0);
  data.daily_tasksChanged = true;
  data.daily_ads_upgrade_id = kNoAdsUpgrade;
  Log::Info("DaysManager: a new day, %04d-%02d-%02d", curDateTime.year, curDateTime.month, curDateTime.day);
}

}  // namespace td
