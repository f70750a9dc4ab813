// Events: every connected handler hears a raise with its arguments, a disconnected one stops
// hearing it at once (also from inside a raise), and one listener's handlers go together.
#include <gtest/gtest.h>

#include "platform/scene/Event.h"

namespace td {
namespace {

struct Listener {
  void Heard(int value, float scale) { heard.push_back(static_cast<float>(value) * scale); }
  void Leave(int, float) {
    if (event != nullptr && victim != nullptr) event->Disconnect(victim);
  }
  std::vector<float> heard;
  Event<int, float>* event = nullptr;
  Listener* victim = nullptr;
};

TEST(EventTest, ConnectedHandlersHearEachRaiseUntilTheyDisconnect) {
  Event<int, float> changed;
  Listener a, b;
  changed.Connect<&Listener::Heard>(&a);
  changed.Connect<&Listener::Heard>(&b);
  changed.Raise(2, 1.5f);
  EXPECT_EQ(a.heard, std::vector<float>{3.0f});
  EXPECT_EQ(b.heard, std::vector<float>{3.0f});
  EXPECT_EQ(changed.listenerCount(), 2);

  changed.Disconnect(&a);
  changed.Raise(4, 1.0f);
  EXPECT_EQ(a.heard.size(), 1u);
  EXPECT_EQ(b.heard.back(), 4.0f);
  changed.Disconnect(&a);  // not connected: nothing happens
  EXPECT_EQ(changed.listenerCount(), 1);
}

TEST(EventTest, AListenerDisconnectedDuringARaiseIsNotCalledAfterIt) {
  Event<int, float> changed;
  Listener first, second;
  first.event = &changed;
  first.victim = &second;
  changed.Connect<&Listener::Leave>(&first);
  changed.Connect<&Listener::Heard>(&second);
  changed.Raise(1, 1.0f);
  EXPECT_TRUE(second.heard.empty());
  EXPECT_EQ(changed.listenerCount(), 1);
}

}  // namespace
}  // namespace td
