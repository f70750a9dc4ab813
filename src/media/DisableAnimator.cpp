#include "media/DisableAnimator.h"

#include "media/WeatherAnimator.h"
#include "platform/scene/Node.h"
// The general animator joins the platform with the UI toolkit; until then the weather's is the
// only kind of animator there is.
#if __has_include("platform/anim/Animator.h")
#include "platform/anim/Animator.h"
#define TD_HAS_GENERAL_ANIMATOR 1
#endif

namespace td {

void DisableAnimator::Awake() {
#if TD_HAS_GENERAL_ANIMATOR
  if (Animator* general = node().GetComponent<Animator>()) {
    animator = general;
    return;
  }
#endif
  animator = node().GetComponent<WeatherAnimator>();
}

void DisableAnimator::disableAnimator() {
  if (animator != nullptr) animator->SetEnabled(false);
}

}  // namespace td
