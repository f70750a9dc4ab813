// InstantReplay: the round's last seconds, kept to be watched again without a second
// simulation. At level load it lists the nodes that can move (every body of the level and of
// the bomb pools) and makes its buffers; while a round plays it samples, thirty times a second
// of game time, the world pose, scale and visibility of each listed node that changed, and
// every effect and world sound played, into rings that keep the last kWindowSeconds. Played
// back, it puts the nodes where they were, between samples by interpolation, and plays the
// effects and sounds again at their times; at the end every node gets back its own pose and
// visibility, bit for bit.
//
// The pose ring holds changes, not whole frames: a sample lists only the nodes that moved or
// appeared. Its oldest sample is folded into a base state as it is dropped, so the base is
// always the state just before the oldest sample kept, and playback starts from it. Nothing
// allocates after Prepare. Main thread only.
#pragma once

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "media/ParticleManager.h"
#include "platform/audio/AudioDevice.h"
#include "platform/scene/Component.h"

namespace td {

class LevelInfo;
class MeshRenderer;
class Node;
class Rigidbody;

class InstantReplay : public Component {
 public:
  /// The live recorder of the game scene, or nullptr. Main thread only.
  static InstantReplay* Instance;

  /// Game seconds kept: the 8 s before a round's finish, the seconds after it until the results
  /// stop the recording, and a margin.
  static constexpr float kWindowSeconds = 11.0f;
  /// Seconds of game time the recording goes on after the finish (the dust settles).
  static constexpr float kTailSeconds = 1.5f;
  /// Game seconds between two samples; playback interpolates between them.
  static constexpr float kSampleInterval = 1.0f / 30.0f;
  static constexpr int kMaxSamples = static_cast<int>(kWindowSeconds / kSampleInterval) + 16;
  /// Changed nodes a sample holds on average within the pose ring before the window shortens
  /// (a collapse keeps near 1 500 bodies awake).
  static constexpr int kMovingBudget = 2000;
  static constexpr int kEffectCapacity = 4096;

  /// A pose as the rings keep it: 24 bytes, position in full, rotation as its three smallest
  /// components and the uniform scale in 1/8192ths.
  struct PackedPose {
    uint32_t index = 0;  ///< bits 0-23 the node, 24 visible, 25-26 the rotation's dropped component
    float x = 0.0f, y = 0.0f, z = 0.0f;
    int16_t rotation[3] = {};
    uint16_t scale = 0;
  };

  void Awake() override;
  void OnDestroy() override;
  /// Samples while a round records.
  void LateUpdate() override;

  /// Level load: lists the bodies under LEVEL's node and under BOMBS (the bomb pools; may be
  /// null) and makes the buffers for them. Forgets any earlier level and its replay.
  void Prepare(LevelInfo& level, Node* bombs);
  /// The round began: recording starts afresh.
  void Begin();
  /// The round finished: recording goes on kTailSeconds of game time more, then stops.
  void Finish();
  /// The level's nodes are going: nothing of them is touched again until the next Prepare.
  void Forget();
  /// LEVEL is being destroyed: forgotten if it is the one listed.
  void LevelGone(const LevelInfo& level);

  /// The level Prepare listed last (null when none, or forgotten).
  const LevelInfo* level() const { return prepared_ ? level_ : nullptr; }
  /// A replay of at least a second is kept and its level is still there.
  bool HasReplay() const;
  /// Game seconds the kept replay covers.
  float Duration() const;
  /// Game seconds of the kept replay before the round's finish.
  float SecondsBeforeFinish() const;
  bool recording() const { return recording_; }
  /// Rounds finished since the scene began (each one's replay replaced the last's).
  int finishCount() const { return finishCount_; }
  bool playing() const { return playing_; }
  int trackedCount() const { return static_cast<int>(tracked_.size()); }
  int sampleCount() const { return sampleCount_; }
  /// Bytes of the buffers made by Prepare.
  size_t bufferBytes() const;
  /// Where the structure stood as the replay starts: the middle of its listed nodes' bounds
  /// and their spread (world units), for a camera to circle it.
  glm::vec3 Centre() const { return centre_; }
  float Radius() const { return radius_; }

  /// Puts every listed node in its pose at the start of the kept replay (the live poses are
  /// kept to be given back). Needs HasReplay.
  void BeginPlayback();
  /// Moves the replay on by SECONDS of recorded game time, playing the effects and sounds on
  /// the way when EFFECTS; false once it has reached its end.
  bool Advance(float seconds, bool effects);
  /// Game seconds into the replay.
  float playbackTime() const { return playTime_ - StartTime(); }
  /// Every listed node gets back its live pose and visibility.
  void EndPlayback();

 private:
  struct Tracked {
    Node* node = nullptr;
    Rigidbody* body = nullptr;
    MeshRenderer* renderer = nullptr;  ///< null: its visibility is the node's activity, not replayed
    uint32_t version = 0;
    bool visible = false;
  };
  struct Sample {
    double time = 0.0;
    uint32_t first = 0;  ///< in the pose ring
    uint32_t count = 0;
  };
  struct EffectRecord {
    double time = 0.0;
    bool sound = false;
    EffectCall effect;
    AudioClipId clip;
  };
  struct LivePose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    bool rendererEnabled = false;
  };

  void Connect();
  void Disconnect();
  void OnEffect(const EffectCall& call);
  void OnWorldSound(AudioClipId clip, glm::vec3 position);
  void PushEffect(const EffectRecord& record);

  PackedPose Pack(uint32_t index, bool visible) const;
  void Show(const PackedPose& pose) const;
  void ShowBetween(const PackedPose& from, const PackedPose& to, float t) const;
  void SampleNow();
  void DropOldest();
  Sample& SampleAt(int order) { return samples_[static_cast<size_t>((sampleHead_ + order) % kMaxSamples)]; }
  const Sample& SampleAt(int order) const { return samples_[static_cast<size_t>((sampleHead_ + order) % kMaxSamples)]; }
  const PackedPose& PoseAt(uint32_t slot) const { return poses_[slot % poses_.size()]; }
  double StartTime() const { return sampleCount_ > 0 ? SampleAt(0).time : 0.0; }
  void ApplySample(const Sample& sample, bool show);

  std::vector<Tracked> tracked_;
  int levelTracked_ = 0;             ///< the level's own come first, then the bombs'
  std::vector<PackedPose> base_;     ///< the state just before the oldest sample kept
  std::vector<PackedPose> current_;  ///< playback: the state at the last sample reached
  std::vector<LivePose> live_;       ///< playback: what to give back
  std::vector<PackedPose> poses_;    ///< the pose ring
  uint32_t poseHead_ = 0;            ///< slot of the oldest sample's first pose (it only grows)
  uint32_t poseTail_ = 0;            ///< slot after the newest pose
  std::vector<Sample> samples_;
  int sampleHead_ = 0;
  int sampleCount_ = 0;
  std::vector<EffectRecord> effects_;
  int effectHead_ = 0;
  int effectCount_ = 0;

  bool prepared_ = false;
  const LevelInfo* level_ = nullptr;
  bool recording_ = false;
  bool finishing_ = false;
  double finishTime_ = -1.0;
  int finishCount_ = 0;
  double lastSample_ = 0.0;
  bool playing_ = false;
  double playTime_ = 0.0;
  int playNext_ = 0;  ///< the sample playback moves toward
  int effectNext_ = 0;
  glm::vec3 centre_{0.0f};
  float radius_ = 1.0f;

  ParticleManager* particles_ = nullptr;  ///< listened to; not owned
  class AudioManager* audio_ = nullptr;
};

}  // namespace td
