#include "platform/physics/ConeTwistJoint.h"

#include "platform/physics/bullet/JointState.h"

namespace td {

void ConeTwistJoint::SetLimits(float swing1, float swing2, float twist) {
  swing1_ = swing1;
  swing2_ = swing2;
  twist_ = twist;
  Changed();
}

void ConeTwistJoint::Build() {
  detail::JointState& s = state();
  // Bullet's cone twists about the frames' x axis: the joint's axis already.
  auto cone = std::make_unique<btConeTwistConstraint>(*s.bodyA, *s.bodyB, s.frameA, s.frameB);
  cone->setLimit(swing1_, swing2_, twist_);
  s.constraint = std::move(cone);
}

}  // namespace td
