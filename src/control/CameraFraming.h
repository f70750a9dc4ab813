// CameraFraming: how far the game camera pulls back behind its follow offset, and how much it
// tips its aim, so that the whole structure of a level shows inside the part of the screen the
// screens leave free (below the currency bar or the progress bar, above the buttons or the HUD).
// A pure rule on a camera pose: the camera manager runs it when the level, the view or the
// screen's shape changes, never per frame.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace td {

/// The free part of the screen, as fractions: TOP and BOTTOM are its edges measured from the
/// top of the screen (0 the top, 1 the bottom); SIDE is the margin kept at the left and right,
/// as a share of the width.
struct ScreenBand {
  float top = 0.0f;
  float bottom = 1.0f;
  float side = 0.0f;
};

/// The correction of a view: PULLBACK world units farther back along the view's level heading,
/// and the aim tipped down by PITCHDOWN degrees (negative: up).
struct Framing {
  float pullBack = 0.0f;
  float pitchDown = 0.0f;
  bool fits = true;  ///< false: no correction within reach shows it all (the farthest is given)
};

class CameraFraming {
 public:
  static constexpr float kMaxPullBack = 1500.0f;  ///< world units; far beyond any level's size
  static constexpr float kMaxPitch = 35.0f;       ///< degrees either way

  /// The smallest pull-back (and the pitch that centres the structure in BAND at it) that shows
  /// the upright cylinder about the world's vertical axis holding the structure's box (BOXMIN to
  /// BOXMAX), seen from EYE turned by ROTATION (forward +z, up +y) through a lens of FOVDEGREES
  /// (vertical) on a screen of ASPECT (width / height). The cylinder rather than the box: the
  /// camera circles the origin, so one answer holds at every point of its path. A view that
  /// already shows it all needs no correction and gets none.
  static Framing Fit(const glm::vec3& boxMin, const glm::vec3& boxMax, const glm::vec3& eye, const glm::quat& rotation,
                     float fovDegrees, float aspect, const ScreenBand& band);

  /// Whether the cylinder lies inside BAND from EYE with the aim of ROTATION tipped by
  /// PITCHDOWN; the check Fit answers.
  static bool Shows(const glm::vec3& boxMin, const glm::vec3& boxMax, const glm::vec3& eye, const glm::quat& rotation,
                    float pitchDown, float fovDegrees, float aspect, const ScreenBand& band);
};

}  // namespace td
