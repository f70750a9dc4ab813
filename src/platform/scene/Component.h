// Component: behaviour attached to a Node, with the engine lifecycle
// (Awake, OnEnable, Start, Update, FixedUpdate, LateUpdate, OnDisable, OnDestroy)
// and the named delayed calls and routines a component schedules on itself.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "platform/scene/Routine.h"

namespace td {

class Node;
class Scene;
class Collider;
struct Collision;

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  Node& node() const { return *node_; }
  Scene& scene() const;

  /// Per-frame updates on/off. Turning it off calls OnDisable (when active), on calls OnEnable.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  /// Enabled and its node active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Lifecycle. Awake runs once when the node is first active; Start before the first Update.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  // A component that does not override one of these three leaves the scene's list for it the
  // first time it is called, so a frame costs nothing for components without per-frame work.
  virtual void Update();
  virtual void FixedUpdate();
  virtual void LateUpdate();
  virtual void OnDestroy() {}

  // Contacts, delivered after the physics step (see platform/physics).
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}

  // Named delayed and repeating calls, in scaled game time. NAME must outlive the call
  // (a string literal): it is what CancelInvoke and IsInvoking compare. They keep firing
  // while the component is disabled or its node inactive, and end when it is destroyed.
  template <class T>
  void Invoke(std::string_view name, void (T::*method)(), float delay) {
    static_assert(std::is_base_of_v<Component, T>);
    InvokeRaw(name, static_cast<Method>(method), delay, -1.0f);
  }
  /// PERIOD <= 0 repeats every frame.
  template <class T>
  void InvokeRepeating(std::string_view name, void (T::*method)(), float delay, float period) {
    static_assert(std::is_base_of_v<Component, T>);
    InvokeRaw(name, static_cast<Method>(method), delay, period > 0.0f ? period : 0.0f);
  }
  void CancelInvoke(std::string_view name);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;
  bool IsInvoking() const;

  // Routines: run now up to their first wait; stopped when the component is disabled,
  // its node goes inactive, or it is destroyed (as the engine's coroutines are).
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

  using Method = void (Component::*)();

 private:
  friend class Node;
  friend class Scene;
  void InvokeRaw(std::string_view name, Method method, float delay, float period);

  /// The per-frame callbacks the scene runs every frame, indexing its lists.
  enum Callback : uint8_t { kUpdate = 0, kFixedUpdate = 1, kLateUpdate = 2, kCallbackCount = 3 };
  void DropCallback(Callback callback) { callbacks_ &= static_cast<uint8_t>(~(1u << callback)); }
  bool Wants(Callback callback) const { return ((callbacks_ >> callback) & 1u) != 0; }

  Node* node_ = nullptr;
  uint8_t callbacks_ = (1u << kCallbackCount) - 1;  ///< callbacks the component has not dropped
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool destroyRequested_ = false;
  bool registered_ = false;                           ///< in the scene's lists, until torn down
  int callbackSlots_[kCallbackCount] = {-1, -1, -1};  ///< slots in the scene's callback lists
};

}  // namespace td
