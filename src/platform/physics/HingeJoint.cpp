#include "platform/physics/HingeJoint.h"

#include "platform/physics/bullet/JointState.h"

namespace td {

void HingeJoint::SetLimits(float lower, float upper) {
  lower_ = lower;
  upper_ = upper;
  Changed();
}

void HingeJoint::Build() {
  detail::JointState& s = state();
  // Bullet's hinge turns about the frames' z axis: turn the joint's x axis onto it.
  const btQuaternion xToZ(btVector3(0.0f, 1.0f, 0.0f), -SIMD_HALF_PI);
  btTransform frameA = s.frameA;
  btTransform frameB = s.frameB;
  frameA.setRotation(frameA.getRotation() * xToZ);
  frameB.setRotation(frameB.getRotation() * xToZ);
  auto hinge = std::make_unique<btHingeConstraint>(*s.bodyA, *s.bodyB, frameA, frameB);
  if (lower_ <= upper_) hinge->setLimit(lower_, upper_);
  s.constraint = std::move(hinge);
}

}  // namespace td
