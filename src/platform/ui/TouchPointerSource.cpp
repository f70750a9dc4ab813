/*
 * Takes one PointerSample from the touch input on each read. With touches present, the touch at
 * index 0 supplies finger, position and phase, and later touches are ignored; with none, only the
 * pointer position is filled in.
 */
#include "platform/ui/TouchPointerSource.h"

#include "platform/input/TouchInput.h"

namespace td {

PointerSample TouchPointerSource::ReadPointer() {
  PointerSample sample;
  // Without a touch, touching, fingerId and phase keep the defaults of PointerSample.
  if (input_.touchCount() == 0) {
    sample.position = input_.pointerPosition();
    return sample;
  }
  const Touch& touch = input_.GetTouch(0);
  sample.touching = true;
  sample.fingerId = touch.fingerId;
  sample.position = touch.position;
  switch (touch.phase) {
    case TouchPhase::began: sample.phase = PointerPhase::began; break;
    case TouchPhase::moved: sample.phase = PointerPhase::moved; break;
    case TouchPhase::stationary: sample.phase = PointerPhase::stationary; break;
    case TouchPhase::ended: sample.phase = PointerPhase::ended; break;
    case TouchPhase::cancelled: sample.phase = PointerPhase::cancelled; break;
  }
  return sample;
}

}  // namespace td
