#include "core/GameData.h"

#include <array>
#include <type_traits>

#include "core/StaticValues.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/system/Log.h"

namespace td {
namespace {

static_assert(std::is_same_v<int, int32_t>, "saved ints are 32-bit");

std::string& StorageDirectoryValue() {
  static std::string directory = ".";
  return directory;
}

template <class T>
struct IsProtected : std::false_type {};
template <class T>
struct IsProtected<Protected<T>> : std::true_type {};

}  // namespace

void GameData::SetStorageDirectory(std::string directory) { StorageDirectoryValue() = std::move(directory); }
const std::string& GameData::storageDirectory() { return StorageDirectoryValue(); }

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
  ClearChangeFlags();
}

void GameData::OnDestroy() {
  if (data == this) data = nullptr;
}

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
  chest_skin_epic = chests_opened[3] + 10;

  intScratch_.reserve(static_cast<size_t>(unlock_skins.size()));
}

void GameData::ResetSaveOnce() {
  preferences_ = std::make_unique<PreferenceStore>(storageDirectory() + "/" + kPreferenceFileName);
  store_ = std::make_unique<SaveStore>(storageDirectory() + "/" + kSaveFileName);
  if (preferences_->GetInt(kDataResetKey) >= kDataResetVersion) return;
  preferences_->SetInt(kDataResetKey, kDataResetVersion);
  // The marker goes to disk before the save is deleted: were it flushed only with the next
  // save, a crash in between would wipe that save again on the next launch.
  if (!preferences_->Flush()) {
    Log::Warning("game data: cannot record the save reset in '%s'; keeping the save '%s'", preferences_->path().c_str(),
                 store_->path().c_str());
    return;
  }
  store_->DeleteFile();
}

void GameData::ClearChangeFlags() {
  ForEachSaved([](const char*, auto&, bool& flag) { flag = false; });
}

void GameData::Load() {
  TD_ASSERT(store_ != nullptr);
  ForEachSaved([this](const char* key, auto& value, bool&) { LoadValue(key, value); });
}

bool GameData::Save(bool forceSaving) {
  TD_ASSERT(store_ != nullptr);
  std::array<bool*, kSavedValueCount> written{};
  size_t writtenCount = 0;
  store_->BeginBatch();
  ForEachSaved([&](const char* key, const auto& value, bool& flag) {
    if (!forceSaving && !flag) return;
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
    if (!store_->LoadArray(key, std::span<int32_t>(intScratch_))) return;
    for (size_t i = 0; i < values.size(); ++i) values[i] = intScratch_[i];
  }
}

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
