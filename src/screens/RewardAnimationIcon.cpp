/*
 * Runs one reward icon from its placement to its disappearance. SetInitPos scatters it around a
 * point, StartAnimation picks a goal, and Update then eases the icon there frame by frame while a
 * timer switches it from the show state to the hide state. Place first and start second: the
 * drift's goal is measured from where the icon stands at that moment.
 */
#include "screens/RewardAnimationIcon.h"

#include "platform/anim/Animator.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/ui/RectTransform.h"

namespace td {

void RewardAnimationIcon::Awake() {
  rect_ = node().GetComponent<RectTransform>();
  if (anim == nullptr) anim = node().GetComponent<Animator>();
  if (anim != nullptr) anim->BindNow();  // first shown after a round, whose frames allocate nothing
  SetEnabled(false);
}

glm::vec3 RewardAnimationIcon::localPosition() const {
  if (rect_ != nullptr) return {rect_->anchoredPosition.x, rect_->anchoredPosition.y, z_};
  return node().localPosition();
}

void RewardAnimationIcon::SetLocalPosition(const glm::vec3& position) {
  // The layout places UI nodes from their rect transform, so the place is kept there.
  if (rect_ != nullptr) {
    rect_->anchoredPosition = {position.x, position.y};
    z_ = position.z;
  } else {
    node().SetLocalPosition(position);
  }
}

void RewardAnimationIcon::SetInitPos(const glm::vec3& position) {
  Random& random = scene().random();
  const float r1 = random.Range(start_min, start_max);
  const float r2 = random.Range(start_min, start_max);
  SetLocalPosition({position.x + r1, position.y + r2, position.z});
}

void RewardAnimationIcon::StartAnimation() {
  // A restart can come while the last run's Disable is still pending; left alone, that call would
  // switch the new run off midway.
  CancelInvoke();
  timer = 0.0f;
  isFading = false;
  velocity = glm::vec3(0.0f);
  Random& random = scene().random();
  const glm::vec3 current = localPosition();
  const float r3 = random.Range(random_min, random_max);
  const float r4 = random.Range(random_min, random_max);
  targetPos = {current.x + r3, current.y + r4, 0.0f};
  smoothTime_ = kSmoothTime;
  node().SetActive(true);
  if (anim != nullptr) anim->Play("show", 0, 0.0f);
  SetEnabled(true);
}

void RewardAnimationIcon::StartAnimation(const glm::vec3& target) {
  // The common start has to run first: it sets a drift goal and the slower smoothing time, which
  // the lines below replace.
  StartAnimation();
  Random& random = scene().random();
  const float r3 = random.Range(-kFlySpread, kFlySpread);
  const float r4 = random.Range(-kFlySpread, kFlySpread);
  targetPos = {target.x + r3, target.y + r4, 0.0f};
  smoothTime_ = kFlySmoothTime;
}

void RewardAnimationIcon::Update() {
  const float dt = Time::deltaTime();
  timer += dt;
  if (!isFading && timer > kShowTime) {
    isFading = true;
    if (anim != nullptr) anim->Play("hide", 0, 0.0f);
    // The icon goes about one second after its start, 0.5 s shown and 0.5 s fading, and it keeps
    // moving through the fade.
    Invoke("Disable", &RewardAnimationIcon::Disable, kHideTime);
  }
  SetLocalPosition(SmoothDamp(localPosition(), targetPos, velocity, smoothTime_, dt));
}

void RewardAnimationIcon::Hide() {
  CancelInvoke();
  isFading = false;
  Disable();
}

void RewardAnimationIcon::Disable() {
  SetEnabled(false);
  node().SetActive(false);
}

glm::vec3 RewardAnimationIcon::SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity,
                                          float smoothTime, float dt) {
  if (dt <= 0.0f) return current;
  constexpr float kMinSmoothTime = 1e-4f;
  // With a smoothing time of 0.5 and a step of 0.02, omega is 4, x is 0.08 and decay is about
  // 0.923. An icon at rest 100 units from its goal ends that step about 99.7 away, closing in at
  // about 29.5 units per second.
  const float omega = 2.0f / (smoothTime > kMinSmoothTime ? smoothTime : kMinSmoothTime);
  const float x = omega * dt;
  // A rational approximation of exp(-x), accurate for the small steps of a frame.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const glm::vec3 change = current - target;
  const glm::vec3 temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  return target + (change + temp) * decay;
}

}  // namespace td
