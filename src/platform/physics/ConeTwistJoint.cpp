/*
 * Supplies Joint with a Bullet cone-twist constraint. Bullet twists about the frames' x axis,
 * which is already the joint's axis, so the frames pass through unchanged.
 */
#include "platform/physics/ConeTwistJoint.h"

#include <BulletDynamics/ConstraintSolver/btConeTwistConstraint.h>

#include <glm/trigonometric.hpp>

namespace td {

std::unique_ptr<btTypedConstraint> ConeTwistJoint::MakeConstraint(btRigidBody& bodyA, btRigidBody& bodyB,
                                                                  const btTransform& frameA,
                                                                  const btTransform& frameB) {
  auto constraint = std::make_unique<btConeTwistConstraint>(bodyA, bodyB, frameA, frameB);
  return constraint;
}

void ConeTwistJoint::SetFrames(btTypedConstraint& constraint, const btTransform& frameA, const btTransform& frameB) {
  static_cast<btConeTwistConstraint&>(constraint).setFrames(frameA, frameB);
}

// Joint calls this on each entry into the world, so spans edited while it is off apply on return;
// 45 degrees becomes about 0.785 radians.
void ConeTwistJoint::ApplyLimits(btTypedConstraint& constraint) {
  static_cast<btConeTwistConstraint&>(constraint)
      .setLimit(glm::radians(swingSpan1), glm::radians(swingSpan2), glm::radians(twistSpan));
}

}  // namespace td
