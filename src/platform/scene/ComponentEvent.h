// ComponentEvent: a multicast call with no arguments to methods of components. A subsystem
// raises it to say what happened, and those above it listen without it knowing them.
#pragma once

#include <type_traits>
#include <vector>

#include "platform/scene/Component.h"

namespace td {

class ComponentEvent {
 public:
  /// Calls METHOD of TARGET each time the event is raised, until Remove(TARGET). TARGET must
  /// stay alive while it listens. Subscribing may allocate: do it at creation.
  template <class T>
  void Add(T& target, void (T::*method)()) {
    static_assert(std::is_base_of_v<Component, T>);
    listeners_.push_back({&target, static_cast<Component::Method>(method)});
  }
  /// Stops every subscription of TARGET.
  void Remove(const Component& target) {
    std::erase_if(listeners_, [&](const Listener& listener) { return listener.target == &target; });
  }
  /// Calls every listener in the order they were added. A listener may raise other events, but
  /// must not add or remove listeners of this one while it runs.
  void Invoke() const {
    for (size_t i = 0; i < listeners_.size(); ++i) {
      const Listener listener = listeners_[i];
      (listener.target->*listener.method)();
    }
  }
  int count() const { return static_cast<int>(listeners_.size()); }

 private:
  struct Listener {
    Component* target;
    Component::Method method;
  };
  std::vector<Listener> listeners_;
};

}  // namespace td
