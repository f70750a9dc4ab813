// PoseClip: a looping animation of a segment figure: for each animated bone, rotations against
// its rest pose at evenly spaced keys over the clip's length. FigureBone names the bones.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

namespace td {

/// The bones of a segment figure, in the order a model lists them.
enum class FigureBone : int { torso, head, upperArmL, forearmL, upperArmR, forearmR, thighL, shinL, thighR, shinR };
constexpr int kFigureBoneCount = 10;

struct PoseTrack {
  FigureBone bone = FigureBone::torso;
  /// Rotations against the rest pose, evenly spaced over the clip; the last blends into the first.
  std::vector<glm::quat> keys;
};

struct PoseClip {
  std::string name;
  float duration = 1.0f;  ///< seconds of one loop
  std::vector<PoseTrack> tracks;
};

}  // namespace td
