// Touch input on the real rig: the joystick's size, taps against drags, the press-hold camera
// pull, the detonator, pausing with a finger held, the decaying look input, UI in the way and
// picking in the menu modes.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "control/CameraFollow.h"
#include "control/ControlFixture.h"
#include "core/CurrencyManager.h"
#include "core/StaticValues.h"
#include "levels/MapContinent.h"
#include "levels/MapCountrySpot.h"
#include "levels/MapManager.h"
#include "meta/OfficeManager.h"
#include "meta/OfficeRoom.h"
#include "platform/input/InputScript.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Template.h"
#include "platform/ui/Graphic.h"
#include "rewards/Chest.h"
#include "rewards/ChestManager.h"

namespace td {
namespace {

using test::ControlScene;

// The centre of the 540 by 960 screen the scene renders to: 540 / 2 = 270 and 960 / 2 = 480.
constexpr glm::vec2 kMiddle{270.0f, 480.0f};

// Each sensitivity gets a fresh scene, and the sizes are read right after SetInputID with no frame
// stepped. The sensitivity therefore has to be in the game data before that call, and the call
// itself has to size the ring.
TEST(ControlRing, SizeFollowsSensitivityAndSetsTheTapDistance) {
  struct Case {
    float sensitivity;
    float side;
  };
  // The side shrinks as sensitivity grows, but only in the middle of the range: 0.5 and 0.75 share
  // 1024, 1.25 and 2 share 256, and 1 lands halfway between at (1024 + 256) / 2 = 640.
  const Case cases[] = {{0.5f, 1024.0f}, {0.75f, 1024.0f}, {1.0f, 640.0f}, {1.25f, 256.0f}, {2.0f, 256.0f}};
  for (const Case& c : cases) {
    ControlScene t;
    t.data->control_sensetivity = c.sensitivity;
    t.control->SetInputID(0);
    EXPECT_FLOAT_EQ(t.control->rect_input.size.x, c.side) << c.sensitivity;
    EXPECT_FLOAT_EQ(t.control->rect_input.size.y, c.side);
    // The ring is in reference pixels of a 1080-wide layout: on a 540-wide screen it is half as big.
    EXPECT_FLOAT_EQ(t.control->maxOffset, c.side * 0.5f * 0.5f);
    // The tap distance scales with the ring, so a more sensitive stick also forgives less movement
    // in a tap. Side 1024 gives a radius of 256 px and a tap distance of 25.6 px, while side 256
    // gives 64 px and 6.4 px.
    EXPECT_FLOAT_EQ(t.control->tap_distance, t.control->maxOffset * 0.1f);
  }
}

// A press counts as a tap as long as the finger has never been further from the press point than
// the tap distance. Each path runs in a scene of its own, so the throw and help counters start
// from zero.
TEST(ControlTap, TapAndDragAtATenthOfTheRadius) {
  // Sensitivity 1: radius 160 px, tap distance 16 px.
  struct Case {
    const char* what;
    std::vector<glm::vec2> path;  ///< offsets from the press, one a frame
    bool tap;
  };
  // The second path moves about 21 px between its two points, yet each lies 15 px from the press,
  // so the distance must be measured from the press and not from frame to frame. The last path
  // shows that a drag stays a drag even when the finger returns to its start.
  const Case cases[] = {
      {"still", {{0, 0}}, true},
      {"inside the tap distance", {{15, 0}, {0, 15}}, true},
      {"just past it", {{17, 0}}, false},
      {"past it and back to the start", {{40, 0}, {0, 0}}, false},
  };
  for (const Case& c : cases) {
    ControlScene t;
    t.control->SetInputID(0);
    t.Step();
    t.Down(kMiddle);
    t.Step();
    EXPECT_TRUE(t.control->isPressed) << c.what;
    for (const glm::vec2& d : c.path) {
      t.Move(kMiddle + d);
      t.Step();
    }
    // The finger lifts where the path ended, so the lift adds no movement that could turn a tap
    // into a drag.
    t.Up(kMiddle + c.path.back());
    t.Step();
    EXPECT_EQ(t.bombs.throws, c.tap ? 1 : 0) << c.what;
    EXPECT_EQ(t.help->trackTapCount, c.tap ? 1 : 0) << c.what;
    EXPECT_TRUE(t.control->isPressed) << "the release runs the frame after the lift";
    t.Step();
    EXPECT_FALSE(t.control->isPressed) << c.what;
    // Counted again after the release has run, because the throw already came in the frame of the
    // lift and the release must not add a second one.
    EXPECT_EQ(t.bombs.throws, c.tap ? 1 : 0) << c.what;
  }
}

// The direction handed to the bombs is not a unit vector. It runs from the throw start to a point
// 80 units out on the ray, so it depends on where the hands are as well as on the finger.
TEST(ControlTap, ThrowAimsEightyUnitsAlongTheFingersRayFromTheHands) {
  ControlScene t;
  // A start away from the origin makes the subtraction visible; with a zero start, a direction
  // that ignored the hands would pass as well.
  t.bombs.start = glm::vec3(1.0f, -2.0f, 3.0f);
  t.control->SetInputID(0);
  t.Step();
  const glm::vec2 at(400.0f, 700.0f);
  t.Down(at);
  t.Step();
  t.Up(at);
  t.Step();
  ASSERT_EQ(t.bombs.throws, 1);
  const Ray& ray = t.control->ray;
  const Ray expected = t.rig.gameCamera->ScreenPointToRay(at);
  EXPECT_LT(glm::distance(ray.direction, expected.direction), 1e-4f);
  // The aim is built from the control's own ray, not from the expected one. The direction check
  // above allows a difference of 1e-4, which grows to 8e-3 over 80 units and would exceed the 1e-3
  // allowed below.
  const glm::vec3 aim = ray.origin + ray.direction * 80.0f;
  EXPECT_LT(glm::distance(t.bombs.lastDirection, aim - t.bombs.start), 1e-3f);
  EXPECT_EQ(t.control->directionThrow, t.bombs.lastDirection);
}

// Holding still for 0.2 s moves the camera's target offset to the look offset, and lifting sets
// the in-game offset. When the bombs report the last one as used, neither change happens.
TEST(ControlHold, HoldPullsTheCameraBackAndLiftingReturnsItUnlessTheBombsAreUsedUp) {
  struct Case {
    bool isLast;
    float hold;
  };
  // At 60 frames a second the holds last 15 and 6 frames, either side of the 12 frames that make
  // 0.2 s. The third case repeats the long hold with the bombs used up.
  const Case cases[] = {{false, 0.25f}, {false, 0.1f}, {true, 0.25f}};
  for (const Case& c : cases) {
    ControlScene t;
    t.bombs.isLast = c.isLast;
    t.control->SetInputID(0);
    const glm::vec3 before = t.camera->tar_offset_pos;
    t.Step();
    t.Down(kMiddle);
    t.Simulate(c.hold);
    const bool pulled = !c.isLast && c.hold >= 0.2f;
    EXPECT_EQ(t.camera->tar_offset_pos, pulled ? StaticValues::CameraIngameLookOffset : before)
        << c.isLast << " " << c.hold;
    if (pulled) {
      EXPECT_FLOAT_EQ(t.camera->tarLerpSpeed, 1.0f);
    }
    t.Up(kMiddle);
    // Two frames are needed: the first takes the lift and the second runs the release.
    t.Step(2);
    // The short hold never pulled the camera, yet its release still sets the in-game offset and
    // the return speed of 3. Only the used-up case keeps the offset from before the press.
    EXPECT_EQ(t.camera->tar_offset_pos, c.isLast ? before : StaticValues::CameraIngameOffset);
    if (!c.isLast) {
      EXPECT_FLOAT_EQ(t.camera->tarLerpSpeed, 3.0f);
    }
    // A delayed call left over from the 0.1 s press would pull the camera back after the finger
    // has gone.
    EXPECT_FALSE(t.control->IsInvoking("SetLookOffset"));
  }
}

// The same screen point is tapped twice, first with the detonator up and then without it, so the
// only thing that can change the outcome is whether the detonator is there to be hit.
TEST(ControlTap, TapOnTheDetonatorFiresAndThrowsNothing) {
  ControlScene t;
  t.bombManager->currentBombs = {{BombManager::BombType::gen, 2, 2}};
  t.bombManager->bombsPlaced.assign(1, nullptr);  // a generic bomb waiting (no real one needed)
  t.hands->PrepareHands();
  t.hands->SetHandsType(BombManager::BombType::gen);  // placed bombs waiting: the detonator comes up
  ASSERT_TRUE(t.hands->DetonatorShown());
  t.control->SetInputID(0);
  t.Simulate(1.0f);  // the hand settles and the collider follows it
  // The tap point comes from projecting the detonator's node, so the test does not depend on where
  // the rig places it. A positive z means that it is in front of the camera; behind it, x and y
  // would not be a point a finger could aim at.
  const glm::vec3 screen = t.rig.gameCamera->WorldToScreenPoint(t.hands->rend_detonator->node().position());
  ASSERT_GT(screen.z, 0.0f);
  const glm::vec2 onDetonator(screen.x, screen.y);
  t.Down(onDetonator);
  t.Step();
  t.Up(onDetonator);
  t.Step(2);
  EXPECT_EQ(t.bombs.explodes, 1);
  EXPECT_EQ(t.bombs.throws, 0);

  t.hands->SetNoBombs();
  t.hands->FinishSuccess();  // the detonator goes: the same spot now throws
  t.Down(onDetonator);
  t.Step();
  t.Up(onDetonator);
  t.Step(2);
  EXPECT_EQ(t.bombs.explodes, 1);
  EXPECT_EQ(t.bombs.throws, 1);
}

// Pausing ends the press and disables the control. When it is enabled again with the finger still
// down, a new press begins at the finger's present position, so the following lift is a tap there.
TEST(ControlPause, AFingerHeldThroughAPauseIsANewPressWhereItIsNow) {
  ControlScene t;
  t.control->SetInputID(0);
  t.Step();
  t.Down(kMiddle);
  t.Step(3);
  t.control->PauseInput(0.25f);
  EXPECT_FALSE(t.control->isPressed) << "a stop ends the press";
  EXPECT_FALSE(t.ui.eventSystem().enabled()) << "UI buttons stop with touch input";
  // This lies about 134 px from the first press, far beyond the 16 px tap distance. Measured from
  // the old press point, the lift at the end would be a drag and would throw nothing.
  const glm::vec2 moved = kMiddle + glm::vec2(120.0f, -60.0f);
  t.Move(moved);
  t.Step(3);
  EXPECT_FALSE(t.control->enabled());
  EXPECT_EQ(t.bombs.throws, 0);
  // The pause lasts 15 frames and three have already passed, so these 15 more run three frames
  // beyond its end, enough for the control to wake and take up the held finger.
  t.Simulate(0.25f);
  EXPECT_TRUE(t.control->enabled());
  EXPECT_TRUE(t.ui.eventSystem().enabled());
  EXPECT_TRUE(t.control->isPressed);
  EXPECT_TRUE(t.control->isTap) << "the drag before the pause does not count against the new press";
  EXPECT_EQ(t.control->fingerDownTapPos, moved);
  t.Up(moved);
  t.Step();
  EXPECT_EQ(t.bombs.throws, 1);
}

// Look input comes from the finger's movement and fades when the finger rests, even though it is
// still down. While dragging, its size stays within 0.01 however far the finger goes.
TEST(ControlLook, AStillFingerLetsTheLookDecayAndTheRoundOrbitStaysWithinAHundredth) {
  ControlScene t;
  t.control->SetInputID(0);
  t.Step();
  t.Down(kMiddle);
  t.Step();
  float widest = 0.0f;
  for (int i = 1; i <= 10; ++i) {
    // The finger moves 100 px a frame and ends 1000 px from the press, while the ring's radius is
    // 160 px. From the second move on, the offset used for the look has to be held to the radius.
    t.Move(kMiddle + glm::vec2(100.0f * static_cast<float>(i), 0.0f));  // far beyond the ring
    t.Step();
    widest = std::max(widest, std::abs(t.control->deltaOffsetFinal.x));
    EXPECT_LE(std::abs(t.control->deltaOffsetFinal.x), 0.01f + 1e-6f);
    EXPECT_LE(glm::length(t.control->fingerCurPos - t.control->fingerDownPos), t.control->maxOffset + 1e-3f);
  }
  EXPECT_GT(widest, 0.009f) << "a drag to the right turns at nearly the full rate";
  EXPECT_LT(t.control->deltaOffsetFinal.x, 0.0f) << "a drag to the right gives negative look";
  float last = std::abs(t.control->deltaOffsetFinal.x);
  // No events are pushed for these 120 frames, two seconds, so the finger stays pressed and still.
  // The look may never grow from one frame to the next beyond rounding, and must end below a
  // hundredth of its 0.01 limit.
  for (int i = 0; i < 120; ++i) {
    t.Step();
    const float now = std::abs(t.control->deltaOffsetFinal.x);
    EXPECT_LE(now, last + 1e-7f);
    last = now;
  }
  EXPECT_LT(last, 1e-4f);
}

TEST(ControlTap, TapsOverUIPickNothing) {
  ControlScene t;
  // A panel over the top of the screen.
  std::vector<std::string> errors;
  const NodeTemplate panel = NodeTemplate::FromJson(nlohmann::json::parse(R"({"name": "Top", "components": [
      {"type": "Canvas"}, {"type": "RectTransform", "stretch": true},
      {"type": "Image", "color": "#ffffffff"}], "children": [
      {"name": "Bar", "components": [{"type": "RectTransform", "anchorMin": [0, 0.8], "anchorMax": [1, 1]},
        {"type": "Image", "color": "#ff0000ff"}]}]})"),
                                                    errors);
  ASSERT_TRUE(errors.empty()) << errors.front();
  Node& top = Instantiate(t.scene, panel, nullptr, "test panel");
  // The root image is stretched over the whole screen. If it took raycasts, it would block both
  // taps and the lower one would not throw.
  top.GetComponent<Graphic>()->raycastTarget = false;
  t.control->SetInputID(0);
  t.Step();
  // The bar starts at 0.8 of the height, 0.8 * 960 = 768, and y grows upward. The first tap at 900
  // is on the bar, and the second at 300 is below it.
  for (const glm::vec2 at : {glm::vec2(270.0f, 900.0f), glm::vec2(270.0f, 300.0f)}) {
    t.Down(at);
    t.Step();
    t.Up(at);
    t.Step(2);
  }
  EXPECT_EQ(t.bombs.throws, 1) << "only the tap below the UI throws";
}

// The input id decides what a tap may pick: 3 opens a chest seen by the menu-items camera, 1
// selects a map spot and 2 an office room, both seen by the game camera. Each mode is first tried
// while its object is locked, then again once it is unlocked.
TEST(ControlPick, MenuModesPickTheirObjectsByRay) {
  ControlScene t;
  GameData& state = *t.data;
  // A chest in front of the menu-items camera, a map spot and an office room in front of the game camera.
  Node& chestNode = t.scene.CreateNode("Chest");
  chestNode.SetLayer(test::kMenuLayer);
  chestNode.SetPosition(t.rig.menuItemsCamera->node().position() + glm::vec3(0, 0, 30));
  chestNode.AddComponent<BoxCollider>(glm::vec3(8.0f));
  Chest& chest = chestNode.AddComponent<Chest>();
  // A chest that opens has its reward drawn and paid by the chest manager.
  Node& rewards = t.scene.CreateNode("Rewards");
  rewards.AddComponent<CurrencyManager>();
  rewards.AddComponent<ChestManager>();
  int opened = 0;
  chest.callBackOpen = [&opened] { ++opened; };

  Node& map = t.scene.CreateNode("Map");
  Node& continent = t.scene.CreateNode("Continent", &map);
  continent.AddComponent<MapContinent>();
  Node& spot = t.scene.CreateNode("Spot", &continent);
  spot.SetLayer(test::kMenuLayer);
  spot.AddComponent<MapCountrySpot>();
  map.AddComponent<MapManager>();  // finds its continent and spot as it wakes
  Node& offices = t.scene.CreateNode("Offices");
  Node& room = t.scene.CreateNode("Room", &offices);
  room.AddComponent<OfficeRoom>();
  OfficeManager& officeManager = offices.AddComponent<OfficeManager>();
  t.Step();
  // Taken after a frame has run, so that the rig has placed the camera. The spot and the room
  // shape both go to this point, 40 units ahead.
  const glm::vec3 ahead = t.rig.gameCamera->node().position() + t.rig.gameCamera->node().forward() * 40.0f;
  spot.SetPosition(ahead);
  Node& roomShape = t.scene.CreateNode("RoomShape", &room);
  roomShape.SetLayer(test::kMenuLayer);
  roomShape.SetPosition(ahead);
  t.Step();

  // One frame takes the press and one the lift; the extra frame runs the release, so the next tap
  // starts from an unpressed control.
  auto tap = [&t](glm::vec2 at) {
    t.Down(at);
    t.Step();
    t.Up(at);
    t.Step(2);
  };
  t.control->SetInputID(3);
  tap(kMiddle);
  EXPECT_EQ(opened, 0) << "not ready: nothing";
  chest.isReadyToOpen = true;
  tap(kMiddle);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(chest.currentState(), "opening");

  const glm::vec2 centre = glm::vec2(t.rig.gameCamera->WorldToScreenPoint(ahead));
  t.control->SetInputID(1);
  // The spot gets its collider only now, and the room shape gets one only after the spot is
  // switched off. They share one position, so two colliders at once would leave it open which of
  // them the ray meets.
  spot.AddComponent<BoxCollider>(glm::vec3(8.0f));
  t.Step();
  // -1 stands for no selection, so a pick of index 0 can be told apart from no pick at all.
  state.TempCountry = -1;
  state.unlock_continents[0] = 0;
  tap(centre);
  EXPECT_EQ(state.TempCountry, -1) << "a spot of a closed continent is not selected";
  state.unlock_continents[0] = 1;
  tap(centre);
  EXPECT_EQ(state.TempCountry, 0);
  spot.SetActive(false);

  t.control->SetInputID(2);
  roomShape.AddComponent<BoxCollider>(glm::vec3(8.0f));
  t.Step();
  ASSERT_EQ(officeManager.RoomCount(), 1);
  state.cur_office = -1;
  state.unlock_offices[0] = 0;
  tap(centre);
  EXPECT_EQ(state.cur_office, -1) << "a room not opened is not selected";
  state.unlock_offices[0] = 1;
  tap(centre);
  EXPECT_EQ(state.cur_office, 0);
}

}  // namespace
}  // namespace td

namespace td {
namespace {

// A whole script is queued before the first frame and then played back by frame number. The drag
// must turn the camera without throwing, and the tap after it must throw once.
TEST(ControlScript, AScriptedDragThenTapThrowsOnceTowardTheTappedPoint) {
  test::ControlScene t;
  t.control->SetInputID(0);
  // The same text --input reads: a drag that turns the camera, then a tap.
  const auto script = ParseInputScript(
      "# drag, then tap\n"
      "2 down 270 480\n4 move 340 480\n6 move 420 480\n8 up 420 480\n"
      "20 down 200 600\n22 up 200 600\n",
      "test script");
  // Six events from seven lines of text: the line starting with # is a comment and yields none.
  ASSERT_EQ(script.size(), 6u);
  ScheduleInputScript(t.input, script);
  const float orbitBefore = CameraFollow::Instance->move_hor;
  // Twelve frames take in the whole drag, which lifts at frame 8, and stop well before the tap at
  // frame 20. The next fourteen cover that tap and its release.
  t.Step(12);
  EXPECT_EQ(t.bombs.throws, 0) << "a drag throws nothing";
  EXPECT_NE(CameraFollow::Instance->move_hor, orbitBefore) << "the drag turned the rig";
  // Read only after the drag, because turning the rig carries the hands along and an earlier
  // position would be out of date.
  t.bombs.start = t.hands->bombThrowTransforms[0]->position();  // thrown from the hands
  t.Step(14);
  ASSERT_EQ(t.bombs.throws, 1);
  EXPECT_EQ(t.control->bombsThrown, 1);
  const Ray toward = t.rig.gameCamera->ScreenPointToRay(glm::vec2(200.0f, 600.0f));
  // The throw starts at the hands and not at the camera, so its direction cannot match the ray
  // exactly. A dot product of 0.99 allows about 8 degrees between them.
  EXPECT_GT(glm::dot(glm::normalize(t.bombs.lastDirection), toward.direction), 0.99f);
}

}  // namespace
}  // namespace td
