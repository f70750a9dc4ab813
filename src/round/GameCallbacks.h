// GameCallbacks: the notification types level objects use among themselves.
// FalldownCallback is a multicast call with no arguments: the pieces resting on a piece
// subscribe to its list and hear when it falls.
#pragma once

#include <type_traits>
#include <vector>

#include "platform/scene/Component.h"

namespace td {

class GameCallbacks : public Component {
 public:
  class FalldownCallback {
   public:
    /// Room for CAPACITY subscriptions without allocating (lists are reserved at preparation).
    void Reserve(int capacity) { subscribers_.reserve(static_cast<size_t>(capacity)); }

    /// Adds METHOD of TARGET; a target may subscribe more than once and is then called as often.
    /// TARGET must stay alive while subscribed (pieces of one level live and die together).
    template <class T>
    void Add(T& target, void (T::*method)()) {
      static_assert(std::is_base_of_v<Component, T>);
      subscribers_.push_back({&target, static_cast<Component::Method>(method)});
    }
    void Clear() { subscribers_.clear(); }
    /// Calls every subscription in the order they were added.
    void Invoke() const {
      // By index: a subscriber may subscribe elsewhere, never here, but stay safe if it does.
      for (size_t i = 0; i < subscribers_.size(); ++i) {
        const Subscriber entry = subscribers_[i];
        (entry.target->*entry.method)();
      }
    }
    int count() const { return static_cast<int>(subscribers_.size()); }
    int capacity() const { return static_cast<int>(subscribers_.capacity()); }

   private:
    struct Subscriber {
      Component* target;
      Component::Method method;
    };
    std::vector<Subscriber> subscribers_;
  };
};

}  // namespace td
