// HingeJoint: the other body turns about one axis within limits: elbows and knees.
#pragma once

#include "platform/physics/Joint.h"

namespace td {

class HingeJoint : public Joint {
 public:
  /// Limits of the turn about the axis, degrees from the pose the joint was made in.
  float lowerLimit = -90.0f;
  float upperLimit = 0.0f;

 protected:
  std::unique_ptr<btTypedConstraint> MakeConstraint(btRigidBody& bodyA, btRigidBody& bodyB, const btTransform& frameA,
                                                    const btTransform& frameB) override;
  void ApplyLimits(btTypedConstraint& constraint) override;
  void SetFrames(btTypedConstraint& constraint, const btTransform& frameA, const btTransform& frameB) override;
};

}  // namespace td
