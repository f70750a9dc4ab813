#include "levels/MapContinent.h"

#include <cstdio>

#include "core/GameData.h"
#include "core/NumberFormat.h"
#include "levels/MapManager.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Node.h"
#include "platform/system/Assert.h"
#include "platform/system/Localization.h"
#include "platform/ui/WorldLabel.h"

namespace td {
namespace {

std::string Term(std::string_view term) {
  Localization* table = Localization::Current();
  return table != nullptr ? table->Get(term) : std::string(term);
}

}  // namespace

std::string MapContinent::ContinentTitle(int id) {
  char term[16];
  std::snprintf(term, sizeof term, "cont%02d", id);
  return Term(term);
}

void MapContinent::SetId(int id) {
  id_ = id;
  continent_name = ContinentTitle(id);
}

void MapContinent::Gather() {
  const MeshRenderer* land = node().GetComponent<MeshRenderer>();
  mat = land != nullptr && !land->sharedMaterials().empty() ? land->sharedMaterials().front() : nullptr;
  // The continent's own label stands directly under it; its spots' labels are deeper.
  text = nullptr;
  for (int i = 0; i < node().childCount() && text == nullptr; ++i) text = node().child(i).GetComponent<WorldLabel>();
}

bool MapContinent::IsUnlocked() const {
  const GameData* state = GameData::data;
  TD_ASSERT(state != nullptr);
  return id_ >= 0 && static_cast<size_t>(id_) < state->unlock_continents.size() &&
         state->unlock_continents[static_cast<size_t>(id_)] != 0;
}

void MapContinent::PrepareContinent() {
  const MapManager* map = MapManager::Instance;
  const GameData* state = GameData::data;
  TD_ASSERT(map != nullptr && state != nullptr);
  const bool open = IsUnlocked() && state->stars >= unlock_scores;
  if (mat != nullptr) mat->color = map->colr_continent[open ? 1 : 0];
  if (text == nullptr) return;
  // A closed continent says what opens it; an open one leaves the talking to its spots' labels.
  continent_name = ContinentTitle(id_);
  if (open || IsUnlocked()) {
    text->SetText("");
  } else if (spotCount == 0) {
    // Land with no country on it yet: it is never announced.
    text->SetText(continent_name + "\n" + Term("map_soon"));
  } else {
    text->SetText(continent_name + "\n" + NumberFormat::UpdateNumber(unlock_scores) + "<sprite=3>");
  }
}

}  // namespace td
