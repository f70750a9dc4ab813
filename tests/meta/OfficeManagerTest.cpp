// The offices on the whole game scene, over the test building (room 0: 3 pieces from 0 stars,
// room 1: 1 piece from 10, room 2: 2 pieces from 20): the income and price rules, furnishing a
// room until it is full, the daily income paid once, closed rooms staying closed, browsing,
// saved counts larger than the building, and the view's way in and out.
#include <gtest/gtest.h>

#include "control/CameraFollow.h"
#include "control/CameraManager.h"
#include "control/ControlManager.h"
#include "core/StaticValues.h"
#include "meta/MetaFixture.h"
#include "meta/OfficeRoom.h"
#include "meta/OfficeUpgrade.h"
#include "platform/input/TouchInput.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/WorldLabel.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace td {
namespace {

using test::MetaGame;

Node& OfficeScreen() { return *MetaGame::ScreenNode(UIManager::id::GameOffice); }
std::string ActionText() { return MetaGame::Text(OfficeScreen(), "Panel/Bottom/Action/Text"); }
std::string BarText() { return MetaGame::Text(OfficeScreen(), "Panel/Bottom/Progress/Text"); }
const std::string& RoomLabel(const MetaGame& game, int room) {
  return game.office->rooms[static_cast<size_t>(room)]->text->text();
}
bool RoofShown(const MetaGame& game, int room) {
  return game.office->rooms[static_cast<size_t>(room)]->obj_roof->activeSelf();
}
int PiecesShown(const MetaGame& game, int room) {
  int shown = 0;
  for (const OfficeUpgrade* piece : game.office->rooms[static_cast<size_t>(room)]->upgrades) {
    shown += piece->isActive && piece->rend.front()->enabled() ? 1 : 0;
  }
  return shown;
}

TEST(OfficeRules, IncomeAndPriceByUpgradesBought) {
  struct Case {
    int level, upgrades, income, price;
  };
  const Case cases[] = {
      {0, 10, 3, 5},                     // a room without upgrades pays 3; its first costs 5
      {1, 10, 4, 115},                   // 5 + 995 / 9
      {9, 10, 33, 1000},                 // the tenth costs 1000
      {10, 10, 40, 1000},                // 3 + 1 + 1 + 2 + 3 + 3 + 4 + 5 + 5 + 6 + 7
      {0, 1, 3, 5},                      // one upgrade: no division by zero, it costs the first price
      {1, 1, 4, 5},       {0, 0, 3, 5},  // a room with no furniture
      {14, 10, 40, 1000},                // counts past the room's size are taken at its size
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OfficeManager::IncomeFor(c.level, c.upgrades), c.income) << c.level << "/" << c.upgrades;
    EXPECT_EQ(OfficeManager::PriceFor(c.level, c.upgrades), c.price) << c.level << "/" << c.upgrades;
  }
}

TEST(Offices, FurnishingARoomUntilItIsFullSwitchesItsPiecesOnOneByOneAndSavesEach) {
  MetaGame game;
  ASSERT_TRUE(game.office->isBuilt());
  ASSERT_EQ(game.office->RoomCount(), 3);
  game.data->unlock_offices[0] = 1;
  game.data->coins = 2000;
  game.office->ShowOffice();
  game.Step();
  EXPECT_EQ(ActionText(), "Furnish\n5<sprite=0>");
  const int prices[] = {5, 502, 1000};
  int coins = 2000;
  for (int level = 0; level < 3; ++level) {
    EXPECT_EQ(PiecesShown(game, 0), level);
    const glm::vec3 piece = game.office->rooms[0]->upgrades[static_cast<size_t>(level)]->Position;
    game.Click(OfficeScreen(), "Panel/Bottom/Action");
    coins -= prices[level];
    EXPECT_EQ(game.data->coins, coins) << level;
    EXPECT_EQ(game.data->upgrade_offices[0], level + 1);
    EXPECT_EQ(PiecesShown(game, 0), level + 1) << "the piece just bought comes on";
    EXPECT_EQ(CameraFollow::Instance->targetPosition, piece) << "the camera goes to look at it";
    EXPECT_EQ(game.SavedArray("upgrade_offices", 16)[0], level + 1) << "saved the moment it is paid";
    EXPECT_EQ(game.SavedInt("coins"), coins);
  }
  EXPECT_EQ(RoomLabel(game, 0), "Reception\n<color=yellow>3<color=white>/3");
  EXPECT_EQ(game.office->actionState(), "off") << "full, and no income waiting";
  EXPECT_EQ(BarText(), "<color=yellow>3<color=white>/3 - next income when online");
  game.Click(OfficeScreen(), "Panel/Bottom/Action");
  game.office->UpgradeOffice();
  EXPECT_EQ(game.data->coins, coins) << "a full room buys nothing";
  EXPECT_EQ(game.data->upgrade_offices[0], 3);
}

TEST(Offices, ANewDaysIncomeIsCollectedOnceAndTheSecondPressBuys) {
  MetaGame game;
  // A new day before any room is opened: all sixteen incomes wait.
  OfficeManager::ResetIncomes();
  for (const ProtectedBool& income : game.data->office_incomes) EXPECT_TRUE(income);
  // The first room opened later that day has its income waiting at once.
  game.data->unlock_offices[0] = 1;
  game.data->coins = 100;
  game.office->PrepareOffice();
  EXPECT_EQ(RoomLabel(game, 0), "Reception\n+3<sprite=1>");
  EXPECT_EQ(ActionText(), "Collect\n+3<sprite=1>");
  EXPECT_EQ(BarText(), "<color=yellow>0<color=white>/3 - income waiting");
  game.office->UpgradeOffice();
  EXPECT_EQ(game.data->gems, 3);
  EXPECT_FALSE(game.data->office_incomes[0]);
  EXPECT_EQ(game.SavedInt("gems"), 3) << "the payout is saved when it is paid";
  game.office->UpgradeOffice();
  EXPECT_EQ(game.data->gems, 3) << "one income a day";
  EXPECT_EQ(game.data->coins, 95) << "the second press buys the next piece";
  EXPECT_EQ(game.data->upgrade_offices[0], 1);
}

TEST(Offices, RoomsBelowTheirStarsOrNotYetOpenedStayClosed) {
  MetaGame game;
  game.data->stars = 15;  // past room 1's 10 stars, short of room 2's 20
  game.data->unlock_offices[0] = 1;
  game.data->unlock_offices[2] = 1;  // opened, yet its stars are not reached
  game.office->PrepareOffice();
  EXPECT_FALSE(RoofShown(game, 0));
  EXPECT_TRUE(RoofShown(game, 1)) << "its threshold is passed but it has not been opened";
  EXPECT_EQ(RoomLabel(game, 1), "");
  EXPECT_TRUE(RoofShown(game, 2));
  EXPECT_EQ(RoomLabel(game, 2), "20<sprite=3>");
  EXPECT_EQ(PiecesShown(game, 1), 0);

  game.data->unlock_offices[2] = 0;
  game.office->PrepareOffice();
  EXPECT_EQ(game.office->rooms_max, 1);
  game.office->rooms[1]->OnTap();
  EXPECT_EQ(game.data->cur_office, 0) << "a closed room is not selected";
  game.office->NextRoomSpot();
  EXPECT_EQ(game.data->cur_office, 0);
  // A room shown closed sells nothing, even when the saved selection points at it.
  game.data->cur_office = 2;
  game.data->coins = 1000;
  game.office->RefreshUI();
  EXPECT_EQ(game.office->actionState(), "off");
  EXPECT_EQ(BarText(), "<color=yellow>0<color=white>/2 - not open yet");
  game.office->UpgradeOffice();
  EXPECT_EQ(game.data->coins, 1000);
}

TEST(Offices, BrowsingWrapsAroundTheOpenedRooms) {
  MetaGame game;
  // No room opened yet: the arrows keep to room 0 (the limit starts at one room).
  game.office->PrepareOffice();
  game.office->NextRoomSpot();
  EXPECT_EQ(game.data->cur_office, 0);
  game.office->PrevRoomSpot();
  EXPECT_EQ(game.data->cur_office, 0);
  game.data->stars = 100;
  for (int room = 0; room < 3; ++room) game.data->unlock_offices[static_cast<size_t>(room)] = 1;
  game.office->ShowOffice();
  game.Step();
  EXPECT_EQ(game.office->rooms_max, 3);
  game.data->cur_office = 2;
  game.office->NextRoomSpot();
  EXPECT_EQ(game.data->cur_office, 0) << "from the last opened room to the first";
  game.office->PrevRoomSpot();
  EXPECT_EQ(game.data->cur_office, 2) << "and back";
  EXPECT_EQ(CameraFollow::Instance->targetPosition, game.office->rooms[2]->RoomPosition());
  EXPECT_EQ(MetaGame::Text(OfficeScreen(), "Panel/Room"), "Meeting room");
  game.office->SelectRoomSpot(1, false);
  EXPECT_EQ(game.data->cur_office, 1);
}

TEST(Offices, SavedCountsLargerThanTheBuildingAreReadClampedAndKept) {
  TempDir dir;
  {
    MetaGame first(dir.path());
    GameData& state = *first.data;
    state.stars = 100;
    state.unlock_offices[0] = state.unlock_offices[1] = state.unlock_offices[9] = 1;
    state.upgrade_offices[1] = 7;  // room 1 has one piece
    state.upgrade_offices[9] = 4;  // the test building has three rooms
    state.cur_office = 9;
    state.coins = 100;
    ASSERT_TRUE(state.Save(true));
  }
  LogCapture log;
  MetaGame game(dir.path());
  EXPECT_EQ(log.Count(LogLevel::warning, "room 9"), 2) << "the room beyond the building, and the selection";
  EXPECT_EQ(log.Count(LogLevel::warning, "7 upgrades in room 1"), 1);
  EXPECT_EQ(game.data->cur_office, 0);
  EXPECT_EQ(game.office->RoomLevel(1), 1);
  EXPECT_EQ(game.office->IncomeValue(1), 4);
  game.office->ShowOffice();
  game.Step();
  EXPECT_EQ(game.office->rooms_max, 2) << "only the building's rooms can be browsed";
  game.office->SelectRoomSpot(1, false);
  EXPECT_EQ(game.office->actionState(), "off") << "room 1 counts as full";
  game.office->SelectRoomSpot(0, false);
  game.office->UpgradeOffice();
  ASSERT_EQ(game.data->upgrade_offices[0], 1);
  // Nothing the player paid for is lost: the save still holds the larger counts.
  const std::vector<int32_t> saved = game.SavedArray("upgrade_offices", 16);
  EXPECT_EQ(saved[1], 7);
  EXPECT_EQ(saved[9], 4);
  EXPECT_EQ(game.SavedArray("unlock_offices", 16)[9], 1);
}

TEST(Offices, TheViewOpensFromTheMenuSlidesOverTheBuildingAndReturns) {
  MetaGame game("", true);
  game.data->cur_lvl_number = 2;
  game.data->stars = 100;
  game.data->unlock_offices[0] = game.data->unlock_offices[1] = game.data->unlock_offices[2] = 1;
  // The menu comes once the skin icons are photographed.
  ASSERT_TRUE(game.StepUntil([&] { return game.menu->menuHudShows > 0; }));
  game.Simulate(0.5f);
  Node& building = *game.scene.Find("Office/Building");
  EXPECT_FALSE(building.activeSelf()) << "the building is shown only while the view is open";
  game.Click(*MetaGame::ScreenNode(UIManager::id::MenuMain), "Panel/Office");
  game.Simulate(0.5f);
  EXPECT_TRUE(building.activeSelf());
  EXPECT_GT(MetaGame::Alpha(UIManager::id::GameOffice), 0.99f);
  EXPECT_LT(MetaGame::Alpha(UIManager::id::MenuMain), 0.01f);
  EXPECT_EQ(ControlManager::Instance->input_id, OfficeManager::kOfficeInputMode);
  EXPECT_TRUE(CameraFollow::Instance->isSliding);
  EXPECT_NEAR(glm::distance(CameraFollow::Instance->thisTransform->position(), game.office->RoomPosition()), 0.0f, 0.5f);
  EXPECT_EQ(game.office->text_rooms.front()->color.a, 0.0f) << "labels hidden at the view's own offset";
  bool playing = false;
  for (const ParticleSystem* system : game.office->prts) playing = playing || system->isPlaying();
  EXPECT_TRUE(playing);
  // A tap on the next room, through the touch input, selects it and the camera glides there
  // (on a wide screen, where the room beside the one shown is in view).
  game.scene.GetSystem<RenderSystem>()->SetScreenSize(1280, 720);
  game.scene.GetSystem<UISystem>()->SetScreenSize({1280.0f, 720.0f});
  UIManager::SetScreen(true);
  game.Step();
  const Camera* view = ControlManager::Instance->cameraMain;
  const glm::vec3 room = game.office->rooms[1]->RoomPosition();
  const glm::vec2 at = glm::vec2(view->WorldToScreenPoint(room));
  TouchInput& touches = *game.scene.GetSystem<TouchInput>();
  touches.Push({TouchEventKind::down, kScriptTouchSource, at});
  game.Step();
  touches.Push({TouchEventKind::up, kScriptTouchSource, at});
  game.Step(2);
  EXPECT_EQ(game.data->cur_office, 1);
  game.Simulate(1.5f);
  EXPECT_NEAR(glm::distance(CameraFollow::Instance->thisTransform->position(), room), 0.0f, 0.6f);
  EXPECT_EQ(MetaGame::Text(OfficeScreen(), "Panel/Room"), "Open office");
  // A drag that leaves the view over another room selects the room in the middle as it ends.
  CameraFollow::SetSlidingTarget(game.office->rooms[2]->RoomPosition());
  game.Simulate(1.5f);
  const glm::vec2 middle(640.0f, 360.0f);
  touches.Push({TouchEventKind::down, kScriptTouchSource, middle});
  game.Step();
  touches.Push({TouchEventKind::move, kScriptTouchSource, middle + glm::vec2(0.0f, 60.0f)});
  game.Step();
  touches.Push({TouchEventKind::move, kScriptTouchSource, middle});
  game.Step();
  touches.Push({TouchEventKind::up, kScriptTouchSource, middle});
  game.Step(2);
  EXPECT_EQ(game.data->cur_office, 2);
  // A held finger zooms out toward the look offset, and the labels fade in with it.
  CameraManager::Instance->SetFollowOffset(StaticValues::CameraOfficeLookOffset, true, 12.0f);
  game.Simulate(1.0f);
  EXPECT_GT(game.office->text_rooms.front()->color.a, 0.9f);

  game.Click(OfficeScreen(), "Panel/Bottom/Close");
  game.Simulate(0.5f);
  EXPECT_FALSE(building.activeSelf());
  EXPECT_FALSE(CameraFollow::Instance->isSliding);
  EXPECT_EQ(ControlManager::Instance->input_id, OfficeManager::kMenuInputMode);
  EXPECT_LT(MetaGame::Alpha(UIManager::id::GameOffice), 0.01f);
  EXPECT_GT(MetaGame::Alpha(UIManager::id::MenuMain), 0.99f);
  for (const ParticleSystem* system : game.office->prts) EXPECT_EQ(system->particleCount(), 0);
}

}  // namespace
}  // namespace td
