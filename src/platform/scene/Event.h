// Event: how a lower layer reports what happened to the layers above it without knowing them.
// The owner raises it; listeners connect a member function of theirs and disconnect before
// they go. Handlers are plain function pointers with their object, in a fixed array: connecting,
// raising and disconnecting never allocate, so events may be raised in play.
//
// Main thread only. A handler may connect or disconnect listeners of the same event: one
// disconnected during a raise is not called after that, one connected during it may be.
#pragma once

#include <array>
#include <cstddef>

#include "platform/system/Assert.h"

namespace td {

template <class... Args>
class Event {
 public:
  /// Listeners one event can have: a handful of subsystems listen to any one event.
  static constexpr size_t kCapacity = 8;

  /// Calls LISTENER.*Handler(args...) on every raise until Disconnect(LISTENER). Connecting the
  /// same listener twice is a programmer error.
  template <auto Handler, class Listener>
  void Connect(Listener* listener) {
    TD_ASSERT(listener != nullptr);
    for (const Slot& slot : slots_) TD_ASSERT(slot.listener != listener);
    for (Slot& slot : slots_) {
      if (slot.listener != nullptr) continue;
      slot.listener = listener;
      slot.call = [](void* object, Args... args) { (static_cast<Listener*>(object)->*Handler)(args...); };
      return;
    }
    TD_ASSERT(!"Event: more listeners than kCapacity");
  }

  /// Every handler of LISTENER stops being called (nothing when it was not connected).
  void Disconnect(const void* listener) {
    for (Slot& slot : slots_) {
      if (slot.listener == listener) slot = Slot{};
    }
  }

  void Raise(Args... args) const {
    for (const Slot& slot : slots_) {
      if (slot.listener != nullptr) slot.call(slot.listener, args...);
    }
  }

  int listenerCount() const {
    int count = 0;
    for (const Slot& slot : slots_) count += slot.listener != nullptr ? 1 : 0;
    return count;
  }

 private:
  struct Slot {
    void* listener = nullptr;
    void (*call)(void*, Args...) = nullptr;
  };
  std::array<Slot, kCapacity> slots_{};
};

}  // namespace td
