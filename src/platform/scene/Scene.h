// Scene: owns the root nodes, the systems, the clock, the random generator and the
// scheduler, and runs a frame in this order:
//   input, Start + Update, fixed steps (FixedUpdate, physics, contacts), interpolated
//   physics poses, delayed calls and routines, LateUpdate, render, end-of-frame routines,
//   deferred destroys.
// One scene is "current" at a time (Time, Random and Scene::Current() read it); it is
// set when the scene is made and cleared when it goes. Main thread only.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/scene/Node.h"
#include "platform/scene/SceneSystem.h"
#include "platform/scene/Scheduler.h"
#include "platform/scene/Time.h"
#include "platform/system/Random.h"

namespace td {

class ComponentRegistry;

struct SceneConfig {
  uint64_t seed = 1;
  int callCapacity = 4096;     ///< pending named calls before the scheduler must grow
  int routineCapacity = 1024;  ///< running routines before the scheduler must grow
  int componentCapacity = 65536;
};

class Scene {
 public:
  explicit Scene(const SceneConfig& config = {});
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  static Scene& Current();
  static bool HasCurrent();

  /// A new node under PARENT (a root when nullptr), active, at the parent's origin.
  Node& CreateNode(std::string_view name, Node* parent = nullptr);

  /// Destruction takes effect at the end of the frame (children go with their parent).
  void Destroy(Node& node);
  void Destroy(Component& component);
  /// Destroys NODE with its subtree now (OnDisable and OnDestroy run before this returns), for
  /// content that must be gone before its replacement is built. Not from inside an Update,
  /// FixedUpdate or LateUpdate of a component in that subtree, nor from an OnDestroy.
  void DestroyImmediate(Node& node);

  /// Runs one frame of DELTASECONDS of real time.
  void Frame(float deltaSeconds);

  template <class T>
  T& AddSystem(std::unique_ptr<T> system) {
    T& result = *system;
    systems_.push_back(std::move(system));
    return result;
  }
  template <class T>
  T* GetSystem() const {
    for (const auto& system : systems_) {
      if (auto* typed = dynamic_cast<T*>(system.get())) return typed;
    }
    return nullptr;
  }

  int rootCount() const { return static_cast<int>(roots_.size()); }
  Node& root(int index) const { return *roots_[static_cast<size_t>(index)]; }
  /// First root with this name, or a path below it ("Root/child"); nullptr when absent.
  Node* Find(std::string_view path) const;

  Scheduler& scheduler() { return scheduler_; }
  TimeState& time() { return time_; }
  Random& random() { return random_; }
  ComponentRegistry& registry() { return *registry_; }

  /// While building, new components wait for FinishBuild to wake (templates use this).
  void BeginBuild();
  void FinishBuild(Node& root);

  int liveComponents() const { return liveComponents_; }
  int liveNodes() const { return liveNodes_; }

 private:
  friend class Node;
  friend class Component;

  void RegisterComponent(Component& component);
  void Wake(Component& component);  ///< Awake (once) and OnEnable, as the node's state allows
  void OnActivated(Node& node);     ///< node became active in hierarchy
  void OnDeactivated(Node& node);
  void QueueStart(Component& component);  ///< when it is enabled and not started
  void RunStarts();
  /// Calls CALLBACK on every started, active and enabled component of its list, in the order
  /// they were added; a component that does not override it leaves the list.
  void RunCallback(Component::Callback callback);
  void JoinCallbackLists(Component& component);  ///< as it starts
  /// Notes in COMPONENT's list entries whether it is started, enabled and active.
  void RefreshRunnable(Component& component);
  void CompactLists();
  void ProcessDestroys();
  void DestroyNow(Node& node);
  void TearDown(Node& node);
  void TearDown(Component& component);

  TimeState time_;
  Random random_;
  Scheduler scheduler_;
  std::unique_ptr<ComponentRegistry> registry_;
  std::vector<std::unique_ptr<Node>> roots_;
  std::vector<std::unique_ptr<SceneSystem>> systems_;

  /// Per callback, the started components that may still override it, in the order they
  /// started (for components made together, the order they were added). Each entry
  /// says whether its component runs now, so a pass over pooled, inactive objects reads one
  /// packed array and not the objects. Slots left by components that went are compacted at a
  /// frame's end once they are a good share of the list.
  struct CallbackEntry {
    Component* component = nullptr;
    bool runnable = false;
  };
  struct CallbackList {
    std::vector<CallbackEntry> entries;
    size_t holes = 0;
  };
  CallbackList callbackLists_[Component::kCallbackCount];
  /// Components to start at the next frame's beginning: woken, or activated or enabled while
  /// woken and not started. Room for a big subtree switched on at once during play.
  static constexpr size_t kStartQueueCapacity = 8192;
  std::vector<Component*> pendingStart_;
  std::vector<Node*> destroyNodes_;
  std::vector<Component*> destroyComponents_;
  std::vector<Node*> destroyScratch_;
  double fixedAccumulator_ = 0.0;
  int buildDepth_ = 0;
  int liveComponents_ = 0;
  int liveNodes_ = 0;
};

}  // namespace td
