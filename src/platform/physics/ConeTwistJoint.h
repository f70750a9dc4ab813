// ConeTwistJoint: a ball joint whose other body may swing inside a cone around the joint's
// axis and twist about it within limits: necks, shoulders and hips.
#pragma once

#include "platform/physics/Joint.h"

namespace td {

class ConeTwistJoint : public Joint {
 public:
  /// Half-angles in degrees: the swing about the two axes across the joint's axis, and the twist.
  float swingSpan1 = 45.0f;
  float swingSpan2 = 45.0f;
  float twistSpan = 20.0f;

 protected:
  std::unique_ptr<btTypedConstraint> MakeConstraint(btRigidBody& bodyA, btRigidBody& bodyB, const btTransform& frameA,
                                                    const btTransform& frameB) override;
  void ApplyLimits(btTypedConstraint& constraint) override;
  void SetFrames(btTypedConstraint& constraint, const btTransform& frameA, const btTransform& frameB) override;
};

}  // namespace td
