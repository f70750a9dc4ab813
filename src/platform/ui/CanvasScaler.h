// CanvasScaler: how a root canvas turns canvas units into screen pixels: scale with the
// screen against a reference resolution, matching its width, its height or a blend.
#pragma once

#include <glm/vec2.hpp>

#include "platform/scene/Component.h"

namespace td {

class CanvasScaler : public Component {
 public:
  /// The portrait phone the layouts are drawn for, in canvas units.
  static constexpr glm::vec2 kReferenceResolution{1080.0f, 1920.0f};

  glm::vec2 referenceResolution = kReferenceResolution;

  /// 0 scales by the screen width, 1 by the screen height; values between blend the two in
  /// log space, so a half match is the geometric mean. Clamped to [0, 1].
  float matchWidthOrHeight() const { return match_; }
  void SetMatchWidthOrHeight(float match);

  /// Canvas units to pixels for a screen of SCREENSIZE pixels.
  float ScaleFactor(glm::vec2 screenSize) const;

  /// Never lets the reference overflow the screen: on a screen squatter than the reference
  /// (a 2:3 phone matched by its width), the height decides instead, so a layout drawn for the
  /// reference keeps every widget on the screen and apart from the others.
  bool keepReferenceInside = false;

 private:
  float match_ = 0.0f;
};

}  // namespace td
