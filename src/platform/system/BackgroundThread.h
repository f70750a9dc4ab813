// BackgroundThread: one thread on a plain function and argument, started without touching the
// heap, so a frame may start one mid-level (the game's frames count their allocations). It is
// joined or let go like std::thread.
#pragma once

#include <cstdint>

namespace td {

class BackgroundThread {
 public:
  BackgroundThread() = default;
  /// A thread still joinable here is let go (it must own whatever it touches).
  ~BackgroundThread();
  BackgroundThread(const BackgroundThread&) = delete;
  BackgroundThread& operator=(const BackgroundThread&) = delete;

  /// Runs FUNCTION(ARGUMENT) on a new thread. False when the system refuses one, or this one
  /// is still joinable.
  template <void (*Function)(void*)>
  bool Start(void* argument) {
    return StartEntry(&Entry<Function>, argument);
  }
  bool joinable() const { return joinable_; }
  /// Waits for the thread to end.
  void Join();
  /// Lets the thread run on by itself.
  void Detach();

 private:
  template <void (*Function)(void*)>
  static void* Entry(void* argument) {
    Function(argument);
    return nullptr;
  }
  bool StartEntry(void* (*entry)(void*), void* argument);

  uint64_t handle_ = 0;  ///< the system's thread id
  bool joinable_ = false;
};

}  // namespace td
