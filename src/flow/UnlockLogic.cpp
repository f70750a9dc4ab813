/*
 * Finds out when the player has reached a new feature, bomb, continent or office room, announces
 * one at a time over the menu and applies it once the card is answered. While announcements is on,
 * a shown menu HUD runs VerifyUnlock, which tries skins, upgrades, bombs, map and office in that
 * order and stops at the first one due. showing_ and unlockID carry the card and its item over to
 * the answer. OnUnlockChosen then picks the Apply method, which closes the card, sets the flags,
 * saves, and goes on to a screen or to the next check.
 */
#include "flow/UnlockLogic.h"

#include <algorithm>

#include "analytics/EconomyEvents.h"
#include "control/ControlManager.h"
#include "core/GameData.h"
#include "core/SkinsManager.h"
#include "core/SpriteManager.h"
#include "core/StaticValues.h"
#include "levels/MapContinent.h"
#include "levels/MapCountrySpot.h"
#include "levels/MapManager.h"
#include "media/AudioManager.h"
#include "meta/OfficeManager.h"
#include "meta/UpgradeManager.h"
#include "platform/anim/Animator.h"
#include "platform/scene/Node.h"
#include "platform/system/Assert.h"
#include "platform/system/Localization.h"
#include "platform/system/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/UIImage.h"
#include "screens/UIAnimation.h"
#include "ui/MainMenu.h"

namespace td {
namespace {

// The feature bar's buttons on the menu's panel, by feature index.
constexpr std::array<const char*, UnlockLogic::kFeatureButtons> kButtonPaths{"Panel/Skins", "Panel/Upgrades",
                                                                             "Panel/Map", "Panel/Office"};

// The rules below read the save through this reference, so none of them may run before the game
// data exists.
GameData& State() {
  TD_ASSERT(GameData::data != nullptr);
  return *GameData::data;
}

Node* ScreenNode(UIManager::id screen) {
  UIAnimation* anim = UIManager::Screen(screen);
  return anim != nullptr ? &anim->node() : nullptr;
}

// A missing screen, path or component each gives null, so the code that uses a bound widget has to
// test it first.
template <class T>
T* Widget(UIManager::id screen, const char* path) {
  Node* root = ScreenNode(screen);
  Node* node = root != nullptr ? root->Find(path) : nullptr;
  return node != nullptr ? node->GetComponent<T>() : nullptr;
}

// Like the two helpers below, it does nothing when its target is absent, so the unlock rules also
// work without sound, touch input or labels.
void PlaySound(int id) {
  if (AudioManager::Instance != nullptr) AudioManager::Instance->PlayInterface(id);
}

void PauseInput(float seconds) {
  if (ControlManager::Instance != nullptr) ControlManager::Instance->PauseInput(seconds);
}

void SetText(Label* label, const std::string& text) {
  if (label != nullptr) label->SetText(text);
}

}  // namespace

UnlockLogic* UnlockLogic::Instance = nullptr;

// These names go into the economy records made by Taken. With no default case, a compiler that
// checks enum switches can point out a kind left out here.
const char* UnlockLogic::KindName(Kind kind) {
  switch (kind) {
    case Kind::skins: return "skins";
    case Kind::upgrades: return "upgrades";
    case Kind::bomb: return "bomb";
    case Kind::map: return "map";
    case Kind::continent: return "continent";
    case Kind::office: return "office";
    case Kind::room: return "office_room";
  }
  return "skins";
}

// Without a menu nothing is connected, and a check then runs only when VerifyUnlock is called
// directly.
void UnlockLogic::Awake() {
  Instance = this;
  Bind();
  menu_ = MainMenu::Instance;
  if (menu_ != nullptr) {
    menu_->menuHudShown.Connect<&UnlockLogic::OnMenuHudShown>(this);
    menu_->unlockChosen.Connect<&UnlockLogic::OnUnlockChosen>(this);
  }
}

void UnlockLogic::OnDestroy() {
  if (menu_ != nullptr && MainMenu::Instance == menu_) {
    menu_->menuHudShown.Disconnect(this);
    menu_->unlockChosen.Disconnect(this);
  }
  menu_ = nullptr;
  if (Instance == this) Instance = nullptr;
}

// Looks the widgets up once, among the screens that exist at this moment. Without a UIManager the
// pointers keep the values they had. A missing menu button is logged; a missing part of a card
// just stays null.
void UnlockLogic::Bind() {
  if (UIManager::Instance == nullptr) return;
  Node* menu = ScreenNode(UIManager::id::MenuMain);
  for (int i = 0; i < kFeatureButtons; ++i) {
    Node* node = menu != nullptr ? menu->Find(kButtonPaths[static_cast<size_t>(i)]) : nullptr;
    obj_buttons[static_cast<size_t>(i)] = node;
    buttons[static_cast<size_t>(i)] = node != nullptr ? node->GetComponent<Button>() : nullptr;
    anim_buttons[static_cast<size_t>(i)] = node != nullptr ? node->GetComponent<Animator>() : nullptr;
    if (node == nullptr) Log::Warning("UnlockLogic: the menu has no %s button", kButtonPaths[static_cast<size_t>(i)]);
  }
  img_unlock_skins = Widget<UIImage>(UIManager::id::GameSkinsUnlocked, "Panel/Card/Picture");
  img_unlock_bomb = Widget<UIImage>(UIManager::id::GameBombsUnlocked, "Panel/Card/Picture");
  text_unlock_bomb = Widget<Label>(UIManager::id::GameBombsUnlocked, "Panel/Card/Text");
  img_unlock_map = Widget<UIImage>(UIManager::id::GameMapUnlocked, "Panel/Card/Picture");
  text_unlock_map_head = Widget<Label>(UIManager::id::GameMapUnlocked, "Panel/Card/Title");
  text_unlock_map_desc = Widget<Label>(UIManager::id::GameMapUnlocked, "Panel/Card/Text");
  text_unlock_room_head = Widget<Label>(UIManager::id::GameOfficeUnlocked, "Panel/Card/Title");
  text_unlock_room_desc = Widget<Label>(UIManager::id::GameOfficeUnlocked, "Panel/Card/Text");
  text_unlock_room = Widget<Label>(UIManager::id::GameOfficeUnlocked, "Panel/Card/Room");
}

// Remembers the key in loc_string and falls back to the key itself when no localization table is
// loaded, so a label then shows the raw key.
std::string UnlockLogic::Term(std::string_view term) {
  loc_string = term;
  Localization* table = Localization::Current();
  return table != nullptr ? table->Get(term) : std::string(term);
}

void UnlockLogic::OnMenuHudShown() {
  if (announcements) VerifyUnlock(true, true, true, true, true);
}

// The card that is up decides what the answer means, as showing_ holds its screen id, or -1 for
// none. The bomb card ignores the choice: both answers take the bomb.
void UnlockLogic::OnUnlockChosen(bool go) {
  switch (showing_) {
    case static_cast<int>(UIManager::id::GameSkinsUnlocked): ApplyNewSkinsUnlock(go); return;
    case static_cast<int>(UIManager::id::GameUpgradesUnlocked): ApplyNewUpgradesUnlock(go); return;
    case static_cast<int>(UIManager::id::GameBombsUnlocked): ApplyNewBombUnlock(); return;
    case static_cast<int>(UIManager::id::GameMapUnlocked): ApplyNewMapUnlock(go); return;
    case static_cast<int>(UIManager::id::GameOfficeUnlocked): ApplyNewOfficeUnlock(go); return;
    default: return;  // nothing is up: a late second tap
  }
}

// ---- The rules -----------------------------------------------------------------------------

bool UnlockLogic::SkinsDue() const {
  const GameData& state = State();
  // The flag set by OpenButton ends this announcement for good, however the coins change later.
  if (state.unlock_buttons[kSkinsButton] != 0) return false;
  TD_ASSERT(SkinsManager::Instance != nullptr);
  const int lowest = SkinsManager::Instance->GetLowestUnlockPrice();
  // A negative lowest price means there is nothing to reach. With a lowest price of 500, 499 coins
  // are not enough and 500 are.
  return lowest >= 0 && state.coins >= lowest;
}

bool UnlockLogic::UpgradesDue() const {
  const GameData& state = State();
  if (state.unlock_buttons[kUpgradesButton] != 0) return false;
  // One wrench of one kind is enough: holdings of 0, 0 and 1 make the upgrades due.
  return std::any_of(state.wrenches.begin(), state.wrenches.end(), [](const ProtectedInt& held) { return held > 0; });
}

int UnlockLogic::BombDue() const {
  const GameData& state = State();
  // The shorter of the two arrays sets the limit, so neither the flags nor the thresholds are read
  // past their end.
  const size_t kinds = std::min(state.unlock_bombs.size(), StaticValues::bombs_unlock.size());
  for (size_t i = 0; i < kinds; ++i) {
    // The lowest index wins. With thresholds of 5, 10 and 20 and 12 stars, bomb 0 is due first,
    // then bomb 1 once bomb 0 is flagged, then -1.
    if (state.unlock_bombs[i] == 0 && state.stars >= StaticValues::bombs_unlock[i]) return static_cast<int>(i);
  }
  return -1;
}

int UnlockLogic::ContinentDue() const {
  const GameData& state = State();
  const MapManager* map = MapManager::Instance;
  // Further continents wait until the map button is open; FirstMapDue covers the time before that.
  if (map == nullptr || state.unlock_buttons[kMapButton] == 0) return -1;
  // The board's own continents, not the save's seven; one without a country is never announced.
  const int count = std::min(map->ContinentCount(), static_cast<int>(state.unlock_continents.size()));
  for (int j = 0; j < count; ++j) {
    if (state.unlock_continents[static_cast<size_t>(j)] != 0 || map->ContinentSpotCount(j) == 0) continue;
    // A continent whose score is not reached does not end the search, so a later one with a lower
    // score can still be found.
    if (state.stars >= map->UnlockContinentScore(j)) return j;
  }
  return -1;
}

bool UnlockLogic::FirstMapDue() const {
  const GameData& state = State();
  const MapManager* map = MapManager::Instance;
  if (map == nullptr || state.unlock_buttons[kMapButton] != 0) return false;
  const int lowest = map->GetLowestUnlockPrice();
  // The first map goes by coins, unlike the continents after it, which go by stars.
  return lowest >= 0 && state.coins >= lowest;
}

int UnlockLogic::RoomDue() const {
  const GameData& state = State();
  const OfficeManager* office = OfficeManager::Instance;
  // The office button is not consulted: it is the taking of a first due room that opens it.
  if (office == nullptr) return -1;
  // The building's own rooms; rooms below their threshold are passed over.
  const int count = std::min(office->RoomCount(), static_cast<int>(state.unlock_offices.size()));
  for (int k = 0; k < count; ++k) {
    if (state.unlock_offices[static_cast<size_t>(k)] == 0 && state.stars >= office->UnlockRoomScore(k)) return k;
  }
  return -1;
}

// ---- The check -----------------------------------------------------------------------------

void UnlockLogic::RefreshButtons() {
  const GameData& state = State();
  bool anyOpen = false;
  // A first pass over the flags is needed because the visibility of each button depends on the
  // whole set. Flags of 0, 1, 0, 0 show the full bar with only the second button usable.
  for (int i = 0; i < kFeatureButtons; ++i) anyOpen = anyOpen || state.unlock_buttons[static_cast<size_t>(i)] == 1;
  for (int i = 0; i < kFeatureButtons; ++i) {
    const size_t k = static_cast<size_t>(i);
    // The bar stays hidden until some feature is open.
    if (obj_buttons[k] != nullptr) obj_buttons[k]->SetActive(anyOpen);
    const bool open = state.unlock_buttons[k] == 1;
    if (buttons[k] != nullptr) buttons[k]->SetInteractable(open);
    if (open && anim_buttons[k] != nullptr) {
      // Clears a Disabled trigger that may still be pending before Normal is set, so the two do
      // not compete.
      anim_buttons[k]->ResetTrigger(kTriggerDisabled);
      anim_buttons[k]->SetTrigger(kTriggerNormal);
    }
  }
}

// The arguments name the kinds to look at, which lets an Apply method continue the chain behind
// the card just answered. At most one card goes up per call, since each branch returns after
// Announce.
void UnlockLogic::VerifyUnlock(bool checkSkins, bool checkUpgrades, bool checkBombs, bool checkMap, bool checkOffice) {
  PauseInput(kCheckInputPause);
  RefreshButtons();
  // One announcement at a time: one still up makes way (the same one shows again if still due).
  if (showing_ >= 0) {
    UIManager::HideUI(static_cast<UIManager::id>(showing_), false);
    // Done even if nothing turns out to be due below, so a late answer to the hidden card is
    // turned away by Take.
    showing_ = -1;
  }
  if (checkSkins) {
    // Set before the rule is asked and overwritten by later branches, so unlockID means something
    // only while a card is up.
    unlockID = kSkinsButton;
    if (SkinsDue()) {
      // The skin the coins have reached, as it will look.
      if (img_unlock_skins != nullptr && SpriteManager::Instance != nullptr) {
        const SkinsManager& skins = *SkinsManager::Instance;
        const int lowest = skins.GetLowestUnlockPrice();
        std::shared_ptr<Sprite> picture;
        // The inner break leaves only the loop over ids; the test for a picture ends the loop over
        // types. If a matching skin has no sprite, the search moves on to the next type.
        for (int type = 0; type < SkinsManager::kSkinTypes && picture == nullptr; ++type) {
          if (!skins.IsTypeOpen(type)) continue;
          for (int id = 0; id < skins.SkinCount(type); ++id) {
            // Passes over skins that are owned, not unlocked by coins, or priced above the lowest
            // price that made the card due.
            if (skins.IsOwned(type, id) || skins.UnlockType(type, id) != SkinsManager::SkinUnlockType::coins ||
                skins.SkinPrice(type, id) != lowest) {
              continue;
            }
            picture = SpriteManager::Instance->SkinShared(type, id);
            break;
          }
        }
        img_unlock_skins->SetSprite(std::move(picture));
      }
      Announce(Kind::skins, kSkinsButton, UIManager::id::GameSkinsUnlocked);
      return;
    }
  }
  if (checkUpgrades) {
    unlockID = kUpgradesButton;
    if (UpgradesDue()) {
      Announce(Kind::upgrades, kUpgradesButton, UIManager::id::GameUpgradesUnlocked);
      return;
    }
  }
  if (checkBombs) {
    const int kind = BombDue();
    if (kind >= 0) {
      if (img_unlock_bomb != nullptr) {
        img_unlock_bomb->SetSprite(SkinsManager::Instance->spr_bombs[static_cast<size_t>(kind)]);
        // Until the snapshots are taken the atlas's bomb stands in.
        if (SkinsManager::Instance->spr_bombs[static_cast<size_t>(kind)] == nullptr) img_unlock_bomb->SetSprite("bomb");
      }
      // The key is built from the index: bomb 2 asks for "bomb_desc2".
      SetText(text_unlock_bomb, Term("bomb_desc" + std::to_string(kind)));
      // ApplyNewBombUnlock reads the bomb back from here.
      unlockID = kind;
      Announce(Kind::bomb, kind, UIManager::id::GameBombsUnlocked);
      return;
    }
  }
  if (checkMap) {
    MapManager* map = MapManager::Instance;
    const int continent = ContinentDue();
    // The two rules cannot both hold: ContinentDue needs the map button's flag set, FirstMapDue
    // needs it at 0.
    const bool first = continent < 0 && FirstMapDue();
    if (continent >= 0 || first) {
      // The first map is shown as continent 0, and through unlockID that continent is flagged
      // along with the map button when the card is taken.
      const int shown = first ? 0 : continent;
      SetText(text_unlock_map_head, Term(first ? "unlock_map_header_first" : "unlock_map_header"));
      if (img_unlock_map != nullptr) {
        img_unlock_map->SetSprite(
            static_cast<size_t>(shown) < map->spr_maps.size() ? map->spr_maps[static_cast<size_t>(shown)] : nullptr);
      }
      // What the continent brings: its countries, by name.
      if (text_unlock_map_desc != nullptr) {
        std::string names;
        if (first) {
          names = Term("unlock_map_body_first");
        } else {
          names = MapContinent::ContinentTitle(shown) + ":";
          // Builds one line such as "Title: A B", adding a space and a name for each spot of this
          // continent that has content; spots without a continent are passed over.
          for (const MapCountrySpot* spot : map->spots) {
            if (spot->myContinent != nullptr && spot->myContinent->ID() == shown && spot->hasContent)
              names += " " + spot->country_name;
          }
        }
        text_unlock_map_desc->SetText(names);
      }
      unlockID = shown;
      Announce(first ? Kind::map : Kind::continent, shown, UIManager::id::GameMapUnlocked);
      return;
    }
  }
  if (checkOffice) {
    const int room = RoomDue();
    if (room < 0) return;
    // Room 0 stands for the opening of the office itself and gets its own texts with the room line
    // left blank; higher rooms are announced by title.
    if (room > 0) {
      SetText(text_unlock_room_head, Term("unlock_office_header"));
      SetText(text_unlock_room_desc, Term("unlock_office_body"));
      SetText(text_unlock_room, OfficeManager::RoomTitle(room));
    } else {
      SetText(text_unlock_room_head, Term("unlock_office_header_first"));
      SetText(text_unlock_room_desc, Term("unlock_office_body_first"));
      SetText(text_unlock_room, "");
    }
    unlockID = room;
    Announce(room > 0 ? Kind::room : Kind::office, room, UIManager::id::GameOfficeUnlocked);
  }
}

// The card is up and showing_ is set before the event is raised, so a listener that answers from
// inside it gets past Take.
void UnlockLogic::Announce(Kind kind, int id, UIManager::id screen) {
  PlaySound(kAnnounceSound);
  UIManager::ShowUI(screen, false);
  showing_ = static_cast<int>(screen);
  announced.Raise(kind, id);
}

// ---- Taking an announcement ----------------------------------------------------------------

bool UnlockLogic::Take(UIManager::id screen) {
  // Makes an answer count once: the first tap resets showing_, and a second one fails this test
  // before the caller changes or saves anything.
  if (showing_ != static_cast<int>(screen)) return false;
  showing_ = -1;
  PlaySound(kTakeSound);
  PauseInput(kTakeInputPause);
  UIManager::HideUI(screen, false);
  return true;
}

// Returns true only for the call that opened the button: a flag at 0 gives true, and the same call
// repeated gives false. The map and office methods use this to tell the first opening from a later
// addition.
bool UnlockLogic::OpenButton(int index) {
  GameData& state = State();
  const size_t k = static_cast<size_t>(index);
  const bool wasOpen = state.unlock_buttons[k] == 1;
  state.unlock_buttons[k] = 1;
  state.unlock_buttonsChanged = true;
  RefreshButtons();
  return !wasOpen;
}

// Call it after the flags are set, because it saves at once. A failed save stops neither the
// record nor the event, as the flags are already set in memory.
void UnlockLogic::Taken(Kind kind, int id) {
  // The unlock and what it opened are flagged together: one transaction holds them.
  if (!State().Save(false)) Log::Warning("UnlockLogic: the unlock could not be saved now; the next save retries it");
  // A feature is recorded with id 0, while bombs, continents and rooms carry their own index.
  if (kind == Kind::skins || kind == Kind::upgrades || kind == Kind::map || kind == Kind::office) {
    EconomyEvents::UnlockTaken(KindName(kind), 0);
  }
  if (kind == Kind::bomb || kind == Kind::continent) EconomyEvents::UnlockTaken(KindName(kind), id);
  // Opening the offices opens their first room with them.
  if (kind == Kind::office || kind == Kind::room) EconomyEvents::UnlockTaken(KindName(Kind::room), id);
  taken.Raise(kind, id);
}

void UnlockLogic::ApplyNewSkinsUnlock(bool showSkins) {
  if (!Take(UIManager::id::GameSkinsUnlocked)) return;
  OpenButton(kSkinsButton);
  Taken(Kind::skins, kSkinsButton);
  // Going to the skins screen skips the check, so whatever else is due waits for a later one, such
  // as when the menu HUD is next shown. Staying on the menu runs it at once for the remaining
  // kinds.
  if (showSkins) {
    TD_ASSERT(MainMenu::Instance != nullptr);
    MainMenu::Instance->SelectSkins();
  } else {
    VerifyUnlock(false, true, true, true, true);
  }
}

void UnlockLogic::ApplyNewUpgradesUnlock(bool showUpgrades) {
  if (!Take(UIManager::id::GameUpgradesUnlocked)) return;
  OpenButton(kUpgradesButton);
  Taken(Kind::upgrades, kUpgradesButton);
  if (showUpgrades) {
    TD_ASSERT(MainMenu::Instance != nullptr);
    MainMenu::Instance->SelectUpgrades();
  } else {
    // Skins and upgrades are left out, as both come before the kinds still to be looked at.
    VerifyUnlock(false, false, true, true, true);
  }
}

void UnlockLogic::ApplyNewBombUnlock() {
  if (!Take(UIManager::id::GameBombsUnlocked)) return;
  GameData& state = State();
  // Copied first, because the VerifyUnlock at the end may write a new value into unlockID.
  const int kind = unlockID;
  if (kind >= 0 && static_cast<size_t>(kind) < state.unlock_bombs.size()) {
    state.unlock_bombs[static_cast<size_t>(kind)] = 1;
    state.unlock_bombsChanged = true;
  }
  // Both refreshes come after the flag is set and before Taken, so what they change in the game
  // data goes into the same save.
  if (UpgradeManager::Instance != nullptr) UpgradeManager::Instance->RefreshUpgrades(kind);
  TD_ASSERT(SkinsManager::Instance != nullptr);
  SkinsManager::Instance->RefreshSkinsUnlock();
  Taken(Kind::bomb, kind);
  // Bombs stay in the check: when the stars have reached several, each gets its own card, one
  // after the other. The chain ends because a taken bomb is flagged and no longer due.
  VerifyUnlock(false, false, true, true, true);
}

void UnlockLogic::ApplyNewMapUnlock(bool showMap) {
  if (!Take(UIManager::id::GameMapUnlocked)) return;
  GameData& state = State();
  const bool opened = OpenButton(kMapButton);
  const int continent = unlockID;
  // Has to be worked out before the flag is written below; afterwards the continent would look
  // already open.
  const bool newContinent = continent >= 0 && static_cast<size_t>(continent) < state.unlock_continents.size() &&
                            state.unlock_continents[static_cast<size_t>(continent)] == 0;
  if (continent >= 0 && static_cast<size_t>(continent) < state.unlock_continents.size()) {
    state.unlock_continents[static_cast<size_t>(continent)] = 1;
    state.unlock_continentsChanged = true;
  }
  TD_ASSERT(MapManager::Instance != nullptr);
  // The map is prepared with the new flags in place and ahead of the save.
  MapManager::Instance->PrepareMap();
  // The first map usually reports twice, as map 0 and then continent 0, each with its own save and
  // event. A later continent, with the button already open, reports only itself.
  if (opened) Taken(Kind::map, 0);
  if (newContinent) Taken(Kind::continent, continent);
  if (showMap) {
    TD_ASSERT(MainMenu::Instance != nullptr);
    MainMenu::Instance->SelectMap();
  } else {
    // The map is left out here, so a second continent already reached waits for a later full
    // check.
    VerifyUnlock(false, false, false, true, true);
  }
}

void UnlockLogic::ApplyNewOfficeUnlock(bool showOffice) {
  if (!Take(UIManager::id::GameOfficeUnlocked)) return;
  GameData& state = State();
  const bool opened = OpenButton(kOfficeButton);
  // The room announced, which need not be room 0: RoomDue passes over rooms whose threshold is not
  // reached.
  const int room = unlockID;
  if (room >= 0 && static_cast<size_t>(room) < state.unlock_offices.size()) {
    state.unlock_offices[static_cast<size_t>(room)] = 1;
    state.unlock_officesChanged = true;
  }
  TD_ASSERT(OfficeManager::Instance != nullptr);
  OfficeManager::Instance->PrepareOffice();
  // One call covers both cases, unlike the map: for the office kind, Taken adds the room's record
  // itself, so there is a single save and a single event.
  Taken(opened ? Kind::office : Kind::room, room);
  if (showOffice) {
    TD_ASSERT(MainMenu::Instance != nullptr);
    MainMenu::Instance->SelectOffice();
  } else {
    // Only the office is checked again, so further rooms already reached follow one by one until
    // RoomDue returns -1.
    VerifyUnlock(false, false, false, false, true);
  }
}

}  // namespace td
