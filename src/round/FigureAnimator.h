// FigureAnimator: what a bystander figure asks of the animation that plays on its model: play a
// named state, switch animating on and off, and whether poses are skipped off screen. The
// figure's own clip player implements it; an engine animator can stand behind it as well.
#pragma once

#include <string_view>

namespace td {

class FigureAnimator {
 public:
  virtual ~FigureAnimator() = default;
  /// Plays state NAME on LAYER from NORMALIZEDTIME (0 = its start, 1 = its end). An unknown
  /// name keeps the current state.
  virtual void Play(std::string_view name, int layer, float normalizedTime) = 0;
  /// The animator's on/off switch: off, it leaves the pose alone.
  virtual void SetAnimating(bool on) = 0;
  virtual bool IsAnimating() const = 0;
  /// On: poses are not written while the figure is off screen (time still runs). Off: always.
  virtual void SetCullTransforms(bool cull) = 0;
  virtual bool CullsTransforms() const = 0;
  /// The state playing ("" before the first Play).
  virtual std::string_view CurrentState() const = 0;
};

}  // namespace td
