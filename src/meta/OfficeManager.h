// OfficeManager: the offices. A 3D building of up to 16 rooms that the player opens with
// stars, furnishes with coins and that pays a daily gem income: every new calendar day each
// room's income can be collected once, whatever the time away. The office view slides over the
// building; the screen names the room shown, its upgrades bought, and its action: collect the
// waiting income, else buy the next piece of furniture.
//
// The building is content ("Office/office"), loaded when the manager wakes and put together
// under its node; the rooms are found among the manager's children once it stands, and the
// building is shown only while the view is open. Saved counts larger than the building has
// (a save from a bigger office) are kept as they are and read clamped to it, with a warning.
#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/resources/ResourceData.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

namespace td {

class ActionRegistry;
class Animator;
class Label;
class OfficeRoom;
class ParticleSystem;
class Slider;
class WorldLabel;
struct Resource;

class OfficeManager : public Component {
 public:
  /// The live offices of the game scene, or nullptr. Main thread only.
  static OfficeManager* Instance;

  static constexpr int kBaseIncome = 3;       ///< gems a room pays without upgrades
  static constexpr int kOfficeInputMode = 2;  ///< touch input in the office view
  static constexpr int kMenuInputMode = 3;
  static constexpr float kInputPause = 0.25f;  ///< seconds of blocked input on entering the view
  static constexpr int kActionSound = 0;
  static constexpr const char* kStateShow = "show";
  static constexpr const char* kStateOff = "off";

  /// The view was closed: the menu is due.
  Event<> officeHidden;
  /// A piece of furniture of room ID was paid for, or its income paid out: to be saved now.
  Event<int> furnitureBought;
  Event<int> incomeCollected;

  /// The screen's button actions ("OfficeManager.HideOffice" ...), registered before layouts load.
  static void RegisterActions(ActionRegistry& actions);

  /// Finds the screen's widgets and asks for the building.
  void Awake() override;
  void OnDestroy() override;
  /// While the view is open the room labels fade in as the camera zooms out.
  void Update() override;

  void ShowOffice();
  void HideOffice();
  /// Redraws every room and the screen (also after a room has been opened).
  void PrepareOffice();
  /// Redraws the screen for the room shown.
  void RefreshUI();
  void NextRoomSpot();
  void PrevRoomSpot();
  /// Makes room ID the one shown; with FOLLOW the camera glides to it.
  void SelectRoomSpot(int id, bool follow);
  /// The action button: collects the room's waiting income, else buys its next upgrade.
  void UpgradeOffice();
  void UpgradeSuccess();
  /// A new day: every one of the 16 rooms' incomes is waiting, rooms not yet opened included.
  /// It changes only the saved income flags, so it needs no office scene.
  static void ResetIncomes();

  /// Gems ROOMID pays a day: 3 and a growing share for each upgrade bought.
  int IncomeValue(int roomID) const;
  /// Coins of the shown room's next upgrade.
  int UpgradePrice() const;
  /// Stars room ID opens at (0 for a room the building does not have).
  int UnlockRoomScore(int id) const;
  /// Camera targets: the room shown, and the piece its next upgrade brings.
  glm::vec3 RoomPosition() const;
  glm::vec3 UpgradePosition() const;

  // The rules, for any room size.
  /// 3 + the sum over i < LEVEL of trunc(1 + 7 i / UPGRADES).
  static int IncomeFor(int level, int upgrades);
  /// trunc(5 + 995 LEVEL / (UPGRADES - 1)), the share clamped to [0, 1]; a room of one
  /// upgrade (or none) prices it at 5.
  static int PriceFor(int level, int upgrades);
  /// The localized name of room ID (the term "room" and the id in two digits).
  static std::string RoomTitle(int id);

  /// The building is standing (its content has loaded).
  bool isBuilt() const { return building_ != nullptr; }
  int RoomCount() const { return static_cast<int>(rooms.size()); }
  /// The room shown: the saved cur_office, within the building's rooms.
  int CurrentRoom() const;
  /// Upgrades of room ID that count: the saved number, at most the room's furniture.
  int RoomLevel(int id) const;
  bool IncomeWaiting(int id) const;
  /// The room has been opened (its unlock taken).
  bool IsRoomUnlocked(int id) const;
  /// Opened and its stars reached: it is shown open and can be furnished.
  bool IsRoomOpen(int id) const;
  /// The state the action button shows ("show" or "off").
  const std::string& actionState() const { return actionState_; }

  /// Rooms among the children in hierarchy order (a room's index is its id); not owned.
  std::vector<OfficeRoom*> rooms;
  /// Rooms the player can browse: the highest opened room id + 1 (1 until one is opened).
  int rooms_max = 1;
  bool isOpened = false;

  // Widgets of the screen GameOffice (not owned; nullptr when the scene has no screens).
  Animator* anim_action = nullptr;
  Label* text_action = nullptr;
  Label* text_room = nullptr;
  Slider* slider_upgrade = nullptr;
  Label* text_room_upgrade = nullptr;
  /// The rooms' 3D labels, their colour (its alpha follows the zoom), the ambient effects.
  std::vector<WorldLabel*> text_rooms;
  glm::vec4 color_visibility{1.0f, 1.0f, 1.0f, 0.0f};
  std::vector<ParticleSystem*> prts;

 private:
  void Bind();
  /// The rooms, labels and effects among the children, each room given its id.
  void GatherRooms();
  void RequestBuilding();
  void OnBuilding(const OfficeData& office);
  void SetAction(const char* state);
  /// Keeps cur_office within the building's rooms.
  void ClampCurrentRoom();
  void WarnSavedCounts();

  Node* building_ = nullptr;               ///< under the manager's node; owned by the scene
  std::vector<OfficeEffectData> effects_;  ///< built when the view first opens
  bool effectsBuilt_ = false;
  std::shared_ptr<int> life_;  ///< the content's completion holds it weakly
  std::string actionState_ = kStateOff;
  std::string scratch_;
};

}  // namespace td
