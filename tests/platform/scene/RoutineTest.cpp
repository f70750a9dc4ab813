/*
 * Checks when coroutine routines are resumed by a scene's frames. Runner's routines write to a
 * shared journal around their waits, and Fixture supplies the journal, the scene and a node
 * carrying the Runner. Each test starts routines, steps the scene by kFrame and compares the
 * journal with the expected lines. Starting a routine runs it up to its first wait, so some lines
 * exist before the next frame.
 */
#include <gtest/gtest.h>

#include "SceneTestSupport.h"

namespace td::test {
namespace {

class Runner : public Component {
 public:
  explicit Runner(Journal& journal) : journal_(journal) {}

  Routine Seconds(float seconds) {
    journal_.push_back("begin");
    co_await WaitForSeconds{seconds};
    journal_.push_back("after " + std::to_string(Time::frameCount()));
  }
  Routine Frames(int count) {
    for (int i = 0; i < count; ++i) {
      journal_.push_back("frame " + std::to_string(Time::frameCount()));
      co_await NextFrame{};
    }
  }
  Routine EndOfFrames() {
    co_await EndOfFrame{};
    journal_.push_back("end " + std::to_string(Time::frameCount()));
    co_await EndOfFrame{};
    journal_.push_back("end " + std::to_string(Time::frameCount()));
  }
  Routine Realtime(float seconds) {
    co_await WaitForSecondsRealtime{seconds};
    journal_.push_back("real");
  }
  // The id comes through a pointer because StartRoutine returns it only after the body has reached
  // its first wait; reading it earlier would give the caller's initial 0. Stopping does not cut
  // the body short: it runs on to the next co_await and is not resumed from there.
  Routine StopsItself(RoutineId* self) {
    co_await NextFrame{};
    StopRoutine(*self);
    journal_.push_back("stopping");
    co_await NextFrame{};
    journal_.push_back("never");
  }

 private:
  Journal& journal_;
};

struct Fixture {
  Journal journal;
  Scene scene;
  Runner& runner = scene.CreateNode("runner").AddComponent<Runner>(journal);
};

TEST(Routines, RunToFirstWaitAtOnceThenWaitScaledSeconds) {
  Fixture f;
  f.runner.StartRoutine(f.runner.Seconds(0.5f));
  EXPECT_EQ(f.journal, (Journal{"begin"}));
  for (int i = 0; i < 29; ++i) f.scene.Frame(kFrame);
  EXPECT_EQ(f.journal.size(), 1u);
  f.scene.Frame(kFrame);  // frame 30 reaches 0.5 s
  EXPECT_EQ(f.journal.back(), "after 30");
  EXPECT_EQ(f.scene.scheduler().RunningRoutines(), 0);
}

TEST(Routines, PausedGameTimeHoldsSecondsButNotRealtime) {
  Fixture f;
  Time::SetTimeScale(0.0f);
  f.runner.StartRoutine(f.runner.Seconds(0.1f));
  f.runner.StartRoutine(f.runner.Realtime(0.1f));
  // Twelve frames are 0.2 s of real time, past the 0.1 s wait, while scaled time stands still.
  for (int i = 0; i < 12; ++i) f.scene.Frame(kFrame);
  EXPECT_EQ(f.journal, (Journal{"begin", "real"}));
}

TEST(Routines, NextFrameAndEndOfFrame) {
  Fixture f;
  f.scene.Frame(kFrame);  // frame 1
  f.runner.StartRoutine(f.runner.Frames(3));
  f.runner.StartRoutine(f.runner.EndOfFrames());
  // The fourth frame resumes Frames once more, only for its loop to end.
  for (int i = 0; i < 4; ++i) f.scene.Frame(kFrame);
  // Started between frames 1 and 2: the first end of frame is frame 2's.
  EXPECT_EQ(f.journal, (Journal{"frame 1", "frame 2", "end 2", "frame 3", "end 3"}));
}

TEST(Routines, StopByIdFromInsideAndWithTheNode) {
  Fixture f;
  RoutineId id = 0;
  id = f.runner.StartRoutine(f.runner.StopsItself(&id));
  EXPECT_TRUE(f.scene.scheduler().IsRunning(id));
  for (int i = 0; i < 3; ++i) f.scene.Frame(kFrame);
  EXPECT_EQ(f.journal, (Journal{"stopping"}));
  EXPECT_FALSE(f.scene.scheduler().IsRunning(id));

  f.journal.clear();
  f.runner.StartRoutine(f.runner.Frames(100));
  f.runner.node().SetActive(false);  // deactivation stops routines, as in the engine
  f.scene.Frame(kFrame);
  // The single line was written inside StartRoutine, before the deactivation.
  EXPECT_EQ(f.journal.size(), 1u);
  EXPECT_EQ(f.runner.StartRoutine(f.runner.Frames(1)), 0u);  // none start on an inactive node
  EXPECT_EQ(f.scene.scheduler().RunningRoutines(), 0);
}

}  // namespace
}  // namespace td::test
