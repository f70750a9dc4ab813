// HingeJoint: the bodies turn about one axis through the anchor (knees, elbows), within
// an optional angle range.
#pragma once

#include "platform/physics/Joint.h"

namespace td {

class HingeJoint : public Joint {
 public:
  /// Limits in radians about the axis; lower > upper means free rotation.
  void SetLimits(float lower, float upper);
  float lowerLimit() const { return lower_; }
  float upperLimit() const { return upper_; }

 protected:
  void Build() override;

 private:
  float lower_ = 1.0f;
  float upper_ = -1.0f;
};

}  // namespace td
