/*
 * Draws one skin tile from the state SkinsManager reports and hands its taps to the SkinsScreen
 * that owns it. The tile keeps its ids and selected flag, while the screen decides what a tap
 * changes and calls back into UpdateSkinCase. The screen pointer, and the price shown on the
 * label, must be set before Prepare.
 */
#include "ui/SkinCase.h"

#include <string>

#include "core/SpriteManager.h"
#include "platform/anim/Animator.h"
#include "platform/scene/Node.h"
#include "platform/system/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/UIImage.h"
#include "ui/SkinsScreen.h"

namespace td {
namespace {

std::string Term(std::string_view term) {
  Localization* table = Localization::Current();
  return table != nullptr ? table->Get(term) : std::string(term);
}

}  // namespace

void SkinCase::Awake() {
  anim = node().GetComponent<Animator>();
  images.clear();
  node().GetComponentsInChildren<UIImage>(images, true);
  text = node().GetComponentInChildren<Label>(true);
  buttons.clear();
  node().GetComponentsInChildren<Button>(buttons, true);
  // Parts are told apart by their position in the layout, so reordering the tile's nodes changes
  // which button selects and which one acts.
  if (!buttons.empty()) buttons[0]->onClick = [this] { Select(); };
  if (buttons.size() > 1) buttons[1]->onClick = [this] { Action(); };
}

void SkinCase::Prepare(int typeID, int caseID) {
  case_type = typeID;
  case_id = caseID;
  selected = false;
  SetActionOn(false);
  if (images.size() > 1 && SpriteManager::Instance != nullptr) {
    images[1]->SetSprite(SpriteManager::Instance->SkinShared(typeID, caseID));
  }
  // Does nothing while screen is null, so a tile prepared before it has its screen keeps the
  // layout's look.
  UpdateSkinCase();
}

void SkinCase::SetActionOn(bool on) {
  if (buttons.size() < 2) return;
  buttons[1]->SetInteractable(on);
  // Off, it is only a label on the tile: a tap on it selects the tile.
  if (images.size() > 2) images[2]->raycastTarget = on;
}

bool SkinCase::actionOn() const { return buttons.size() > 1 && buttons[1]->interactable(); }

void SkinCase::Select() {
  if (screen == nullptr) return;
  if (selected) {
    screen->DeactivateCase(*this);
  } else {
    screen->ActivateCase(*this);
  }
}

void SkinCase::Action() {
  if (screen != nullptr) screen->CaseAction(*this);
}

void SkinCase::UpdateSkinCase() {
  if (screen == nullptr || SkinsManager::Instance == nullptr || case_type < 0) return;
  using State = SkinsManager::CaseState;
  const State state = SkinsManager::Instance->CaseStateOf(case_type, case_id);
  const bool owned = state == State::worn || state == State::owned;
  UIImage* background = images.empty() ? nullptr : images[0];
  UIImage* icon = images.size() > 1 ? images[1] : nullptr;
  // The tint has two entries: 0 for a skin the player has, worn or not, and 1 for one still to be
  // obtained.
  if (icon != nullptr) icon->color = screen->color_skin_icons[owned ? 0 : 1];
  int look = 3;
  std::string label;
  switch (state) {
    case State::worn:
      look = 0;
      label = Term("InUse");
      break;
    case State::owned:
      look = 2;
      label = Term(selected ? "Select" : "Available");
      break;
    case State::tooExpensive:
    case State::affordable:
      look = state == State::tooExpensive ? 1 : 3;
      // The price shows whether or not the tile is selected: an unlock_value of 250 gives
      // "250<sprite=0>", and just the background tells affordable (3) from too expensive (1).
      label = std::to_string(unlock_value) + "<sprite=0>";
      break;
    case State::free:
      look = 3;
      label = selected ? "<sprite=2>" + Term("Unlock") : Term("Free");
      break;
  }
  if (background != nullptr) background->color = screen->spr_cases[static_cast<size_t>(look)];
  if (text != nullptr) text->SetText(label);
}

}  // namespace td
