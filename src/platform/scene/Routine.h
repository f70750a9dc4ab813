// Routines: C++20 coroutines that run in steps over frames.
//
//   Routine Blink(Lamp& lamp) {
//     for (;;) { lamp.Toggle(); co_await WaitForSeconds{0.5f}; }
//   }
//   component.StartRoutine(Blink(lamp));
//
// A routine waits for scaled seconds, unscaled seconds, the next frame or the end of
// the frame. Frames come from a fixed-block pool, so starting a routine during a
// level does not touch the heap (frames larger than a block fall back to it).
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>

namespace td {

class Component;

/// Identifies a started routine; 0 is "none". Ids are never reused within a process.
using RoutineId = uint64_t;

enum class RoutineWait : uint8_t { none, seconds, realtimeSeconds, nextFrame, endOfFrame };

class Routine {
 public:
  struct promise_type {
    RoutineWait wait = RoutineWait::none;
    double wakeTime = 0.0;  ///< for the two seconds waits, on the matching clock
    float waitSeconds = 0.0f;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    static void* operator new(std::size_t size);
    static void operator delete(void* pointer, std::size_t size);
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle handle) : handle_(handle) {}
  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  /// Gives up ownership of the coroutine frame (the scheduler takes it).
  Handle Release();

 private:
  Handle handle_ = nullptr;
};

/// Awaitables. Each sets what the routine waits for; the scene resumes it when due.
struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) const noexcept {
    handle.promise().wait = RoutineWait::seconds;
    handle.promise().waitSeconds = seconds;
  }
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) const noexcept {
    handle.promise().wait = RoutineWait::realtimeSeconds;
    handle.promise().waitSeconds = seconds;
  }
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) const noexcept { handle.promise().wait = RoutineWait::nextFrame; }
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) const noexcept { handle.promise().wait = RoutineWait::endOfFrame; }
  void await_resume() const noexcept {}
};

}  // namespace td
