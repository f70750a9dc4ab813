/*
 * Decides how a country's spot looks from the game state: hidden, for sale, bought or current,
 * with its label, pin material and sparkle to match. The map manager first gives the spot its id
 * and lets it find its parts in the node tree, then prepares it again whenever the selection or
 * the state changes. The manager later reads the resulting state back, to limit browsing and to
 * fill the screen. A tap goes to the manager, which owns the selection.
 */
#include "levels/MapCountrySpot.h"

#include <algorithm>
#include <cstdio>

#include "core/GameData.h"
#include "core/NumberFormat.h"
#include "levels/MapContinent.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Node.h"
#include "platform/system/Assert.h"
#include "platform/system/Localization.h"
#include "platform/ui/WorldLabel.h"

namespace td {

// Id 7 becomes the term cntr07. Without a localization table the term itself is shown.
std::string MapCountrySpot::CountryTitle(int id) {
  char term[16];
  std::snprintf(term, sizeof term, "cntr%02d", id);
  Localization* table = Localization::Current();
  return table != nullptr ? table->Get(term) : std::string(term);
}

void MapCountrySpot::SetId(int id) {
  id_ = id;
  country_name = CountryTitle(id);
}

void MapCountrySpot::Gather() {
  thisTransform = &node();
  text = node().GetComponentInChildren<WorldLabel>(true);
  rend = node().GetComponentInChildren<MeshRenderer>(true);
  // Null until MapBoard::BuildEffects has run, so later code tests it.
  prt = node().GetComponentInChildren<ParticleSystem>(true);
  myContinent = node().GetComponentInParent<MapContinent>();
}

bool MapCountrySpot::IsAvailable() const { return hasContent && myContinent != nullptr && myContinent->IsUnlocked(); }

// Safe to repeat: it derives the look afresh from the state. The map manager must exist, as it
// holds the selection, colours and materials.
void MapCountrySpot::PrepareCountrySpot() {
  const MapManager* map = MapManager::Instance;
  const GameData* state = GameData::data;
  TD_ASSERT(map != nullptr && state != nullptr);
  const bool selected = map->SelectedSpot() == id_;
  if (!IsAvailable()) {
    if (prt != nullptr) prt->Stop(true, ParticleSystem::StopBehavior::stopEmittingAndClear);
    if (text != nullptr) text->SetText("");
    if (rend != nullptr) rend->SetEnabled(false);
    stat = MapManager::CountryStat::unavailable;
    return;
  }
  // Undoes the hiding above once the continent has opened.
  if (rend != nullptr) rend->SetEnabled(true);
  // The name follows the language, which the settings may have changed since the board was made.
  country_name = CountryTitle(id_);
  std::string label = country_name;
  const size_t c = static_cast<size_t>(id_);
  if (c < state->unlock_countries.size() && state->unlock_countries[c] != 0) {
    // Capped, so a saved count above the limit still shows as full; a country without an entry
    // shows 0.
    const int done = c < state->daily_tasks.size() ? std::min(state->daily_tasks[c], MapManager::kDailyTasks) : 0;
    label.append("\n").append(std::to_string(done)).append("/").append(std::to_string(MapManager::kDailyTasks));
    const bool current = state->cur_country == id_;
    stat = current ? MapManager::CountryStat::active : MapManager::CountryStat::non_active;
    material = current ? 3 : 2;
  } else {
    stat = MapManager::CountryStat::locked;
    label.append("\n").append(NumberFormat::UpdateNumber(price)).append("<sprite=0>");
    // Exactly enough counts as affordable: at a price of 500, 499 coins give 0 and 500 give 1.
    material = state->coins < price ? 0 : 1;
  }
  // The materials arrive with the board's content; before that the pin keeps what it has.
  if (rend != nullptr && map->mat_spots[static_cast<size_t>(material)] != nullptr) {
    rend->SetSharedMaterial(map->mat_spots[static_cast<size_t>(material)]);
  }
  if (text != nullptr) {
    text->SetText(label);
    text->color = map->colr_text[selected ? 1 : 0];
  }
  if (prt != nullptr) {
    if (selected) {
      // Left alone while playing, so that preparing the board again does not restart it.
      if (!prt->isPlaying()) prt->Play(true);
    } else {
      prt->Stop(true, ParticleSystem::StopBehavior::stopEmittingAndClear);
      prt->Clear(true);
    }
  }
}

void MapCountrySpot::OnTap() {
  MapManager* map = MapManager::Instance;
  if (map != nullptr && IsAvailable()) map->SelectCountrySpot(id_);
}

}  // namespace td
