/*
 * Keeps the three currency counters' value, text and refresh count. The calls without an argument
 * read the balance from GameData, which must exist by then; those with a value need no game state.
 */
#include "ui/GameHUD.h"

#include "core/GameData.h"
#include "core/NumberFormat.h"
#include "platform/system/Assert.h"

namespace td {

void GameHUD::Awake() { Instance = this; }

void GameHUD::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void GameHUD::Show(Counter& counter, int value) {
  counter.value = value;
  counter.text = NumberFormat::UpdateNumber(value);
  // Counts every call, even one that repeats the value already shown.
  ++counter.refreshes;
}

void GameHUD::UpdateCoins() {
  TD_ASSERT(GameData::data != nullptr);
  Show(coins_, GameData::data->coins);
}
void GameHUD::UpdateGems() {
  TD_ASSERT(GameData::data != nullptr);
  Show(gems_, GameData::data->gems);
}
void GameHUD::UpdateStars() {
  TD_ASSERT(GameData::data != nullptr);
  Show(stars_, GameData::data->stars);
}
void GameHUD::UpdateCoins(int value) { Show(coins_, value); }
void GameHUD::UpdateGems(int value) { Show(gems_, value); }
void GameHUD::UpdateStars(int value) { Show(stars_, value); }

}  // namespace td
