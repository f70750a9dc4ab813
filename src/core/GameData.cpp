/*
 * Holds the player's state in memory and carries it to and from a save file. ForEachSaved is the
 * single table of key, value and change flag; loading, saving and clearing flags all walk it, and
 * overloads pick the storage form by type. Awake depends on its order: defaults size the arrays,
 * the reset may delete an old save, Load overlays what the file holds, flags are cleared, then
 * ClampLoaded corrects values and flags them. Save writes the flagged values in one batch.
 */
#include "core/GameData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <type_traits>

#include "core/CalendarDate.h"
#include "core/StaticValues.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/system/Log.h"

namespace td {
namespace {

static_assert(std::is_same_v<int, int32_t>, "saved ints are 32-bit");

std::string& StorageDirectoryValue() {
  // The run's data folder, not a manager's state: it outlives every game scene the run switches to.
  static std::string directory = ".";
  return directory;
}

// Tells the load and save overloads whether elements sit in a Protected wrapper and so need
// copying through a scratch buffer.
template <class T>
struct IsProtected : std::false_type {};
template <class T>
struct IsProtected<Protected<T>> : std::true_type {};

}  // namespace

// Reaches only stores made afterwards: ResetSaveOnce joins the folder into both file paths, so
// call this before Awake.
void GameData::SetStorageDirectory(std::string directory) { StorageDirectoryValue() = std::move(directory); }
const std::string& GameData::storageDirectory() { return StorageDirectoryValue(); }

// A key identifies its value in the file, so after a rename Load misses the old entry and keeps
// the default. The 36 visits match kSavedValueCount; a 37th without raising it would let a full
// Save write past its array of flag pointers.
template <class Visit>
void GameData::ForEachSaved(Visit&& visit) {
  visit("difficulty", difficulty, difficulty.changed_);
  visit("coins", coins, coins.changed_);
  visit("gems", gems, gems.changed_);
  visit("stars", stars, stars.changed_);
  visit("wrenches", wrenches, wrenchesChanged);
  visit("free_coins", free_coins, free_coins.changed_);
  visit("free_gems", free_gems, free_gems.changed_);
  visit("unlock_buttons", unlock_buttons, unlock_buttonsChanged);
  visit("unlock_continents", unlock_continents, unlock_continentsChanged);
  visit("unlock_countries", unlock_countries, unlock_countriesChanged);
  visit("unlock_bombs", unlock_bombs, unlock_bombsChanged);
  visit("unlock_skins", unlock_skins, unlock_skinsChanged);
  visit("unlock_offices", unlock_offices, unlock_officesChanged);
  visit("daily_tasks", daily_tasks, daily_tasksChanged);
  visit("daily_ads_upgrade_id", daily_ads_upgrade_id, daily_ads_upgrade_id.changed_);
  visit("upgrade_bombs", upgrade_bombs, upgrade_bombsChanged);
  visit("upgrade_offices", upgrade_offices, upgrade_officesChanged);
  visit("office_incomes", office_incomes, office_incomesChanged);
  visit("cur_skin", cur_skin, cur_skinChanged);
  visit("cur_skin_tab", cur_skin_tab, cur_skin_tab.changed_);
  visit("skin_scroll", skin_scroll, skin_scrollChanged);
  visit("cur_lvl_number", cur_lvl_number, cur_lvl_number.changed_);
  visit("cur_lvl_ids", cur_lvl_ids, cur_lvl_idsChanged);
  visit("cur_stack_id", cur_stack_id, cur_stack_idChanged);
  visit("cur_country", cur_country, cur_country.changed_);
  visit("cur_office", cur_office, cur_office.changed_);
  visit("lvls_done", lvls_done, lvls_doneChanged);
  visit("reward_ret_chest_opened", reward_ret_chest_opened, reward_ret_chest_opened.changed_);
  visit("days", days, days.changed_);
  visit("last_day", last_day, last_day.changed_);
  visit("volume_sound", volume_sound, volume_sound.changed_);
  visit("volume_music", volume_music, volume_music.changed_);
  visit("control_sensetivity", control_sensetivity, control_sensetivity.changed_);
  visit("chests_opened", chests_opened, chests_openedChanged);
  visit("chest_skin_epic", chest_skin_epic, chest_skin_epic.changed_);
  visit("chest_skin_fantastic", chest_skin_fantastic, chest_skin_fantastic.changed_);
}

void GameData::Awake() {
  CreateDefaults();
  ResetSaveOnce();
  if (data != nullptr && data != this) {
    // One game state per process: a second one removes itself and loads nothing.
    scene().Destroy(node());
    return;
  }
  data = this;
  Load();
  // Loading a scalar that differs from its default raises its flag, and the next Save would
  // rewrite it for nothing. This must come before ClampLoaded, whose corrections have to stay
  // flagged.
  ClearChangeFlags();
  ClampLoaded();
}

void GameData::OnDestroy() {
  // A duplicate that removed itself also ends here and must not clear the pointer to the instance
  // that stays.
  if (data == this) data = nullptr;
}

// Load fills each array at the size set here, and a missing key leaves these values in place, so
// this has to run first. The entries set to 1 give a new player a first continent, country, bomb
// and skin per category.
void GameData::CreateDefaults() {
  wrenches.assign(maxBombs, 0);
  unlock_buttons.assign(kMenuButtons, 0);
  unlock_continents.assign(kContinents, 0);
  unlock_continents[0] = 1;
  unlock_countries.assign(maxCountries, 0);
  unlock_countries[0] = 1;
  unlock_bombs.assign(maxBombs, 0);
  unlock_bombs[0] = 1;
  unlock_skins = Grid<ProtectedInt>(maxSkins, kSkinsPerCategory, 0);
  for (int category = 0; category < maxSkins; ++category) unlock_skins(category, 0) = 1;
  unlock_offices.assign(maxOfficeRooms, 0);
  daily_tasks.assign(maxCountries, 0);
  upgrade_bombs.assign(maxBombs, 0);
  upgrade_offices.assign(maxOfficeRooms, 0);
  office_incomes.assign(maxOfficeRooms, false);
  cur_skin.assign(maxSkins, 0);
  skin_scroll.assign(maxSkins, 1.0f);
  cur_lvl_ids = Grid<int>(maxCountries, kLevelSlots, -1);
  for (int slot = 0; slot < kLevelSlots; ++slot) cur_lvl_ids(0, slot) = slot;
  cur_stack_id.assign(maxCountries, 0);
  lvls_done = Grid<int>(maxCountries, levelCountPerCountry, 0);
  chests_opened.assign(maxChests, 0);

  reward_gift_show = scene().random().Range(StaticValues::RewardGiftChance[0], StaticValues::RewardGiftChance[1]);
  volume_sound = 1.0f;
  volume_music = 0.75f;
  control_sensetivity = 1.0f;
  // Comes to 10, since chests_opened was just filled with zeros; it must stay below that assign,
  // which gives the vector its elements.
  chest_skin_epic = chests_opened[3] + 10;
  // No bomb kind shows the free upgrade until something names one (not even before the first
  // day check, which would otherwise leave the generic bomb with a button of its own for a while).
  daily_ads_upgrade_id = -1;

  // The largest protected array is unlock_skins with 6 x 64 = 384 cells, so later resizes of this
  // buffer stay within its capacity.
  intScratch_.reserve(static_cast<size_t>(unlock_skins.size()));
}

// With kDataResetVersion at 3, a marker read as 3 changes nothing. A marker read as 2 is raised to
// 3 and, once that is on disk, the save is deleted; if the write fails, the save stays. Without a
// readable marker, 3 is recorded and the save stays.
void GameData::ResetSaveOnce() {
  preferences_ = std::make_unique<PreferenceStore>(storageDirectory() + "/" + kPreferenceFileName);
  store_ = std::make_unique<SaveStore>(storageDirectory() + "/" + kSaveFileName);
  // The reset is for installations that once ran a version with an older save layout, and
  // every version of the game wrote the marker at its first launch. So the marker decides only
  // when it was read from the preference file: a file that is missing, new, damaged or cannot
  // be used now has lost its marker, and a save beside it is the player's progress, never a
  // leftover. Such a file gets the marker and the save is kept.
  const bool markerRead =
      preferences_->fileState() == SqliteDatabase::FileState::existing && preferences_->HasKey(kDataResetKey);
  const int marker = preferences_->GetInt(kDataResetKey);
  if (markerRead && marker >= kDataResetVersion) return;
  if (!markerRead) {
    preferences_->SetInt(kDataResetKey, kDataResetVersion);
    if (!preferences_->Flush()) {
      Log::Warning("game data: cannot write the save-reset marker to '%s'; it is written at the next save",
                   preferences_->path().c_str());
    }
    return;
  }
  preferences_->SetInt(kDataResetKey, kDataResetVersion);
  // The marker goes to disk before the save is deleted: were it flushed only with the next
  // save, a crash in between would wipe that save again on the next launch.
  if (!preferences_->Flush()) {
    Log::Warning("game data: cannot record the save reset in '%s'; keeping the save '%s'", preferences_->path().c_str(),
                 store_->path().c_str());
    return;
  }
  Log::Warning("game data: the save '%s' is of an older version ('%s' %d); starting once from the defaults",
               store_->path().c_str(), kDataResetKey, marker);
  store_->DeleteFile();
}

void GameData::ClearChangeFlags() {
  ForEachSaved([](const char*, auto&, bool& flag) { flag = false; });
}

void GameData::Load() {
  TD_ASSERT(store_ != nullptr);
  ForEachSaved([this](const char* key, auto& value, bool&) { LoadValue(key, value); });
}

// Normally the second test returns true and writeAll stays as the caller set it. Only a run
// playing from memory goes on to try the file again.
bool GameData::SaveFileWritable(bool& writeAll) {
  if (keepInMemory_) return false;
  if (!store_->inMemory()) return true;
  // Read before Retry, which may change what the store reports; the question is what this run was
  // loaded from.
  const bool startedFromAll = store_->holdsWholeFile();
  if (!store_->Retry()) return false;
  if (store_->fileState() == SqliteDatabase::FileState::existing && !startedFromAll) {
    // Holds for the rest of the run: later saves stop at the first test, so progress this run did
    // not load is not overwritten.
    keepInMemory_ = true;
    Log::Warning(
        "game data: '%s' can be used again, but this run did not start from all of it; it is kept as it is and "
        "this run's progress is not saved",
        store_->path().c_str());
    return false;
  }
  Log::Warning("game data: '%s' can be written again; saving all of this run's progress", store_->path().c_str());
  // Flags mark only what changed since loading, and a new file holds none of the other values
  // either, so everything goes out.
  writeAll = true;
  return true;
}

bool GameData::Save(bool forceSaving) {
  TD_ASSERT(store_ != nullptr);
  if (untouched_) return true;
  bool writeAll = forceSaving;
  if (!SaveFileWritable(writeAll)) {
    preferences_->Flush();
    Log::Warning("game data: progress is not saved: '%s' cannot be written%s", store_->path().c_str(),
                 keepInMemory_ ? "" : "; trying again at the next save");
    return false;
  }
  // Remembers whose flags this save lowers. If coins and days are flagged and the commit fails,
  // writtenCount is 2 and both are raised again. A forced save that fails leaves all 36 flagged,
  // so the next ordinary save writes everything.
  std::array<bool*, kSavedValueCount> written{};
  size_t writtenCount = 0;
  store_->BeginBatch();
  ForEachSaved([&](const char* key, const auto& value, bool& flag) {
    if (!writeAll && !flag) return;
    flag = false;
    written[writtenCount++] = &flag;
    SaveValue(key, value);
  });
  const bool saved = store_->CommitBatch();
  if (!saved) {
    // Nothing of this save reached the file: what the player earned stays flagged.
    for (size_t i = 0; i < writtenCount; ++i) *written[i] = true;
    Log::Warning("game data: the save to '%s' failed; its values stay pending", store_->path().c_str());
  }
  preferences_->Flush();
  return saved;
}

namespace {

// One warning a key, however many of its elements were out of range.
class ClampReport {
 public:
  explicit ClampReport(const char* key) : key_(key) {}
  // The warning is issued when the scope ends, so one reporter must span all elements of its key.
  // The key text is not copied and has to outlive it.
  ~ClampReport() {
    if (count_ > 0)
      Log::Warning("game data: %d saved value(s) of '%s' were out of range; brought into range", count_, key_);
  }
  template <class T>
  T Int(T value, int64_t low, int64_t high) {
    // Compared in 64 bits and cast back, so both limits must fit T. With limits 0 and 4, -2
    // becomes 0 and 9 becomes 4.
    const int64_t plain = static_cast<int64_t>(value);
    if (plain >= low && plain <= high) return value;
    ++count_;
    return static_cast<T>(std::clamp(plain, low, high));
  }
  float Float(float value, float low, float high, float fallback) {
    // Infinity and not-a-number take the fallback, while finite values move to the nearer limit:
    // for volume_music, 1.7 becomes 1 and infinity becomes 0.75.
    if (std::isfinite(value) && value >= low && value <= high) return value;
    ++count_;
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
  }

 private:
  const char* key_;
  int count_ = 0;
};

constexpr int64_t kIntMax = std::numeric_limits<int>::max();

}  // namespace

// Scalars raise their own flag when a correction is assigned, but arrays need theirs raised by
// hand. The values of type bool, office_incomes and reward_ret_chest_opened, have no range to
// check.
void GameData::ClampLoaded() {
  auto scalar = [](const char* key, auto& value, int64_t low, int64_t high) {
    ClampReport report(key);
    value = report.Int(value.Get(), low, high);
  };
  // Accepts vectors as well as the temporary spans from cells(). Reading through a plain int
  // treats protected and ordinary elements alike.
  auto array = [](const char* key, auto&& values, bool& flag, int64_t low, int64_t high) {
    ClampReport report(key);
    for (auto& element : values) {
      const int plain = element;
      const int clamped = report.Int(plain, low, high);
      if (clamped == plain) continue;
      element = clamped;
      flag = true;
    }
  };
  auto real = [](const char* key, SavedValue<float>& value, float low, float high, float fallback) {
    ClampReport report(key);
    value = report.Float(value.Get(), low, high, fallback);
  };

  scalar("difficulty", difficulty, 0, kMaxDifficulty);
  scalar("coins", coins, 0, kIntMax);
  scalar("gems", gems, 0, kIntMax);
  scalar("stars", stars, 0, kIntMax);
  array("wrenches", wrenches, wrenchesChanged, 0, kIntMax);
  scalar("free_coins", free_coins, 0, kFreeCoinOffers);
  scalar("free_gems", free_gems, 0, kFreeGemOffers);
  array("unlock_buttons", unlock_buttons, unlock_buttonsChanged, 0, 1);
  array("unlock_continents", unlock_continents, unlock_continentsChanged, 0, 1);
  array("unlock_countries", unlock_countries, unlock_countriesChanged, 0, 1);
  array("unlock_bombs", unlock_bombs, unlock_bombsChanged, 0, 1);
  array("unlock_skins", unlock_skins.cells(), unlock_skinsChanged, 0, 1);
  array("unlock_offices", unlock_offices, unlock_officesChanged, 0, 1);
  array("daily_tasks", daily_tasks, daily_tasksChanged, 0, kDailyTaskLimit);
  // For values used as an index, the upper limit is the size minus one: 5 bomb kinds allow up to
  // 4, 30 countries up to 29.
  scalar("daily_ads_upgrade_id", daily_ads_upgrade_id, -1, maxBombs - 1);
  array("upgrade_bombs", upgrade_bombs, upgrade_bombsChanged, 0, kMaxUpgradeLevel);
  array("upgrade_offices", upgrade_offices, upgrade_officesChanged, 0, kCountLimit);
  array("cur_skin", cur_skin, cur_skinChanged, 0, kSkinsPerCategory - 1);
  scalar("cur_skin_tab", cur_skin_tab, 0, maxSkins - 1);
  {
    ClampReport report("skin_scroll");
    for (float& scroll : skin_scroll) {
      const float clamped = report.Float(scroll, 0.0f, 1.0f, 1.0f);
      if (clamped == scroll) continue;
      scroll = clamped;
      skin_scrollChanged = true;
    }
  }
  scalar("cur_lvl_number", cur_lvl_number, 0, kCountLimit);
  array("cur_lvl_ids", cur_lvl_ids.cells(), cur_lvl_idsChanged, -1, levelCountPerCountry - 1);
  array("cur_stack_id", cur_stack_id, cur_stack_idChanged, 0, kLevelSlots - 1);
  scalar("cur_country", cur_country, 0, maxCountries - 1);
  scalar("cur_office", cur_office, 0, maxOfficeRooms - 1);
  array("lvls_done", lvls_done.cells(), lvls_doneChanged, 0, 1);
  scalar("days", days, 0, kCountLimit);
  // Zero means no day yet, so it is let through before decoding. A bad date has no nearest valid
  // one to clamp to and falls back to 0.
  if (last_day != 0 && !CalendarDate::Decode(last_day).has_value()) {
    Log::Warning("game data: the saved value of 'last_day' (%lld) is no date; no day is counted yet",
                 static_cast<long long>(last_day.Get()));
    last_day = 0;
  }
  real("volume_sound", volume_sound, 0.0f, 1.0f, 1.0f);
  real("volume_music", volume_music, 0.0f, 1.0f, 0.75f);
  real("control_sensetivity", control_sensetivity, kMinSensitivity, kMaxSensitivity, 1.0f);
  array("chests_opened", chests_opened, chests_openedChanged, 0, kCountLimit);
  scalar("chest_skin_epic", chest_skin_epic, 0, kCountLimit);
  scalar("chest_skin_fantastic", chest_skin_fantastic, 0, kCountLimit);
}

// The held value is passed as the fallback, so a missing key assigns it back unchanged. Get yields
// the plain type even when H is a wrapper, so no scratch buffer is needed.
template <class T, class H>
void GameData::LoadValue(const char* key, SavedValue<T, H>& value) {
  const T held = value.Get();
  if constexpr (std::is_same_v<T, int>) {
    value = store_->LoadInt(key, held);
  } else if constexpr (std::is_same_v<T, float>) {
    value = store_->LoadFloat(key, held);
  } else if constexpr (std::is_same_v<T, bool>) {
    value = store_->LoadBool(key, held);
  } else {
    static_assert(std::is_same_v<T, int64_t>);
    value = store_->LoadInt64(key, held);
  }
}

// Plain elements are filled in place; wrapped ones are read into a scratch buffer and copied over
// one by one.
template <class T>
void GameData::LoadValue(const char* key, std::vector<T>& values) {
  if constexpr (!IsProtected<T>::value) {
    store_->LoadArray(key, std::span<T>(values));
  } else if constexpr (std::is_same_v<T, ProtectedBool>) {
    if (boolScratchSize_ < values.size()) {
      boolScratch_ = std::make_unique<bool[]>(values.size());
      boolScratchSize_ = values.size();
    }
    std::span<bool> plain(boolScratch_.get(), values.size());
    if (!store_->LoadArray(key, plain)) return;
    for (size_t i = 0; i < values.size(); ++i) values[i] = plain[i];
  } else {
    static_assert(std::is_same_v<T, ProtectedInt>);
    intScratch_.resize(values.size());
    // After a failed load the buffer may still hold another key's numbers, so returning here keeps
    // the values already held.
    if (!store_->LoadArray(key, std::span<int32_t>(intScratch_))) return;
    for (size_t i = 0; i < values.size(); ++i) values[i] = intScratch_[i];
  }
}

// The shape goes along with the cells, which lie row after row: unlock_skins(1, 2) is cell 1 * 64
// + 2 = 66.
template <class T>
void GameData::LoadValue(const char* key, Grid<T>& values) {
  if constexpr (!IsProtected<T>::value) {
    store_->LoadGrid(key, values.rows(), values.columns(), values.cells());
  } else {
    static_assert(std::is_same_v<T, ProtectedInt>);
    intScratch_.resize(static_cast<size_t>(values.size()));
    if (!store_->LoadGrid(key, values.rows(), values.columns(), std::span<int32_t>(intScratch_))) return;
    std::span<ProtectedInt> cells = values.cells();
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = intScratch_[i];
  }
}

template <class T, class H>
void GameData::SaveValue(const char* key, const SavedValue<T, H>& value) {
  if constexpr (std::is_same_v<T, int>) {
    store_->SaveInt(key, value.Get());
  } else if constexpr (std::is_same_v<T, float>) {
    store_->SaveFloat(key, value.Get());
  } else if constexpr (std::is_same_v<T, bool>) {
    store_->SaveBool(key, value.Get());
  } else {
    store_->SaveInt64(key, value.Get());
  }
}

// Wrapped elements are copied out into the scratch buffers that loading also uses. The next
// wrapped array overwrites them, so the store must be done with the span when its call returns.
template <class T>
void GameData::SaveValue(const char* key, const std::vector<T>& values) {
  if constexpr (!IsProtected<T>::value) {
    store_->SaveArray(key, std::span<const T>(values));
  } else if constexpr (std::is_same_v<T, ProtectedBool>) {
    if (boolScratchSize_ < values.size()) {
      boolScratch_ = std::make_unique<bool[]>(values.size());
      boolScratchSize_ = values.size();
    }
    for (size_t i = 0; i < values.size(); ++i) boolScratch_[i] = values[i];
    store_->SaveArray(key, std::span<const bool>(boolScratch_.get(), values.size()));
  } else {
    intScratch_.resize(values.size());
    for (size_t i = 0; i < values.size(); ++i) intScratch_[i] = values[i];
    store_->SaveArray(key, std::span<const int32_t>(intScratch_));
  }
}

// Cells go out in the order LoadValue reads them, so the column count is part of the layout: cell
// 66 is row 1, column 2 only with 64 columns.
template <class T>
void GameData::SaveValue(const char* key, const Grid<T>& values) {
  if constexpr (!IsProtected<T>::value) {
    store_->SaveGrid(key, values.rows(), values.columns(), values.cells());
  } else {
    std::span<const ProtectedInt> cells = values.cells();
    intScratch_.resize(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) intScratch_[i] = cells[i];
    store_->SaveGrid(key, values.rows(), values.columns(), std::span<const int32_t>(intScratch_));
  }
}

}  // namespace td
