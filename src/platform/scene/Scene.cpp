#include "platform/scene/Scene.h"

#include <algorithm>

#include "platform/scene/Template.h"
#include "platform/system/Assert.h"

namespace td {
namespace {

Scene* g_current = nullptr;

}  // namespace

Scene::Scene(const SceneConfig& config)
    : random_(config.seed),
      scheduler_(config.callCapacity, config.routineCapacity),
      registry_(std::make_unique<ComponentRegistry>()) {
  TD_ASSERT(g_current == nullptr);  // one live scene at a time
  g_current = this;
  Time::SetCurrent(&time_);
  Random::SetCurrent(&random_);
  for (auto& list : callbackLists_) list.entries.reserve(static_cast<size_t>(config.componentCapacity));
  pendingStart_.reserve(kStartQueueCapacity);
  destroyNodes_.reserve(1024);
  destroyComponents_.reserve(1024);
  destroyScratch_.reserve(1024);
}

Scene::~Scene() {
  // Tear every node down while the systems still exist (components unregister from them).
  while (!roots_.empty()) DestroyNow(*roots_.back());
  systems_.clear();
  g_current = nullptr;
  Time::SetCurrent(nullptr);
  Random::SetCurrent(nullptr);
}

Scene& Scene::Current() {
  TD_ASSERT(g_current != nullptr);
  return *g_current;
}

bool Scene::HasCurrent() { return g_current != nullptr; }

Node& Scene::CreateNode(std::string_view name, Node* parent) {
  std::unique_ptr<Node> node(new Node(*this, name));
  Node& result = *node;
  if (parent != nullptr) {
    parent->AttachChild(std::move(node));
  } else {
    roots_.push_back(std::move(node));
  }
  // A new node starts inactive; this brings it to its parent's state.
  result.UpdateActiveInHierarchy(parent == nullptr || parent->activeInHierarchy());
  return result;
}

Node* Scene::Find(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (const auto& root : roots_) {
    if (root->name() != head) continue;
    if (slash == std::string_view::npos) return root.get();
    if (Node* found = root->Find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

void Scene::RegisterComponent(Component& component) {
  component.registered_ = true;  // it joins the callback lists when it starts
  ++liveComponents_;
}

void Scene::JoinCallbackLists(Component& component) {
  // In the order components start: pooled objects that never run cost the passes nothing.
  for (int k = 0; k < Component::kCallbackCount; ++k) {
    std::vector<CallbackEntry>& entries = callbackLists_[k].entries;
    component.callbackSlots_[k] = static_cast<int>(entries.size());
    entries.push_back({&component, false});
  }
}

void Scene::RefreshRunnable(Component& component) {
  const bool runnable = component.started_ && component.enabled_ && component.node_->activeInHierarchy();
  for (int k = 0; k < Component::kCallbackCount; ++k) {
    const int slot = component.callbackSlots_[k];
    if (slot >= 0) callbackLists_[k].entries[static_cast<size_t>(slot)].runnable = runnable;
  }
}

void Scene::Wake(Component& component) {
  if (component.destroyRequested_) return;
  if (!component.awoken_) {
    component.awoken_ = true;
    component.Awake();
    pendingStart_.push_back(&component);
  }
  // Awake may have disabled it, deactivated the node or destroyed it.
  if (component.enabled_ && component.node_->activeInHierarchy() && !component.destroyRequested_) {
    component.OnEnable();
  }
}

void Scene::OnActivated(Node& node) {
  for (auto& component : node.components_) {
    if (component->started_) {
      RefreshRunnable(*component);
    } else if (component->awoken_) {
      QueueStart(*component);  // woken while active before, its Start waited for this
    }
  }
  if (buildDepth_ > 0) return;
  for (size_t i = 0; i < node.components_.size(); ++i) Wake(*node.components_[i]);
}

void Scene::OnDeactivated(Node& node) {
  for (auto& component : node.components_) {
    RefreshRunnable(*component);
    if (!component->awoken_) continue;
    scheduler_.StopAll(*component);
    if (component->enabled_ && !component->destroyRequested_) component->OnDisable();
  }
}

void Scene::BeginBuild() { ++buildDepth_; }

void Scene::FinishBuild(Node& root) {
  TD_ASSERT(buildDepth_ > 0);
  if (--buildDepth_ > 0) return;
  if (!root.activeInHierarchy()) return;  // woken when it is first activated
  // Top-down over the active part of the tree, components in order.
  struct Walker {
    Scene& scene;
    void Visit(Node& node) {
      if (!node.activeInHierarchy()) return;
      // A component woken already (by a build nested in an Awake of this one) has had its
      // OnEnable: waking it again would call it twice.
      for (size_t i = 0; i < node.components_.size(); ++i) {
        if (!node.components_[i]->awoken_) scene.Wake(*node.components_[i]);
      }
      for (size_t i = 0; i < node.children_.size(); ++i) Visit(*node.children_[i]);
    }
  };
  Walker{*this}.Visit(root);
}

namespace {

bool SelfOrAncestorGoing(const Node* node) {
  for (; node != nullptr; node = node->parent()) {
    if (node->destroyRequested()) return true;
  }
  return false;
}

}  // namespace

void Scene::Destroy(Node& node) {
  if (SelfOrAncestorGoing(&node)) return;  // already going, alone or with a parent
  node.destroyRequested_ = true;
  destroyNodes_.push_back(&node);
}

void Scene::Destroy(Component& component) {
  if (component.destroyRequested_ || !component.registered_ || SelfOrAncestorGoing(component.node_)) return;
  component.destroyRequested_ = true;
  destroyComponents_.push_back(&component);
}

void Scene::DestroyImmediate(Node& node) {
  // Deferred destroys inside the subtree would point at freed nodes at the frame's end.
  const auto inside = [&node](const Node* n) { return n == &node || n->IsChildOf(node); };
  std::erase_if(destroyNodes_, inside);
  std::erase_if(destroyComponents_, [&inside](const Component* c) { return inside(c->node_); });
  DestroyNow(node);
}

void Scene::QueueStart(Component& component) {
  if (component.enabled_ && !component.started_ && !component.destroyRequested_) {
    pendingStart_.push_back(&component);
  }
}

void Scene::RunStarts() {
  // Index loop: a Start may wake more components, which start in this same pass. One that is
  // off by now leaves the queue; activating or enabling it queues it again.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* component = pendingStart_[i];
    if (component == nullptr || component->destroyRequested_ || component->started_ ||
        !component->isActiveAndEnabled()) {
      continue;
    }
    component->started_ = true;
    JoinCallbackLists(*component);
    RefreshRunnable(*component);
    component->Start();
  }
  pendingStart_.clear();
}

void Scene::RunCallback(Component::Callback callback) {
  CallbackList& list = callbackLists_[callback];
  std::vector<CallbackEntry>& entries = list.entries;
  // Components added during the pass wait for the next one.
  const size_t count = entries.size();
  for (size_t i = 0; i < count; ++i) {
    // Read afresh each time: an earlier callback may have disabled or destroyed this one.
    if (!entries[i].runnable) continue;
    Component* component = entries[i].component;
    switch (callback) {
      case Component::kUpdate: component->Update(); break;
      case Component::kFixedUpdate: component->FixedUpdate(); break;
      case Component::kLateUpdate: component->LateUpdate(); break;
      case Component::kCallbackCount: break;
    }
    // The slot is read again: the callback may have destroyed the component at once.
    if (entries[i].component == component && !component->Wants(callback)) {
      entries[i] = CallbackEntry{};
      component->callbackSlots_[callback] = -1;
      ++list.holes;
    }
  }
}

void Scene::Frame(float deltaSeconds) {
  time_.unscaledDeltaTime = std::max(0.0f, deltaSeconds);
  const float clamped = std::min(time_.unscaledDeltaTime, time_.maximumDeltaTime);
  time_.deltaTime = clamped * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += time_.unscaledDeltaTime;
  ++time_.frameCount;
  scheduler_.BeginFrame(time_.frameCount);

  for (auto& system : systems_) system->BeginFrame();

  RunStarts();
  RunCallback(Component::kUpdate);

  // Fixed steps run in scaled time: at time scale 0.5 they come half as often.
  fixedAccumulator_ += time_.deltaTime;
  const float frameDelta = time_.deltaTime;
  while (fixedAccumulator_ >= time_.fixedDeltaTime) {
    fixedAccumulator_ -= time_.fixedDeltaTime;
    time_.inFixedStep = true;
    time_.deltaTime = time_.fixedDeltaTime;
    RunCallback(Component::kFixedUpdate);
    for (auto& system : systems_) system->FixedStep(time_.fixedDeltaTime);
    time_.fixedTime += time_.fixedDeltaTime;
    time_.inFixedStep = false;
    time_.deltaTime = frameDelta;
  }

  for (auto& system : systems_) system->AfterFixedSteps();

  scheduler_.FireDueCalls(time_.time);
  scheduler_.ResumeRoutines(time_.time, time_.unscaledTime);

  RunCallback(Component::kLateUpdate);

  for (auto& system : systems_) system->Render();
  scheduler_.ResumeEndOfFrame(time_.time, time_.unscaledTime);
  ProcessDestroys();
  for (auto& system : systems_) system->EndFrame();
}

void Scene::TearDown(Component& component) {
  if (!component.registered_) return;  // already torn down
  if (component.awoken_) {
    scheduler_.StopAll(component);
    if (component.enabled_ && component.node_->activeInHierarchy()) component.OnDisable();
    component.OnDestroy();
  }
  scheduler_.CancelAll(component);
  component.destroyRequested_ = true;
  component.registered_ = false;
  for (int k = 0; k < Component::kCallbackCount; ++k) {
    int& slot = component.callbackSlots_[k];
    if (slot >= 0) {
      callbackLists_[k].entries[static_cast<size_t>(slot)] = CallbackEntry{};
      ++callbackLists_[k].holes;
    }
    slot = -1;
  }
  --liveComponents_;
  std::replace(pendingStart_.begin(), pendingStart_.end(), &component, static_cast<Component*>(nullptr));
}

void Scene::TearDown(Node& node) {
  // Children first, then this node's components in reverse order of addition.
  for (size_t i = node.children_.size(); i-- > 0;) TearDown(*node.children_[i]);
  for (size_t i = node.components_.size(); i-- > 0;) TearDown(*node.components_[i]);
}

void Scene::DestroyNow(Node& node) {
  node.destroyRequested_ = true;  // destroys requested from OnDestroy below are folded into this one
  TearDown(node);
  if (node.parent_ != nullptr) {
    node.parent_->DetachChild(node);  // the returned owner deletes the node here
  } else {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](const auto& r) { return r.get() == &node; });
    TD_ASSERT(it != roots_.end());
    roots_.erase(it);
  }
}

void Scene::ProcessDestroys() {
  // Destroys requested while processing (from OnDestroy) are handled in the same pass.
  while (!destroyComponents_.empty() || !destroyNodes_.empty()) {
    for (size_t i = 0; i < destroyComponents_.size(); ++i) {
      Component* component = destroyComponents_[i];
      Node& owner = *component->node_;
      if (SelfOrAncestorGoing(&owner)) continue;  // goes with its node
      TearDown(*component);
      auto it = std::find_if(owner.components_.begin(), owner.components_.end(),
                             [&](const auto& c) { return c.get() == component; });
      if (it != owner.components_.end()) owner.components_.erase(it);
    }
    destroyComponents_.clear();

    // Only the topmost requested nodes are destroyed: their subtrees go with them.
    destroyScratch_.clear();
    for (Node* node : destroyNodes_) {
      if (!SelfOrAncestorGoing(node->parent_)) destroyScratch_.push_back(node);
    }
    destroyNodes_.clear();
    for (Node* node : destroyScratch_) DestroyNow(*node);
  }

  CompactLists();
}

void Scene::CompactLists() {
  // Empty slots cost a flag test each a pass: a list is packed once they are an eighth of it.
  constexpr size_t kHoleShare = 8;
  for (int k = 0; k < Component::kCallbackCount; ++k) {
    CallbackList& list = callbackLists_[k];
    if (list.holes == 0 || list.holes * kHoleShare < list.entries.size()) continue;
    size_t kept = 0;
    for (const CallbackEntry& entry : list.entries) {
      if (entry.component == nullptr) continue;
      entry.component->callbackSlots_[k] = static_cast<int>(kept);
      list.entries[kept++] = entry;
    }
    list.entries.resize(kept);
    list.holes = 0;
  }
}

}  // namespace td
