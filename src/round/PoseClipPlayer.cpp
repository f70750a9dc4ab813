/*
 * Turns looping clips of bone rotations into poses on a figure's nodes. Bind stores the clips, the
 * bones and their rest rotations and has to come first; Play then picks a clip by name and start
 * point. From there Update advances one clock shared by the tracks, and Sample blends neighbouring
 * keys for each track. Until a clip is chosen, Update and Sample leave the bones alone.
 */
#include "round/PoseClipPlayer.h"

#include <cmath>

#include "platform/render/Camera.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"
#include "platform/system/Log.h"

namespace td {

void PoseClipPlayer::Bind(const std::vector<PoseClip>* clips, const std::array<Node*, kFigureBoneCount>& bones) {
  clips_ = clips;
  bones_ = bones;
  for (int i = 0; i < kFigureBoneCount; ++i) {
    const Node* bone = bones_[static_cast<size_t>(i)];
    // Captured here because Sample overwrites the local rotations; binding again in mid-clip would
    // take the posed rotation as rest.
    rest_[static_cast<size_t>(i)] = bone != nullptr ? bone->localRotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  }
  current_ = -1;
  time_ = 0.0f;
}

// An unknown name is logged and the clip already playing goes on.
void PoseClipPlayer::Play(std::string_view name, int layer, float normalizedTime) {
  (void)layer;  // figures animate on one layer
  if (clips_ != nullptr) {
    for (size_t i = 0; i < clips_->size(); ++i) {
      const PoseClip& clip = (*clips_)[i];
      if (clip.name != name) continue;
      current_ = static_cast<int>(i);
      // Whole loops are dropped and a negative start becomes 0: 1.25 in a 2 second clip starts at
      // 0.5 s.
      time_ = std::fmod(std::max(0.0f, normalizedTime), 1.0f) * clip.duration;
      Sample();
      return;
    }
  }
  Log::Warning("PoseClipPlayer: '%s' has no state '%.*s'", node().name().c_str(), static_cast<int>(name.size()),
               name.data());
}

std::string_view PoseClipPlayer::CurrentState() const {
  if (clips_ == nullptr || current_ < 0) return {};
  return (*clips_)[static_cast<size_t>(current_)].name;
}

void PoseClipPlayer::Update() {
  if (clips_ == nullptr || current_ < 0) return;
  const PoseClip& clip = (*clips_)[static_cast<size_t>(current_)];
  if (clip.duration <= 0.0f) return;
  time_ = std::fmod(time_ + Time::deltaTime(), clip.duration);
  // The clock has already moved, so a culled figure comes back into view in step, not where it
  // left off.
  if (cullTransforms_ && !OnScreen()) return;
  Sample();
}

void PoseClipPlayer::Sample() {
  if (clips_ == nullptr || current_ < 0) return;
  const PoseClip& clip = (*clips_)[static_cast<size_t>(current_)];
  if (clip.duration <= 0.0f) return;
  for (const PoseTrack& track : clip.tracks) {
    const int bone = static_cast<int>(track.bone);
    if (bone < 0 || bone >= kFigureBoneCount || track.keys.empty()) continue;
    Node* node = bones_[static_cast<size_t>(bone)];
    if (node == nullptr) continue;
    // With 4 keys in a 2 second clip, 1.75 s gives 3.5: halfway from key 3 back to key 0.
    const float at = time_ / clip.duration * static_cast<float>(track.keys.size());
    const size_t key = static_cast<size_t>(at) % track.keys.size();
    const size_t next = (key + 1) % track.keys.size();
    const glm::quat pose = glm::slerp(track.keys[key], track.keys[next], at - std::floor(at));
    node->SetLocalRotation(rest_[static_cast<size_t>(bone)] * pose);
  }
}

bool PoseClipPlayer::OnScreen() const {
  const Camera* camera = Camera::Main(scene());
  if (camera == nullptr) return true;  // no picture to be outside of
  const glm::vec3 p = camera->WorldToScreenPoint(node().position());
  const float w = static_cast<float>(camera->pixelWidth());
  const float h = static_cast<float>(camera->pixelHeight());
  return p.z > 0.0f && p.x > -kScreenMargin && p.x < w + kScreenMargin && p.y > -kScreenMargin &&
         p.y < h + kScreenMargin;
}

}  // namespace td
