#include <gtest/gtest.h>

#include "SceneTestSupport.h"

namespace td::test {
namespace {

// Schedules named calls on itself and writes each firing to a journal with the game time.
class Caller : public Component {
 public:
  explicit Caller(Journal& journal) : journal_(journal) {}
  void A() { journal_.push_back("A"); }
  void B() { journal_.push_back("B"); }
  void C() { journal_.push_back("C"); }
  void Tick() { journal_.push_back("tick"); }
  void CancelB() {
    journal_.push_back("cancelB");
    CancelInvoke("B");
  }
  void Chain() {
    journal_.push_back("chain");
    Invoke("A", &Caller::A, 0.0f);  // scheduled from a firing call: never in the same pass
  }

 private:
  Journal& journal_;
};

struct Fixture {
  Journal journal;
  Scene scene;
  Caller& caller = scene.CreateNode("caller").AddComponent<Caller>(journal);
  void Run(float seconds) {
    const int frames = static_cast<int>(seconds / kFrame + 0.5f);
    for (int i = 0; i < frames; ++i) scene.Frame(kFrame);
  }
};

TEST(Scheduler, FiresInDueOrderThenScheduleOrder) {
  Fixture f;
  f.caller.Invoke("C", &Caller::C, 0.30f);
  f.caller.Invoke("A", &Caller::A, 0.10f);
  f.caller.Invoke("B", &Caller::B, 0.10f);  // same due time as A, scheduled after it
  f.Run(0.05f);
  EXPECT_TRUE(f.journal.empty());
  f.Run(1.0f);
  EXPECT_EQ(f.journal, (Journal{"A", "B", "C"}));
  EXPECT_FALSE(f.caller.IsInvoking());
}

TEST(Scheduler, CancelByNameAndAll) {
  Fixture f;
  f.caller.Invoke("A", &Caller::A, 0.1f);
  f.caller.Invoke("B", &Caller::B, 0.2f);
  f.caller.Invoke("B", &Caller::B, 0.3f);
  f.caller.CancelInvoke("B");
  EXPECT_TRUE(f.caller.IsInvoking("A"));
  EXPECT_FALSE(f.caller.IsInvoking("B"));
  f.Run(1.0f);
  EXPECT_EQ(f.journal, (Journal{"A"}));

  f.journal.clear();
  f.caller.Invoke("A", &Caller::A, 0.1f);
  f.caller.InvokeRepeating("Tick", &Caller::Tick, 0.0f, 0.1f);
  f.caller.CancelInvoke();
  f.Run(1.0f);
  EXPECT_TRUE(f.journal.empty());
}

TEST(Scheduler, ACallCancelledByAnEarlierCallOfTheSameFrameDoesNotFire) {
  Fixture f;
  f.caller.Invoke("CancelB", &Caller::CancelB, 0.1f);
  f.caller.Invoke("B", &Caller::B, 0.1f);
  f.caller.Invoke("Chain", &Caller::Chain, 0.2f);
  f.Run(0.2f);
  EXPECT_EQ(f.journal, (Journal{"cancelB", "chain"}));
  f.scene.Frame(kFrame);
  EXPECT_EQ(f.journal, (Journal{"cancelB", "chain", "A"}));
}

TEST(Scheduler, RepeatingCallsKeepTheirPeriodAndCatchUp) {
  Fixture f;
  f.caller.InvokeRepeating("Tick", &Caller::Tick, 0.5f, 0.25f);
  f.Run(1.5f);  // fires at 0.5, 0.75, 1.0, 1.25, 1.5
  EXPECT_EQ(f.journal.size(), 5u);
  f.journal.clear();
  f.scene.Frame(0.3f);  // one long frame covers a period: one tick
  f.scene.Frame(0.3f);  // 0.6 s elapsed in all since 1.5 -> ticks at 1.75, 2.0 ... 2.1: 2 in all
  EXPECT_EQ(f.journal.size(), 2u);

  f.journal.clear();
  f.caller.CancelInvoke("Tick");
  f.caller.InvokeRepeating("Tick", &Caller::Tick, 0.0f, 0.0f);  // every frame
  f.Run(10 * kFrame);
  EXPECT_EQ(f.journal.size(), 10u);
}

TEST(Scheduler, FollowsScaledGameTime) {
  struct Case {
    float timeScale;
    float runSeconds;
    size_t ticks;  // repeating every 0.1 s from 0.1
  };
  const Case cases[] = {{1.0f, 1.0f, 10}, {0.5f, 1.0f, 5}, {0.0f, 5.0f, 0}};
  for (const Case& c : cases) {
    Fixture f;
    Time::SetTimeScale(c.timeScale);
    f.caller.InvokeRepeating("Tick", &Caller::Tick, 0.1f, 0.1f);
    f.caller.Invoke("A", &Caller::A, 0.05f);
    f.Run(c.runSeconds + 0.001f);
    const size_t once = c.timeScale > 0.0f ? 1 : 0;
    EXPECT_NEAR(static_cast<double>(f.journal.size()), static_cast<double>(c.ticks + once), 1.0)
        << "time scale " << c.timeScale;
    if (c.timeScale == 0.0f) {
      EXPECT_TRUE(f.journal.empty());
    }
  }
}

TEST(Scheduler, CallsEndWithTheirComponent) {
  Fixture f;
  f.caller.InvokeRepeating("Tick", &Caller::Tick, 0.1f, 0.1f);
  f.caller.node().SetActive(false);
  f.Run(0.25f);  // named calls keep firing on an inactive node, as in the engine
  EXPECT_EQ(f.journal.size(), 2u);
  f.scene.Destroy(f.caller.node());
  f.scene.Frame(kFrame);
  EXPECT_EQ(f.scene.scheduler().PendingCalls(), 0);
}

}  // namespace
}  // namespace td::test
