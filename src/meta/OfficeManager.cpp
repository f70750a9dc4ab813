/*
 * Runs the office view: it loads the building, shows and hides it, moves between rooms, collects
 * room incomes and sells upgrades. Progress lives in GameData, indexed by room id, and the scene
 * and widgets are refreshed from it: actions change the save, then PrepareOffice or RefreshUI
 * brings the view into line. The building arrives through a loader callback, possibly after the
 * view was opened, so methods have to cope with an empty room list. Saved values may not fit the
 * building, so reads go through the clamping helpers CurrentRoom and RoomLevel.
 */
#include "meta/OfficeManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "control/CameraFollow.h"
#include "control/CameraManager.h"
#include "control/ControlManager.h"
#include "core/CurrencyManager.h"
#include "core/GameData.h"
#include "core/ResourcePaths.h"
#include "core/StaticValues.h"
#include "media/AudioManager.h"
#include "meta/DaysManager.h"
#include "meta/OfficeBuilding.h"
#include "meta/OfficeRoom.h"
#include "platform/anim/Animator.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/resources/Resource.h"
#include "platform/resources/ResourceLoader.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/system/Assert.h"
#include "platform/system/Localization.h"
#include "platform/system/Log.h"
#include "platform/ui/ActionRegistry.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/WorldLabel.h"
#include "screens/UIAnimation.h"
#include "screens/UIManager.h"

namespace td {
namespace {

// Without a localization table the term itself is shown, so the text is never empty for that
// reason.
std::string Term(std::string_view term) {
  Localization* table = Localization::Current();
  return table != nullptr ? table->Get(term) : std::string(term);
}

// A missing screen, node or component gives null, and RefreshUI and SetAction test each widget
// before using it, so a changed screen layout loses a text instead of crashing.
template <class T>
T* Widget(Node* screen, const char* path) {
  if (screen == nullptr) return nullptr;
  Node* node = screen->Find(path);
  return node != nullptr ? node->GetComponent<T>() : nullptr;
}

void PlaySound(int id) {
  if (AudioManager::Instance != nullptr) AudioManager::Instance->PlayInterface(id);
}

GameData& State() {
  TD_ASSERT(GameData::data != nullptr);
  return *GameData::data;
}

}  // namespace

OfficeManager* OfficeManager::Instance = nullptr;

void OfficeManager::RegisterActions(ActionRegistry& actions) {
  RegisterAction<&OfficeManager::HideOffice>(actions, "OfficeManager.HideOffice");
  RegisterAction<&OfficeManager::NextRoomSpot>(actions, "OfficeManager.NextRoomSpot");
  RegisterAction<&OfficeManager::PrevRoomSpot>(actions, "OfficeManager.PrevRoomSpot");
  RegisterAction<&OfficeManager::UpgradeOffice>(actions, "OfficeManager.UpgradeOffice");
}

void OfficeManager::Awake() {
  Instance = this;
  // Must exist before RequestBuilding, whose callback holds a weak pointer to it.
  life_ = std::make_shared<int>(0);
  Bind();
  GatherRooms();
  RequestBuilding();
}

// Rebuilds the three lists from the nodes that exist now. It runs in Awake and again once the
// building is there; without the second run the new rooms would have no ids and RoomCount would
// not include them.
void OfficeManager::GatherRooms() {
  rooms.clear();
  node().GetComponentsInChildren<OfficeRoom>(rooms, true);
  for (size_t i = 0; i < rooms.size(); ++i) {
    // The id is the room's place in this list and also its index in the saved arrays, so changing
    // the order of rooms would attach saved progress to other rooms.
    rooms[i]->SetId(static_cast<int>(i));
    rooms[i]->Gather();
  }
  text_rooms.clear();
  node().GetComponentsInChildren<WorldLabel>(text_rooms, true);
  prts.clear();
  node().GetComponentsInChildren<ParticleSystem>(prts, true);
}

void OfficeManager::OnDestroy() {
  // Expires the weak pointer held by a pending load, so its callback returns before it touches
  // this object.
  life_.reset();
  // Another manager may have taken over Instance in its own Awake; that one must stay registered.
  if (Instance == this) Instance = nullptr;
}

void OfficeManager::Bind() {
  if (UIManager::Instance == nullptr) return;
  const UIAnimation* screen = UIManager::Screen(UIManager::id::GameOffice);
  Node* root = screen != nullptr ? &screen->node() : nullptr;
  text_room = Widget<Label>(root, "Panel/Room");
  slider_upgrade = Widget<Slider>(root, "Panel/Bottom/Progress");
  text_room_upgrade = Widget<Label>(root, "Panel/Bottom/Progress/Text");
  anim_action = Widget<Animator>(root, "Panel/Bottom/Action");
  text_action = Widget<Label>(root, "Panel/Bottom/Action/Text");
}

void OfficeManager::RequestBuilding() {
  ResourceLoader* loader = scene().GetSystem<ResourceLoader>();
  if (loader == nullptr) {
    Log::Warning("OfficeManager: no content loader; the office has no building");
    return;
  }
  std::weak_ptr<int> life = life_;
  loader->Request(paths::kOffice, [this, life](std::shared_ptr<const Resource> resource) {
    // Has to come before any use of the captured this, which may already be destroyed.
    if (life.expired()) return;
    const OfficeData* office = resource != nullptr ? resource->office() : nullptr;
    if (office == nullptr) {
      Log::Warning("OfficeManager: the office building (%s) is missing or damaged; the office view shows no rooms",
                   paths::kOffice);
      return;
    }
    OnBuilding(*office);
  });
}

void OfficeManager::OnBuilding(const OfficeData& office) {
  building_ = &OfficeBuilding::Build(scene(), node(), office);
  // Copied because the effects are built later, at the first showing, when the resource behind
  // OFFICE may be gone.
  effects_ = office.effects;
  // Must come before the next two calls, which compare the save with RoomCount and the rooms'
  // furniture.
  GatherRooms();
  WarnSavedCounts();
  ClampCurrentRoom();
  building_->SetActive(isOpened);
  // When the view was opened before the content arrived, ShowOffice prepared an empty list; the
  // rooms and texts are brought up to date here.
  if (isOpened) PrepareOffice();
}

// Only reports and changes nothing, so progress saved with a larger building survives. With 9
// saved upgrades and 7 pieces it warns, RoomLevel shows 7 and the save keeps 9.
void OfficeManager::WarnSavedCounts() {
  const GameData& state = State();
  for (int id = 0; id < GameData::maxOfficeRooms; ++id) {
    const size_t i = static_cast<size_t>(id);
    const int saved = state.upgrade_offices[i];
    if (id >= RoomCount()) {
      if (state.unlock_offices[i] > 0 || saved > 0) {
        Log::Warning(
            "OfficeManager: the save has room %d opened with %d upgrades, but the building has %d rooms; "
            "it is kept in the save and not shown",
            id, saved, RoomCount());
      }
      continue;
    }
    const int furniture = rooms[i]->UpgradeCount();
    if (saved > furniture) {
      Log::Warning(
          "OfficeManager: the save has %d upgrades in room %d, which has %d pieces of furniture; it shows %d "
          "and the save keeps %d",
          saved, id, furniture, furniture, saved);
    }
  }
}

void OfficeManager::ClampCurrentRoom() {
  GameData& state = State();
  // With no rooms the saved choice is left alone, so a building that failed to load does not reset
  // it.
  if (RoomCount() == 0 || (state.cur_office >= 0 && state.cur_office < RoomCount())) return;
  Log::Warning("OfficeManager: the saved room %d is not in the building (%d rooms); room 0 is shown",
               state.cur_office.Get(), RoomCount());
  state.cur_office = 0;
}

// Gives 0 when there are no rooms, which is not a valid index then. Callers therefore test room >=
// RoomCount() before indexing, and that test is true only for an empty building.
int OfficeManager::CurrentRoom() const {
  const int saved = State().cur_office;
  if (RoomCount() == 0) return 0;
  return std::clamp(saved, 0, RoomCount() - 1);
}

int OfficeManager::RoomLevel(int id) const {
  if (id < 0 || id >= RoomCount()) return 0;
  return std::clamp<int>(State().upgrade_offices[static_cast<size_t>(id)], 0,
                         rooms[static_cast<size_t>(id)]->UpgradeCount());
}

// Checked against the size of the save rather than the building, so it can answer for a room that
// is not shown.
bool OfficeManager::IncomeWaiting(int id) const {
  return id >= 0 && id < GameData::maxOfficeRooms && State().office_incomes[static_cast<size_t>(id)];
}

bool OfficeManager::IsRoomUnlocked(int id) const {
  return id >= 0 && id < RoomCount() && State().unlock_offices[static_cast<size_t>(id)] > 0;
}

// Unlocking alone is not enough: the stars must also reach the room's score. The bounds check
// inside IsRoomUnlocked runs first and guards the index here.
bool OfficeManager::IsRoomOpen(int id) const {
  return IsRoomUnlocked(id) && State().stars >= rooms[static_cast<size_t>(id)]->unlock_scores;
}

// Adds one share per level on top of kBaseIncome, rising from low towards high. If the range were
// 2 to 10 with 4 upgrades, level 4 would add 2 + 4 + 6 + 8 = 20; high itself is not reached, as
// the last share is 3/4. With no upgrades the loop does not run, so nothing is divided by zero.
int OfficeManager::IncomeFor(int level, int upgrades) {
  const int low = StaticValues::OfficeGemsIncome[0], high = StaticValues::OfficeGemsIncome[1];
  int income = kBaseIncome;
  const int steps = std::clamp(level, 0, std::max(upgrades, 0));
  for (int i = 0; i < steps; ++i) {
    // Each step in floating point, truncated toward zero.
    const float share = static_cast<float>(i) / static_cast<float>(upgrades);
    income += static_cast<int>(std::trunc(static_cast<float>(low) + static_cast<float>(high - low) * share));
  }
  return income;
}

// Price of the next upgrade when LEVEL are already bought. If the range were 100 to 500 with 5
// upgrades, level 0 would cost 100, level 2 would cost 300 and level 4, the last one, 500. A level
// beyond that stays at the last price.
int OfficeManager::PriceFor(int level, int upgrades) {
  const int first = StaticValues::OfficeUpgradePrice[0], last = StaticValues::OfficeUpgradePrice[1];
  // A room of one upgrade has no span to spread prices over: its only one costs the first price.
  if (upgrades <= 1) return first;
  const float share = std::clamp(static_cast<float>(level) / static_cast<float>(upgrades - 1), 0.0f, 1.0f);
  return static_cast<int>(std::trunc(static_cast<float>(first) + static_cast<float>(last - first) * share));
}

// Room 3 looks up the term "room03"; the two-digit padding is part of the key.
std::string OfficeManager::RoomTitle(int id) {
  char term[16];
  std::snprintf(term, sizeof term, "room%02d", id);
  return Term(term);
}

int OfficeManager::IncomeValue(int roomID) const {
  if (roomID < 0 || roomID >= RoomCount()) return kBaseIncome;
  return IncomeFor(RoomLevel(roomID), rooms[static_cast<size_t>(roomID)]->UpgradeCount());
}

// With no rooms this gives the first price, through PriceFor's case for one upgrade or fewer.
int OfficeManager::UpgradePrice() const {
  const int room = CurrentRoom();
  if (room >= RoomCount()) return PriceFor(0, 0);
  return PriceFor(RoomLevel(room), rooms[static_cast<size_t>(room)]->UpgradeCount());
}

int OfficeManager::UnlockRoomScore(int id) const {
  if (id < 0 || id >= RoomCount()) return 0;
  return rooms[static_cast<size_t>(id)]->unlock_scores;
}

glm::vec3 OfficeManager::RoomPosition() const {
  const int room = CurrentRoom();
  if (room >= RoomCount()) return glm::vec3(0.0f);
  return rooms[static_cast<size_t>(room)]->RoomPosition();
}

glm::vec3 OfficeManager::UpgradePosition() const {
  const int room = CurrentRoom();
  if (room >= RoomCount()) return glm::vec3(0.0f);
  return rooms[static_cast<size_t>(room)]->UpgradePosition();
}

void OfficeManager::ShowOffice() {
  isOpened = true;
  if (AudioManager::Instance != nullptr) AudioManager::Instance->PlayMapOpen();
  UIManager::ShowUI(UIManager::id::GameOffice, false);
  if (building_ != nullptr) {
    building_->SetActive(true);
    // The flag is set only when there is a building, so a view opened before the content arrived
    // leaves the effects for a later showing.
    if (!effectsBuilt_) {
      effectsBuilt_ = true;
      OfficeBuilding::BuildEffects(scene(), *building_, effects_);
      // The list gathered earlier does not hold the systems just built, and both Play below and
      // Stop in HideOffice go through it.
      prts.clear();
      node().GetComponentsInChildren<ParticleSystem>(prts, true);
    }
  }
  PrepareOffice();
  if (CameraManager* camera = CameraManager::Instance) {
    camera->GameSceneSmooth(0.0f);
    camera->RestoreGameSceneSmooth();
  }
  CameraFollow::SetSlidingMode(false, RoomPosition());
  if (ControlManager* input = ControlManager::Instance) {
    input->SetInputID(kOfficeInputMode);
    input->PauseInput(kInputPause);
  }
  // Starts the labels invisible again, as the last visit may have ended zoomed out; from then on
  // Update sets the alpha.
  color_visibility = glm::vec4(1.0f, 1.0f, 1.0f, 0.0f);
  for (WorldLabel* label : text_rooms) label->color = color_visibility;
  for (ParticleSystem* system : prts) system->Play(false);
}

void OfficeManager::HideOffice() {
  isOpened = false;
  if (AudioManager::Instance != nullptr) AudioManager::Instance->PlayMapClose();
  if (ControlManager* input = ControlManager::Instance) input->SetInputID(kMenuInputMode);
  UIManager::HideUI(UIManager::id::GameOffice, false);
  CameraFollow::StopSlidingMode();
  if (CameraManager* camera = CameraManager::Instance) camera->BackRotation();
  CameraFollow::ResetCamera();
  // Listeners run with isOpened already false but with the building still active and its particles
  // not yet stopped.
  officeHidden.Raise();
  for (ParticleSystem* system : prts) {
    // Clears the live particles too, so the next showing starts afresh instead of with leftovers
    // from this one.
    system->Stop(false, ParticleSystem::StopBehavior::stopEmittingAndClear);
    system->Clear(false);
  }
  if (building_ != nullptr) building_->SetActive(false);
}

void OfficeManager::Update() {
  if (!isOpened) return;
  // The labels are hidden at the view's own offset and fade in as the held finger zooms out.
  color_visibility.a = CameraManager::Instance != nullptr ? CameraManager::Instance->ZoomValue() : 0.0f;
  for (WorldLabel* label : text_rooms) label->color = color_visibility;
}

// Prepares all rooms, then works out how many the arrows cycle through. The range ends at the
// highest unlocked room: with rooms 0 and 2 unlocked, rooms_max is 3 and the locked room 1 is
// still visited. With none unlocked the former value stays, held to at least 1.
void OfficeManager::PrepareOffice() {
  for (OfficeRoom* room : rooms) room->PrepareRoom();
  int highest = -1;
  for (int id = 0; id < RoomCount(); ++id) {
    if (IsRoomUnlocked(id)) highest = id;
  }
  if (highest >= 0) rooms_max = highest + 1;
  // The inner max keeps the upper bound from falling below 1 when there are no rooms, which
  // std::clamp does not allow.
  rooms_max = std::clamp(rooms_max, 1, std::max(RoomCount(), 1));
  RefreshUI();
}

void OfficeManager::SetAction(const char* state) {
  // Remembered even when the animator is missing, so the state can still be read without a screen.
  actionState_ = state;
  if (anim_action != nullptr) anim_action->Play(state, 0, 0.0f);
}

void OfficeManager::RefreshUI() {
  const int room = CurrentRoom();
  if (room >= RoomCount()) {
    SetAction(kStateOff);
    if (text_room != nullptr) text_room->SetText("");
    if (text_room_upgrade != nullptr) text_room_upgrade->SetText("");
    return;
  }
  const int n = rooms[static_cast<size_t>(room)]->UpgradeCount();
  const int level = RoomLevel(room);
  const bool income = IncomeWaiting(room);
  const bool open = IsRoomOpen(room);
  if (slider_upgrade != nullptr) {
    // The range is set first, so the value is placed within this room's own range and not the
    // previous room's.
    slider_upgrade->SetRange(0.0f, static_cast<float>(n));
    slider_upgrade->SetValueWithoutNotify(static_cast<float>(level));
  }
  // A fully upgraded room keeps its button while an income waits; otherwise full or closed rooms
  // have nothing to press.
  if (!open || (level >= n && !income)) {
    SetAction(kStateOff);
  } else {
    SetAction(kStateShow);
    // Income goes before an upgrade, in the same order as UpgradeOffice handles the press, so the
    // button says what it will do.
    if (income) {
      scratch_ = Term("office_income") + "\n+" + std::to_string(IncomeValue(room)) + "<sprite=1>";
    } else {
      scratch_ = Term("office_upgrade") + "\n" + std::to_string(UpgradePrice()) + "<sprite=0>";
    }
    if (text_action != nullptr) text_action->SetText(scratch_);
  }
  if (text_room != nullptr) text_room->SetText(RoomTitle(room));
  // scratch_ is used a second time here, after the button has been given its text. Level 3 of 7
  // reads "3/7 - " followed by the room's status.
  scratch_ = "<color=yellow>" + std::to_string(level) + "<color=white>/" + std::to_string(n) + " - ";
  if (!open) {
    // The room shown is still closed (the office opens before its first room is announced).
    scratch_ += Term("office_closed");
  } else if (income) {
    scratch_ += Term("office_get_reward");
  } else {
    const bool synced = DaysManager::Instance != nullptr && DaysManager::Instance->TimeIsSynced();
    scratch_ += Term("time_reward_office") + Term(synced ? "time_tomorrow" : "time_offline");
  }
  if (text_room_upgrade != nullptr) text_room_upgrade->SetText(scratch_);
}

void OfficeManager::NextRoomSpot() {
  GameData& state = State();
  int next = CurrentRoom() + 1;
  // With rooms_max 3 the steps go 0, 1, 2 and back to 0. PrevRoomSpot wraps the other way.
  if (next >= rooms_max) next = 0;
  // Stored before the camera moves, because RoomPosition and RefreshUI both read the current room
  // from the save.
  state.cur_office = next;
  CameraFollow::SetSlidingTarget(RoomPosition());
  RefreshUI();
}

void OfficeManager::PrevRoomSpot() {
  GameData& state = State();
  int previous = CurrentRoom() - 1;
  if (previous < 0) previous = rooms_max - 1;
  state.cur_office = previous;
  CameraFollow::SetSlidingTarget(RoomPosition());
  RefreshUI();
}

// Accepts rooms beyond rooms_max too, as long as the building has them; a closed one is shown with
// its button off. Other ids are ignored. FOLLOW false leaves the camera's target alone.
void OfficeManager::SelectRoomSpot(int id, bool follow) {
  if (id < 0 || id >= RoomCount()) return;
  State().cur_office = id;
  if (follow) CameraFollow::SetSlidingTarget(RoomPosition());
  RefreshUI();
}

// One press does one thing: it collects a waiting income, or else tries to buy the next piece.
// Closed and full rooms only play the sound.
void OfficeManager::UpgradeOffice() {
  PlaySound(kActionSound);
  const int room = CurrentRoom();
  if (room >= RoomCount() || !IsRoomOpen(room)) return;
  GameData& state = State();
  if (IncomeWaiting(room)) {
    // Cleared before the gems are added, so a press arriving during the later calls finds no
    // income left to collect.
    state.office_incomes[static_cast<size_t>(room)] = false;
    state.office_incomesChanged = true;
    TD_ASSERT(CurrencyManager::Instance != nullptr);
    CurrencyManager::Instance->AddGems(IncomeValue(room));
    PrepareOffice();
    // Raised after the refresh, so listeners see the room as it is once the income is gone.
    incomeCollected.Raise(room);
    return;
  }
  if (RoomLevel(room) >= rooms[static_cast<size_t>(room)]->UpgradeCount()) return;
  TD_ASSERT(CurrencyManager::Instance != nullptr);
  // Nothing is upgraded here; the save changes only in UpgradeSuccess, which the currency manager
  // is given as a callback.
  CurrencyManager::Instance->TryDeductCoins(UpgradePrice(), [this] { UpgradeSuccess(); });
}

// Reads the current room again instead of being told which one was paid for, so the selection must
// not change between the payment and this call. It relies on UpgradeOffice having checked that a
// piece is left to buy.
void OfficeManager::UpgradeSuccess() {
  const int room = CurrentRoom();
  if (room >= RoomCount()) return;
  // Asked for before the count goes up and SetUpgrade runs, so the position belongs to the state
  // before the purchase.
  CameraFollow::SetSlidingTarget(UpgradePosition());
  GameData& state = State();
  ProtectedInt& bought = state.upgrade_offices[static_cast<size_t>(room)];
  bought = bought + 1;
  state.upgrade_officesChanged = true;
  rooms[static_cast<size_t>(room)]->SetUpgrade();
  PrepareOffice();
  furnitureBought.Raise(room);
}

// Marks an income in each saved room, closed ones included; those cannot be collected until
// IsRoomOpen lets the press through. The view is not refreshed here, so an open office shows the
// change at its next RefreshUI.
void OfficeManager::ResetIncomes() {
  GameData* data = GameData::data;
  TD_ASSERT(data != nullptr);
  if (data == nullptr) return;
  for (ProtectedBool& income : data->office_incomes) income = true;
  data->office_incomesChanged = true;
}

}  // namespace td
