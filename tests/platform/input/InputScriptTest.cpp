// Input script files: the line format, warnings with file and line, and replay through touch input;
// the key input's quick presses, and its keys and sticks recorded and played back from a run tape.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/InputScript.h"
#include "platform/input/KeyInput.h"
#include "platform/input/TouchInput.h"
#include "platform/scene/Scene.h"
#include "platform/system/RunTape.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace td {
namespace {

TEST(InputScript, ParsesGoodLinesAndWarnsBadOnesWithTheirLine) {
  LogCapture log;
  const auto script = ParseInputScript(
      "# a tap and a drag\n"
      "10 down 100 200\n"
      "12 up 100 200\n"
      "\n"
      "20 down 50.5 60\r\n"
      "21 move 70 60 extra\n"  // line 6: too many fields
      "22 jump 1 1\n"          // line 7
      "-3 move 1 1\n"          // line 8
      "23 move x 1\n"          // line 9
      "24 move 80 60\n"
      "30 up 80 60\n"
      "31 up 80 60\n"     // line 12: the finger is already up
      "40 move 1 1\n"     // line 13: no finger down
      "25 move 90 60\n",  // out of order: sorted before the up at 30
      "taps.txt");
  ASSERT_EQ(script.size(), 6u);
  EXPECT_EQ(script[0].frame, 10);
  EXPECT_EQ(script[0].kind, TouchEventKind::down);
  EXPECT_EQ(script[0].position, glm::vec2(100, 200));
  EXPECT_EQ(script[2].position, glm::vec2(50.5f, 60));
  EXPECT_EQ(script[4].frame, 25);
  EXPECT_EQ(script[5].kind, TouchEventKind::up);
  for (const char* where :
       {"taps.txt:6:", "taps.txt:7:", "taps.txt:8:", "taps.txt:9:", "taps.txt:12:", "taps.txt:13:"}) {
    EXPECT_TRUE(log.Contains(where)) << where;
  }
  EXPECT_EQ(log.Count(LogLevel::warning), 6);
}

TEST(InputScript, KeyLinesBesideTouchesAndTheirMistakes) {
  LogCapture log;
  const InputScript script = ParseInputScriptLines(
      "5 down 10 10\n"
      "130 key down space\n"
      "131 key up SPACE\n"  // names in any case
      "6 up 10 10\n"
      "140 key down pad_start\n"
      "141 key press e\n"     // line 6: no such action
      "142 key down shift\n"  // line 7: no such key
      "143 key down e x\n"    // line 8: too many fields
      "144 key up enter\n"    // line 9: never went down
      "145 key up pad_start\n"
      "139 key up pad_start\n",  // line 11: sorted before the down at 140, so it lifts nothing
      "keys.txt");
  ASSERT_EQ(script.touches.size(), 2u);
  ASSERT_EQ(script.keys.size(), 4u);
  EXPECT_EQ(script.keys[0].frame, 130);
  EXPECT_EQ(script.keys[0].key, Key::space);
  EXPECT_FALSE(script.keys[1].down);
  EXPECT_EQ(script.keys[2].frame, 140);
  EXPECT_EQ(script.keys[2].key, Key::padStart);
  EXPECT_EQ(script.keys[3].frame, 145);
  EXPECT_FALSE(script.keys[3].down);
  for (const char* where : {"keys.txt:6:", "keys.txt:7:", "keys.txt:8:", "keys.txt:9:", "keys.txt:11:"}) {
    EXPECT_TRUE(log.Contains(where)) << where;
  }
}

TEST(KeyInput, AQuickPressIsSeenAndHeldKeysGoWhenReleasedAll) {
  Scene scene;
  KeyInput& keys = scene.AddSystem(std::make_unique<KeyInput>());
  keys.Push(KeyEvent{KeyEvent::Kind::down, Key::space});
  keys.Push(KeyEvent{KeyEvent::Kind::up, Key::space});
  keys.Push(KeyEvent{KeyEvent::Kind::down, Key::left});
  scene.Frame(1.0f / 60.0f);
  EXPECT_TRUE(keys.WasPressed(Key::space));
  EXPECT_TRUE(keys.IsHeld(Key::space)) << "its frame sees it down";
  scene.Frame(1.0f / 60.0f);
  EXPECT_TRUE(keys.WasReleased(Key::space));
  EXPECT_FALSE(keys.IsHeld(Key::space));
  EXPECT_TRUE(keys.WasPressed(Key::left)) << "events keep their order: the left waited behind the space's up";
  keys.Push(KeyEvent{KeyEvent::Kind::axis, Key::space, PadAxis::leftX, 0.5f});
  scene.Frame(1.0f / 60.0f);
  EXPECT_EQ(keys.Axis(PadAxis::leftX), 0.5f);
  EXPECT_TRUE(keys.IsHeld(Key::left));
  EXPECT_FALSE(keys.WasPressed(Key::left));
  keys.ReleaseAll();  // the window lost focus
  scene.Frame(1.0f / 60.0f);
  EXPECT_FALSE(keys.IsHeld(Key::left));
  EXPECT_EQ(keys.Axis(PadAxis::leftX), 0.0f);
}

TEST(KeyInput, ARecordedRunsKeysAndSticksPlayBackFrameForFrameWhateverTheLiveKeysDo) {
  constexpr float kStep = 1.0f / 60.0f;
  constexpr int kFrames = 6;
  // What the keyboard, a controller and a lost focus push in the recorded run, frame by frame.
  auto push = [](KeyInput& keys, int frame) {
    if (frame == 0) {
      keys.Push(KeyEvent{KeyEvent::Kind::down, Key::space});
      keys.Push(KeyEvent{KeyEvent::Kind::up, Key::space});  // waits a frame: recorded once
      keys.Push(KeyEvent{KeyEvent::Kind::down, Key::left});
    } else if (frame == 2) {
      keys.Push(KeyEvent{KeyEvent::Kind::axis, Key::space, PadAxis::rightY, -0.75f});
      keys.Push(KeyEvent{KeyEvent::Kind::down, Key::padRightTrigger});
    } else if (frame == 4) {
      keys.ReleaseAll();
    }
  };
  struct Seen {
    bool space, spacePressed, spaceReleased, left, trigger;
    float stick;
    bool operator==(const Seen&) const = default;
  };
  auto seen = [](const KeyInput& keys) {
    return Seen{keys.IsHeld(Key::space), keys.WasPressed(Key::space),       keys.WasReleased(Key::space),
                keys.IsHeld(Key::left),  keys.IsHeld(Key::padRightTrigger), keys.Axis(PadAxis::rightY)};
  };

  TempDir dir;
  const std::string path = dir.File("keys.tdr");
  std::vector<Seen> recorded;
  {
    std::string error;
    std::unique_ptr<RunTape> tape = RunTape::Record(path, RunTape::Start{}, error);
    ASSERT_NE(tape, nullptr) << error;
    Scene scene;
    KeyInput& keys = scene.AddSystem(std::make_unique<KeyInput>());
    keys.SetTape(tape.get());
    keys.Schedule(3, KeyEvent{KeyEvent::Kind::down, Key::enter});  // a script's key is recorded too
    for (int frame = 0; frame < kFrames; ++frame) {
      push(keys, frame);
      tape->RecordFrame(kStep);
      scene.Frame(kStep);
      recorded.push_back(seen(keys));
    }
    ASSERT_TRUE(tape->Finish({}));
  }
  ASSERT_TRUE(recorded[3].trigger && recorded[3].stick == -0.75f) << "the run itself saw the controller";

  std::string error;
  std::unique_ptr<RunTape> tape = RunTape::Play(path, error);
  ASSERT_NE(tape, nullptr) << error;
  Scene scene;
  KeyInput& keys = scene.AddSystem(std::make_unique<KeyInput>());
  keys.SetTape(tape.get());
  keys.Schedule(1, KeyEvent{KeyEvent::Kind::down, Key::space});  // the replay's own script: not the run's
  std::vector<Seen> replayed;
  bool enterSeen = false;
  for (int frame = 0; frame < kFrames; ++frame) {
    // Keys pressed on the replay's window change nothing.
    keys.Push(KeyEvent{KeyEvent::Kind::down, Key::padStart});
    keys.Push(KeyEvent{KeyEvent::Kind::axis, Key::space, PadAxis::leftX, 1.0f});
    ASSERT_TRUE(tape->PlayFrame(frame));
    scene.Frame(kStep);
    replayed.push_back(seen(keys));
    enterSeen = enterSeen || keys.WasPressed(Key::enter);
    EXPECT_FALSE(keys.IsHeld(Key::padStart)) << "frame " << frame;
    EXPECT_EQ(keys.Axis(PadAxis::leftX), 0.0f) << "frame " << frame;
  }
  EXPECT_TRUE(replayed == recorded);
  EXPECT_TRUE(enterSeen) << "the recorded run's scripted key";
}

TEST(InputScript, LoadedScriptReplaysThroughTouchInput) {
  // A name of this process alone: test runs of other builds may share the temp folder.
  const std::string path =
      (std::filesystem::temp_directory_path() / ("td_input_script_" + std::to_string(::getpid()) + ".txt")).string();
  {
    std::ofstream out(path);
    out << "1 down 10 10\n2 move 20 10\n3 up 20 10\n";
  }
  const auto script = LoadInputScript(path);
  std::filesystem::remove(path);
  ASSERT_TRUE(script.has_value());
  Scene scene;
  TouchInput& input = scene.AddSystem(std::make_unique<TouchInput>());
  ScheduleInputScript(input, *script);
  std::vector<TouchPhase> phases;
  for (int frame = 0; frame < 5; ++frame) {
    scene.Frame(1.0f / 60.0f);
    if (input.touchCount() > 0) phases.push_back(input.GetTouch(0).phase);
  }
  EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::began, TouchPhase::moved, TouchPhase::ended}));

  LogCapture log;
  EXPECT_FALSE(LoadInputScript("/nonexistent/script.txt").has_value());
  EXPECT_TRUE(log.Contains("/nonexistent/script.txt"));
  // An endless file is refused at the limit instead of filling memory.
  EXPECT_FALSE(LoadInputScript("/dev/zero").has_value());
  EXPECT_TRUE(log.Contains("'/dev/zero' is larger than"));
}

}  // namespace
}  // namespace td
