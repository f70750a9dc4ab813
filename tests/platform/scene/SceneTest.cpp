/*
 * Drives a Scene frame by frame and checks what its nodes and components do in response. Probe
 * components append a line to a journal from their callbacks, so a test can clear the journal,
 * change the tree, run a frame and compare the lines in order. Other tests read state directly,
 * such as lookup results, world poses and fixed step counts. Each journal is declared before its
 * scene, because components keep references to it and locals are destroyed in reverse order.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "SceneTestSupport.h"

namespace td::test {
namespace {

// Records the frame's phases: Update, fixed step, a delayed call, a routine, LateUpdate,
// render, end-of-frame routine, destroy, so one test checks the whole frame order.
class PhaseProbe : public Component {
 public:
  explicit PhaseProbe(Journal& journal) : journal_(journal) {}
  void Start() override {
    // Start runs in the first frame, at 1/60 s of game time, so half a frame of delay makes the
    // call due at 1.5/60 s. It therefore fires in the second frame, at 2/60 s, which is the one
    // the test records.
    Invoke("Delayed", &PhaseProbe::Delayed, 0.5f * kFrame);
    StartRoutine(WaitNext());
    StartRoutine(WaitEnd());
  }
  void Update() override { Note("Update"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Delayed() { Note("Invoke"); }
  Routine WaitNext() {
    co_await NextFrame{};
    Note("Routine");
  }
  Routine WaitEnd() {
    // Waiting for the next frame first moves the end-of-frame wait into the second frame. Without
    // it the routine would resume at the end of the frame that ran Start, and the node would be
    // gone before the recorded frame.
    co_await NextFrame{};
    co_await EndOfFrame{};
    Note("EndOfFrame");
    // A destroy requested this late is still carried out in the same frame, which is why OnDestroy
    // closes the expected list.
    scene().Destroy(node());
  }
  void Note(const char* what) { journal_.push_back(what); }

 private:
  Journal& journal_;
};

class RenderProbe : public SceneSystem {
 public:
  explicit RenderProbe(Journal& journal) : journal_(journal) {}
  void BeginFrame() override { journal_.push_back("Input"); }
  void FixedStep(float) override { journal_.push_back("Physics"); }
  void AfterFixedSteps() override { journal_.push_back("Interpolate"); }
  void Render() override { journal_.push_back("Render"); }

 private:
  Journal& journal_;
};

TEST(Scene, FrameRunsPhasesInEngineOrder) {
  Journal journal;
  Scene scene;
  scene.AddSystem(std::make_unique<RenderProbe>(journal));
  scene.CreateNode("probe").AddComponent<PhaseProbe>(journal);
  scene.Frame(kFrame);  // Start schedules; first Update and fixed step
  journal.clear();
  scene.Frame(kFrame);
  // The frame is one fixed step long, so FixedUpdate and Physics appear once each. The component
  // callback comes before the system's step.
  const Journal expected = {"Input",   "Update",     "FixedUpdate", "Physics",    "Interpolate",
                            "Invoke",  "Routine",    "LateUpdate",  "Render",     "EndOfFrame", "OnDestroy"};
  EXPECT_EQ(journal, expected);
  EXPECT_EQ(scene.rootCount(), 0);
}

TEST(Scene, LifecycleOfAComponentAcrossActivationAndDestroy) {
  Journal journal;
  Scene scene;
  Node& node = scene.CreateNode("a");
  node.AddComponent<Recorder>(journal, "a");
  // On an active node AddComponent runs Awake and OnEnable before it returns; Start waits for the
  // first frame.
  EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable"}));

  journal.clear();
  scene.Frame(kFrame);
  EXPECT_EQ(journal, (Journal{"a.Start", "a.Update", "a.FixedUpdate", "a.LateUpdate"}));

  journal.clear();
  node.SetActive(false);
  scene.Frame(kFrame);
  node.SetActive(true);
  // The frame run while the node was inactive adds no line, and reactivation repeats OnEnable but
  // not Awake.
  EXPECT_EQ(journal, (Journal{"a.OnDisable", "a.OnEnable"}));

  journal.clear();
  scene.Destroy(node);
  scene.Frame(kFrame);
  // Destroy takes effect at the end of the frame: the node still updates in it.
  EXPECT_EQ(journal, (Journal{"a.Update", "a.FixedUpdate", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
  EXPECT_EQ(scene.liveComponents(), 0);
}

TEST(Scene, ComponentOnInactiveNodeWakesWhenActivated) {
  Journal journal;
  Scene scene;
  Node& parent = scene.CreateNode("parent");
  parent.SetActive(false);
  Node& child = scene.CreateNode("child", &parent);
  child.AddComponent<Recorder>(journal, "c");
  scene.Frame(kFrame);
  EXPECT_TRUE(journal.empty());
  // The child's own flag stays true. The inactive parent alone is what held back Awake.
  EXPECT_TRUE(child.activeSelf());
  EXPECT_FALSE(child.activeInHierarchy());

  parent.SetActive(true);
  scene.Frame(kFrame);
  EXPECT_EQ(journal, (Journal{"c.Awake", "c.OnEnable", "c.Start", "c.Update", "c.FixedUpdate", "c.LateUpdate"}));
}

TEST(Scene, DisabledComponentGetsNoUpdatesAndStartsWhenEnabled) {
  Journal journal;
  Scene scene;
  auto& recorder = scene.CreateNode("a").AddComponent<Recorder>(journal, "a");
  recorder.SetEnabled(false);
  journal.clear();
  scene.Frame(kFrame);
  EXPECT_TRUE(journal.empty());
  // Start has not run yet, because the component was off during its first frame, so it now follows
  // OnEnable.
  recorder.SetEnabled(true);
  scene.Frame(kFrame);
  EXPECT_EQ(journal, (Journal{"a.OnEnable", "a.Start", "a.Update", "a.FixedUpdate", "a.LateUpdate"}));
}

TEST(Scene, DestroyingAParentTakesItsChildrenAtFrameEnd) {
  Journal journal;
  Scene scene;
  Node& parent = scene.CreateNode("parent");
  parent.AddComponent<Recorder>(journal, "p");
  Node& child = scene.CreateNode("child", &parent);
  child.AddComponent<Recorder>(journal, "c");
  scene.Destroy(child);   // requested twice: once alone, once with its parent
  scene.Destroy(parent);
  // Both requests only mark work for later: the nodes stay live until the frame ends.
  EXPECT_EQ(scene.liveNodes(), 2);
  journal.clear();
  scene.Frame(kFrame);
  EXPECT_EQ(scene.liveNodes(), 0);
  // Children are torn down before their parent.
  const Journal tail(journal.end() - 4, journal.end());
  EXPECT_EQ(tail, (Journal{"c.OnDisable", "c.OnDestroy", "p.OnDisable", "p.OnDestroy"}));
}

TEST(Scene, DestroyingOneComponentKeepsTheNode) {
  Journal journal;
  Scene scene;
  Node& node = scene.CreateNode("a");
  auto& first = node.AddComponent<Recorder>(journal, "first");
  node.AddComponent<Recorder>(journal, "second");
  scene.Destroy(first);
  // The component is removed during this frame, so the next one is used to show that only the
  // second recorder still runs.
  scene.Frame(kFrame);
  EXPECT_EQ(node.componentCount(), 1);
  journal.clear();
  scene.Frame(kFrame);
  EXPECT_EQ(journal, (Journal{"second.Update", "second.FixedUpdate", "second.LateUpdate"}));
}

// Has no per-frame callbacks, which makes it the quiet component in the update order test. The
// lookup test uses id to tell which instance was found.
struct Marker : Component {
  int id = 0;
};

// Only LateUpdate, beside components without per-frame work: it must keep being called.
class LateOnly : public Component {
 public:
  LateOnly(Journal& journal, std::string tag) : journal_(journal), tag_(std::move(tag)) {}
  void LateUpdate() override { journal_.push_back(tag_ + ".LateUpdate"); }

 private:
  Journal& journal_;
  std::string tag_;
};

// Destroys another node at once from its Update, as a level swap does.
class Demolisher : public Component {
 public:
  // Keeps a reference to the test's own pointer, so the test can choose the target long after the
  // component was added. Update clears that pointer after the destroy; otherwise the next frame
  // would use the address of a node that no longer exists.
  explicit Demolisher(Node*& target) : target_(target) {}
  void Update() override {
    if (target_ == nullptr) return;
    scene().DestroyImmediate(*target_);
    target_ = nullptr;
  }

 private:
  Node*& target_;
};

// Runs five frames on one scene, making at most one change before each, so every step builds on
// the tree left by the previous one. Callbacks are expected in creation order: removing a node
// closes the gap without reordering the rest, and d, added last, runs last.
TEST(Scene, UpdatesKeepTheirOrderAcrossQuietComponentsDestroysAndAdditions) {
  Journal journal;
  Scene scene;
  Node* doomed = nullptr;
  scene.CreateNode("quiet").AddComponent<Marker>();
  scene.CreateNode("demolisher").AddComponent<Demolisher>(doomed);
  scene.CreateNode("a").AddComponent<Recorder>(journal, "a");
  Node& b = scene.CreateNode("b");
  b.AddComponent<Marker>();
  b.AddComponent<Recorder>(journal, "b");
  scene.CreateNode("late").AddComponent<LateOnly>(journal, "late");
  Node& c = scene.CreateNode("c");
  c.AddComponent<Recorder>(journal, "c");
  enum class Before { nothing, destroyB, addD, demolishC };
  struct Step {
    Before before;
    const char* what;
    Journal updates;  ///< the frame's Update and LateUpdate calls
  };
  const Journal all = {"a.Update",     "b.Update",        "c.Update",    "a.LateUpdate",
                       "b.LateUpdate", "late.LateUpdate", "c.LateUpdate"};
  const Step steps[] = {
      {Before::nothing, "first frame", all},
      {Before::nothing, "quiet components have left the loops", all},
      {Before::destroyB, "b goes at the end of this frame", all},
      {Before::addD, "b gone, d added",
       {"a.Update", "c.Update", "d.Update", "a.LateUpdate", "late.LateUpdate", "c.LateUpdate", "d.LateUpdate"}},
      {Before::demolishC, "c destroyed at once by an earlier Update",
       {"a.Update", "d.Update", "a.LateUpdate", "late.LateUpdate", "d.LateUpdate"}},
  };
  for (const Step& step : steps) {
    switch (step.before) {
      case Before::nothing: break;
      case Before::destroyB: scene.Destroy(b); break;
      case Before::addD: scene.CreateNode("d").AddComponent<Recorder>(journal, "d"); break;
      // The demolisher was created before c, so c is destroyed before its turn and misses the
      // Update of that very pass as well as the later LateUpdate.
      case Before::demolishC: doomed = &c; break;
    }
    journal.clear();
    scene.Frame(kFrame);
    Journal updates;
    for (const std::string& line : journal) {
      // The leading dot keeps fixed steps out: "a.FixedUpdate" ends with "Update" but not with
      // ".Update". Start and the activation and teardown lines are dropped too.
      if (line.ends_with(".Update") || line.ends_with(".LateUpdate")) updates.push_back(line);
    }
    EXPECT_EQ(updates, step.updates) << step.what;
  }
}

TEST(Scene, AnUpdateThatSwitchesALaterComponentTakesEffectInTheSamePass) {
  // The switcher is added first, so it runs before the target and changes the target's node or
  // component before the target's turn.
  enum class Change { none, disable, enable, deactivate, activate };
  struct Switcher : Component {
    Change change = Change::none;
    Component* target = nullptr;
    void Update() override {
      switch (change) {
        case Change::none: break;
        case Change::disable: target->SetEnabled(false); break;
        case Change::enable: target->SetEnabled(true); break;
        case Change::deactivate: target->node().SetActive(false); break;
        case Change::activate: target->node().SetActive(true); break;
      }
      // Makes the switch happen once. The initial none likewise leaves the first frame free for
      // both components to start undisturbed.
      change = Change::none;
    }
  };
  struct Case {
    Change change;
    bool targetUpdates;
  };
  const Case cases[] = {{Change::disable, false}, {Change::enable, true}, {Change::deactivate, false},
                        {Change::activate, true}};
  for (const Case& c : cases) {
    Journal journal;
    Scene scene;
    auto& switcher = scene.CreateNode("switcher").AddComponent<Switcher>();
    auto& target = scene.CreateNode("target").AddComponent<Recorder>(journal, "t");
    switcher.target = &target;
    scene.Frame(kFrame);  // both have started
    // A target to switch on is off first.
    if (c.change == Change::enable) target.SetEnabled(false);
    if (c.change == Change::activate) target.node().SetActive(false);
    switcher.change = c.change;
    journal.clear();
    scene.Frame(kFrame);
    // Looks for the one line instead of comparing the whole journal, because the switch itself and
    // the other phases write lines too, such as t.OnDisable or t.FixedUpdate.
    const bool updated = std::find(journal.begin(), journal.end(), "t.Update") != journal.end();
    EXPECT_EQ(updated, c.targetUpdates) << "change " << static_cast<int>(c.change);
  }
}

TEST(Scene, LookupsSkipInactiveNodesUnlessAsked) {
  Scene scene;
  Node& root = scene.CreateNode("root");
  // Created before visible, so a depth-first search enters this branch first. The results below
  // depend on that order.
  Node& hidden = scene.CreateNode("hidden", &root);
  Node& leaf = scene.CreateNode("leaf", &hidden);
  Node& visible = scene.CreateNode("visible", &root);
  leaf.AddComponent<Marker>().id = 1;
  visible.AddComponent<Marker>().id = 2;
  hidden.SetActive(false);

  ASSERT_NE(root.GetComponentInChildren<Marker>(), nullptr);
  // Switching hidden off takes leaf out as well, which leaves visible's marker as the first hit.
  // Passing true lets the search reach leaf through the earlier child.
  EXPECT_EQ(root.GetComponentInChildren<Marker>()->id, 2);
  EXPECT_EQ(root.GetComponentInChildren<Marker>(true)->id, 1);

  std::vector<Marker*> found;
  root.GetComponentsInChildren(found);
  EXPECT_EQ(found.size(), 1u);
  found.clear();
  root.GetComponentsInChildren(found, true);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->id, 1);  // depth first, in child order

  // The upward search begins at the node itself, so leaf finds its own marker, even though it is
  // inactive through hidden.
  EXPECT_EQ(leaf.GetComponentInParent<Marker>()->id, 1);
  EXPECT_EQ(scene.CreateNode("x", &leaf).GetComponentInParent<Marker>()->id, 1);
  // A path given to a node starts below that node, while a path given to the scene starts with the
  // root's name. The inactive hidden node does not block the way.
  EXPECT_EQ(root.Find("hidden/leaf"), &leaf);
  EXPECT_EQ(scene.Find("root/visible"), &visible);
  EXPECT_EQ(root.Find("hidden/nothing"), nullptr);
}

TEST(Scene, WorldPoseFollowsParentsAndReparentingKeepsIt) {
  Scene scene;
  Node& parent = scene.CreateNode("parent");
  Node& child = scene.CreateNode("child", &parent);
  parent.SetLocalPosition({10, 0, 0});
  parent.SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  parent.SetLocalScale(glm::vec3(2.0f));
  child.SetLocalPosition({1, 0, 0});
  // The parent's scale is applied first, then its rotation, then its position: (1, 0, 0) becomes
  // (2, 0, 0), then (0, 0, -2), then (10, 0, -2).
  const glm::vec3 world = child.position();
  EXPECT_NEAR(world.x, 10.0f, 1e-4f);
  EXPECT_NEAR(world.z, -2.0f, 1e-4f);  // +x turned 90 degrees about y points to -z
  // The point is the child's own origin, so it maps back to zero.
  EXPECT_NEAR(child.InverseTransformPoint(world).x, 0.0f, 1e-4f);

  const uint32_t before = child.poseVersion();
  parent.SetLocalPosition({0, 5, 0});
  EXPECT_NE(child.poseVersion(), before);  // a parent's move counts as the child's

  // The child is now at (0, 5, -2). Once detached, its local values must take over the parent's
  // offset, turn and scale of 2 for the world pose to stay the same.
  const glm::vec3 keep = child.position();
  child.SetParent(nullptr);
  EXPECT_NEAR(glm::distance(child.position(), keep), 0.0f, 1e-4f);
  EXPECT_NEAR(child.lossyScale().x, 2.0f, 1e-4f);
  EXPECT_EQ(scene.rootCount(), 2);
}

TEST(Scene, FixedStepsAccumulateOverUnevenFrames) {
  struct Counter : Component {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
  };
  Scene scene;
  auto& counter = scene.CreateNode("c").AddComponent<Counter>();
  // 0.01 + 0.03 + 0.002 + 0.05 = 0.092 s -> 5 steps of 1/60 (0.0833), remainder kept.
  struct Case {
    float frame;
    int totalSteps;
  };
  // Running totals: 0.01 s is under one step; 0.04 s gives 2 and leaves about 0.0067 s; 0.042 s is
  // still 2; 0.092 s gives 5; 0.1005 s just passes the 0.1 s needed for 6.
  const Case cases[] = {{0.01f, 0}, {0.03f, 2}, {0.002f, 2}, {0.05f, 5}, {0.0085f, 6}};
  for (const Case& c : cases) {
    scene.Frame(c.frame);
    EXPECT_EQ(counter.steps, c.totalSteps) << "after a frame of " << c.frame;
  }
  // Half speed: a 1/60 s frame advances half a step.
  Time::SetTimeScale(0.5f);
  counter.steps = 0;
  for (int i = 0; i < 60; ++i) scene.Frame(kFrame);
  // Sixty frames at half speed are 0.5 s of game time, or 30 steps. The tolerance covers rounding
  // and the remainder left over from the cases above.
  EXPECT_NEAR(counter.steps, 30, 1);
  // A huge frame is clamped to the maximum frame time, not a spiral of steps.
  Time::SetTimeScale(1.0f);
  counter.steps = 0;
  // Unclamped, 10 s would take 600 steps; the bound of 21 corresponds to 0.35 s.
  scene.Frame(10.0f);
  EXPECT_LE(counter.steps, 21);
}

}  // namespace
}  // namespace td::test
