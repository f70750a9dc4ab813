// GameData: the player's progress and settings that outlive a level (36 saved values, each
// with a change flag) and the transient values of the current level and screens. One scene
// component, reached everywhere as GameData::data; values reach the save file only in Save.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/GameTypes.h"
#include "core/Grid.h"
#include "core/SavedValue.h"
#include "platform/scene/Component.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveStore.h"
#include "platform/system/Protected.h"

namespace td {

class GameData : public Component {
 public:
  /// The live instance: set in Awake, cleared in OnDestroy. Main thread only, like every
  /// manager's Instance and all of the game state.
  static inline GameData* data = nullptr;

  /// The folder of the save file and the preference file. The game sets its data directory
  /// once at start-up, before the game scene is built; left alone it is the current
  /// directory, which only tests rely on.
  static void SetStorageDirectory(std::string directory);
  static const std::string& storageDirectory();
  static constexpr const char* kSaveFileName = "save.db";
  static constexpr const char* kPreferenceFileName = "prefs.db";
  /// Preference key of the save-reset marker; an installation whose marker is below
  /// kDataResetVersion starts once from the defaults.
  static constexpr const char* kDataResetKey = "DataReset";
  static constexpr int kDataResetVersion = 3;

  // Sizes of the game world.
  static constexpr int maxCountries = 30;
  static constexpr int levelCountPerCountry = 256;
  static constexpr int maxOfficeRooms = 16;
  static constexpr int maxBombs = kUpgradableBombTypes;  ///< bomb kinds with saved values: gen .. rocket
  static constexpr int maxChests = 5;
  static constexpr int maxSkins = 6;
  static constexpr int kSkinsPerCategory = 64;
  static constexpr int kContinents = 7;
  static constexpr int kMenuButtons = 4;
  static constexpr int kLevelSlots = 3;
  static constexpr int kSavedValueCount = 36;

  enum class LvlType { type_simple = 0, type_bonus = 1 };

  // Saved values, in the order Save writes them; the key is the name. Scalars raise their
  // own (private) flag when set to a new value. Arrays are changed element by element in
  // place, so whoever changes an element raises the array's public flag; assigning a whole
  // new array touches no flag. Array sizes are those of the defaults below.
  SavedValue<int> difficulty;  ///< 0 to 9
  SavedValue<int, ProtectedInt> coins;
  SavedValue<int, ProtectedInt> gems;
  SavedValue<int, ProtectedInt> stars;  ///< earned in total, never spent
  std::vector<ProtectedInt> wrenches;   ///< by bomb kind [maxBombs]
  bool wrenchesChanged = false;
  SavedValue<int> free_coins;
  SavedValue<int> free_gems;
  std::vector<int> unlock_buttons;  ///< skins, upgrades, map, office [kMenuButtons]
  bool unlock_buttonsChanged = false;
  std::vector<int> unlock_continents;  ///< [kContinents]
  bool unlock_continentsChanged = false;
  std::vector<int> unlock_countries;  ///< [maxCountries]
  bool unlock_countriesChanged = false;
  std::vector<int> unlock_bombs;  ///< [maxBombs]
  bool unlock_bombsChanged = false;
  Grid<ProtectedInt> unlock_skins;  ///< [maxSkins, kSkinsPerCategory]
  bool unlock_skinsChanged = false;
  std::vector<int> unlock_offices;  ///< [maxOfficeRooms]
  bool unlock_officesChanged = false;
  std::vector<int> daily_tasks;  ///< levels won today by country [maxCountries]
  bool daily_tasksChanged = false;
  SavedValue<int> daily_ads_upgrade_id;     ///< bomb kind, -1 = none
  std::vector<ProtectedInt> upgrade_bombs;  ///< 0 to 99 by bomb kind [maxBombs]
  bool upgrade_bombsChanged = false;
  std::vector<ProtectedInt> upgrade_offices;  ///< [maxOfficeRooms]
  bool upgrade_officesChanged = false;
  std::vector<ProtectedBool> office_incomes;  ///< [maxOfficeRooms]
  bool office_incomesChanged = false;
  std::vector<int> cur_skin;  ///< worn skin by category [maxSkins]
  bool cur_skinChanged = false;
  SavedValue<int> cur_skin_tab;
  std::vector<float> skin_scroll;  ///< [maxSkins]
  bool skin_scrollChanged = false;
  SavedValue<int> cur_lvl_number;  ///< levels played
  Grid<int> cur_lvl_ids;           ///< [maxCountries, kLevelSlots], -1 = not chosen
  bool cur_lvl_idsChanged = false;
  std::vector<int> cur_stack_id;  ///< current slot by country [maxCountries]
  bool cur_stack_idChanged = false;
  SavedValue<int> cur_country;
  SavedValue<int> cur_office;
  Grid<int> lvls_done;  ///< [maxCountries, levelCountPerCountry]
  bool lvls_doneChanged = false;
  SavedValue<bool, ProtectedBool> reward_ret_chest_opened;
  SavedValue<int, ProtectedInt> days;
  SavedValue<int64_t, ProtectedInt64> last_day;  ///< CalendarDate encoding, 0 = none yet
  SavedValue<float> volume_sound;                ///< 0 to 1
  SavedValue<float> volume_music;                ///< 0 to 1
  SavedValue<float> control_sensetivity;
  std::vector<int> chests_opened;  ///< by chest type [maxChests]
  bool chests_openedChanged = false;
  SavedValue<int> chest_skin_epic;
  SavedValue<int> chest_skin_fantastic;

  // Transient values: never saved, fresh on every launch.
  SavedValue<int, ProtectedInt> reward_gift_show;  ///< won levels left until the gift chest
  int show_help = 0;
  bool settings_vibration = false;
  int settings_quality = 0;
  ProtectedInt GameCoins;
  ProtectedInt GameGems;
  ProtectedInt GameStars;
  int CurrentBombStack = 0;
  ProtectedInt TempCountry;
  ProtectedInt ActiveCase;
  ProtectedInt CurrentChestType;
  LvlType LevelType = LvlType::type_simple;

  // Valid ranges of the saved values. A loaded value outside its range is brought into it
  // (a float that is not a number takes its default), with one warning naming the key.
  // Balances, wrenches and stars: 0 to the integer limit. Counters that grow by one a round
  // or a day (levels played, days, chests opened and their thresholds): 0 to kCountLimit.
  // Flags 0 or 1; difficulty 0 to 9; upgrades 0 to 99; daily tasks 0 to 3; free offers 0 to 3
  // coins and 0 to 1 gems; level ids -1 to the last id; slots 0 to 2; countries, rooms, skins
  // and skin tabs within the world's sizes above; volumes and scroll positions 0 to 1;
  // control sensitivity 0.25 to 4; last_day 0 or a valid date.
  static constexpr int kCountLimit = 10'000'000;
  static constexpr int kMaxDifficulty = 9;
  static constexpr int kMaxUpgradeLevel = 99;
  static constexpr int kFreeCoinOffers = 3;
  static constexpr int kFreeGemOffers = 1;
  /// Levels won today in a country count up to 3 (the country chest is due); 4 marks today's
  /// chest taken, and must survive a restart or the chest would be offered again.
  static constexpr int kDailyTaskLimit = 4;
  static constexpr float kMinSensitivity = 0.25f;
  static constexpr float kMaxSensitivity = 4.0f;

  /// Creation: defaults, the one-time save reset, the singleton check, then Load.
  void Awake() override;
  void OnDestroy() override;

  /// Reads every saved value over the value held now (a missing key keeps it).
  void Load();
  /// Writes the flagged values (all when FORCESAVING) in one transaction and flushes the
  /// preferences. Returns false when the save could not be written; the values' flags are then
  /// raised again so the next save retries them. When the save file could not be used at
  /// launch the run plays from memory, and each save tries the file again: it is written only
  /// when that cannot lose anything it holds (the run started from all of it, or it is new).
  bool Save(bool forceSaving);
  /// The save file is written by Save (false while the run plays from memory).
  bool savesToDisk() const { return !untouched_ && !keepInMemory_ && !store_->inMemory(); }
  /// From now on Save writes nothing and reports success: a check scene plays a round on the
  /// player's progress (and may move the level shown) without changing their save.
  void KeepSaveUntouched() { untouched_ = true; }

  /// The preference store ("DataReset", "quality", "vibration"), open from Awake on.
  PreferenceStore& preferences() { return *preferences_; }
  SaveStore& saveStore() { return *store_; }

 private:
  void CreateDefaults();
  void ResetSaveOnce();
  void ClearChangeFlags();
  /// Brings loaded values into their ranges (raising the flags of those it changed).
  void ClampLoaded();
  /// The save file can take this save; sets WRITEALL when it came back and must get everything.
  bool SaveFileWritable(bool& writeAll);

  /// Calls VISIT(key, value, flag) for each saved value in save order.
  template <class Visit>
  void ForEachSaved(Visit&& visit);

  template <class T, class H>
  void LoadValue(const char* key, SavedValue<T, H>& value);
  template <class T>
  void LoadValue(const char* key, std::vector<T>& values);
  template <class T>
  void LoadValue(const char* key, Grid<T>& values);
  template <class T, class H>
  void SaveValue(const char* key, const SavedValue<T, H>& value);
  template <class T>
  void SaveValue(const char* key, const std::vector<T>& values);
  template <class T>
  void SaveValue(const char* key, const Grid<T>& values);

  std::unique_ptr<SaveStore> store_;
  std::unique_ptr<PreferenceStore> preferences_;
  /// The save file came back during the run but this run did not start from all of it: it is
  /// never written over, and the run's progress stays in memory.
  bool keepInMemory_ = false;
  bool untouched_ = false;
  // Plain copies of protected arrays on their way to and from the store, sized at creation.
  std::vector<int32_t> intScratch_;
  std::unique_ptr<bool[]> boolScratch_;  ///< not a vector: std::vector<bool> is not an array of bool
  size_t boolScratchSize_ = 0;
};

}  // namespace td
