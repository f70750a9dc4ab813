/*
 * Supplies Joint with a Bullet hinge, turning the joint's frames to Bullet's axis convention both
 * when the constraint is made and when its frames are replaced.
 */
#include "platform/physics/HingeJoint.h"

#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>

#include <glm/trigonometric.hpp>

namespace td {

std::unique_ptr<btTypedConstraint> HingeJoint::MakeConstraint(btRigidBody& bodyA, btRigidBody& bodyB,
                                                              const btTransform& frameA, const btTransform& frameB) {
  // Bullet's hinge turns about the frames' z axis; the joint's axis is their x axis.
  const btQuaternion xToZ(btVector3(0.0f, 1.0f, 0.0f), SIMD_HALF_PI);
  btTransform a = frameA;
  btTransform b = frameB;
  // Multiplying on the right turns the frame about its own y axis, so its new z axis lies along
  // the old x. The origin is untouched.
  a.setRotation(frameA.getRotation() * xToZ);
  b.setRotation(frameB.getRotation() * xToZ);
  auto constraint = std::make_unique<btHingeConstraint>(bodyA, bodyB, a, b);
  return constraint;
}

void HingeJoint::SetFrames(btTypedConstraint& constraint, const btTransform& frameA, const btTransform& frameB) {
  const btQuaternion xToZ(btVector3(0.0f, 1.0f, 0.0f), SIMD_HALF_PI);
  btTransform a = frameA;
  btTransform b = frameB;
  a.setRotation(frameA.getRotation() * xToZ);
  // Needs the same turn as in MakeConstraint, or the hinge would change axis when a body is
  // reshaped.
  b.setRotation(frameB.getRotation() * xToZ);
  static_cast<btHingeConstraint&>(constraint).setFrames(a, b);
}

void HingeJoint::ApplyLimits(btTypedConstraint& constraint) {
  static_cast<btHingeConstraint&>(constraint).setLimit(glm::radians(lowerLimit), glm::radians(upperLimit));
}

}  // namespace td
