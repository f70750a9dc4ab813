// Steps a scene with an asynchronous loader until a condition holds, with a real-time limit.
#pragma once

#include <chrono>
#include <thread>

namespace td::test {

/// Calls STEP (one frame), giving the loader's thread a moment between frames, until DONE
/// holds; false when it still does not after 10 s of real time.
template <class Step, class Done>
bool StepUntil(Step&& step, Done&& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    step();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

}  // namespace td::test
