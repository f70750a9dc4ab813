// PoseClipPlayer: plays the looping pose clips of a segment figure on its bone nodes. The clips
// are shared (the figure catalogue owns them); playing writes only the bones' local rotations,
// so nothing allocates per frame.
#pragma once

#include <array>
#include <glm/gtc/quaternion.hpp>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"
#include "round/FigureAnimator.h"
#include "round/PoseClip.h"

namespace td {

class Node;

class PoseClipPlayer : public Component, public FigureAnimator {
 public:
  /// A figure this far outside the picture (pixels) still counts as on screen.
  static constexpr float kScreenMargin = 64.0f;

  /// CLIPS outlive the player (the catalogue owns them); BONES are the model's bone nodes in
  /// FigureBone order (null entries are skipped). The bones' current rotations are the rest pose.
  void Bind(const std::vector<PoseClip>* clips, const std::array<Node*, kFigureBoneCount>& bones);

  void Update() override;

  // FigureAnimator
  void Play(std::string_view name, int layer, float normalizedTime) override;
  void SetAnimating(bool on) override { SetEnabled(on); }
  bool IsAnimating() const override { return enabled(); }
  void SetCullTransforms(bool cull) override { cullTransforms_ = cull; }
  bool CullsTransforms() const override { return cullTransforms_; }
  std::string_view CurrentState() const override;

  /// Seconds into the current clip's loop.
  float ClipTime() const { return time_; }
  /// Writes the current clip's pose at the current time.
  void Sample();

 private:
  bool OnScreen() const;

  const std::vector<PoseClip>* clips_ = nullptr;
  std::array<Node*, kFigureBoneCount> bones_{};
  std::array<glm::quat, kFigureBoneCount> rest_{};
  int current_ = -1;
  float time_ = 0.0f;
  bool cullTransforms_ = false;
};

}  // namespace td
