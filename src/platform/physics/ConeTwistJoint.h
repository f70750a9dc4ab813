// ConeTwistJoint: the connected body swings within a cone about the axis and twists about
// it within a range (shoulders, hips, neck).
#pragma once

#include "platform/physics/Joint.h"

namespace td {

class ConeTwistJoint : public Joint {
 public:
  /// Half-angles of the cone in radians (the two swing directions) and the twist range.
  void SetLimits(float swing1, float swing2, float twist);
  float swing1() const { return swing1_; }
  float swing2() const { return swing2_; }
  float twist() const { return twist_; }

 protected:
  void Build() override;

 private:
  float swing1_ = 0.785f;  // 45 degrees
  float swing2_ = 0.785f;
  float twist_ = 0.35f;  // 20 degrees
};

}  // namespace td
