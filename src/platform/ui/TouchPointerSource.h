// TouchPointerSource: the event system's pointer from the touch input: its first touch.
#pragma once

#include "platform/ui/EventSystem.h"

namespace td {

class TouchInput;

class TouchPointerSource : public PointerSource {
 public:
  explicit TouchPointerSource(const TouchInput& input) : input_(input) {}
  PointerSample ReadPointer() override;

 private:
  const TouchInput& input_;
};

}  // namespace td
