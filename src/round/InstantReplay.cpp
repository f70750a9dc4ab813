/*
 * Follows the poses of a level's rigid bodies during a round and later puts the same nodes through
 * them again. Prepare lists the nodes and sizes the rings, Begin takes the base state, LateUpdate
 * adds samples through SampleNow, and Finish starts the countdown that stops recording.
 * BeginPlayback, repeated Advance calls and EndPlayback then read the same rings, so recording and
 * playing exclude each other. DropOldest links the two halves: it folds old samples into base_,
 * from which playback starts. Effects and sounds arrive by signal into a ring of their own and are
 * matched to the samples by time alone.
 */
#include "round/InstantReplay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "media/AudioManager.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Node.h"
#include "platform/scene/Time.h"
#include "platform/system/Assert.h"
#include "platform/system/Log.h"
#include "round/LevelInfo.h"

namespace td {
namespace {

constexpr uint32_t kIndexBits = 0x00ffffffu;
constexpr uint32_t kVisibleBit = 1u << 24;
constexpr int kDroppedShift = 25;
/// The three kept components of a unit quaternion lie within +-1/sqrt(2).
constexpr float kRotationScale = 32767.0f * 1.41421356f;
constexpr float kScaleUnit = 8192.0f;
/// A sample is due this little before its interval, so frames of exactly the interval's
/// length are not skipped by rounding.
constexpr double kSampleSlack = 1e-4;

bool Visible(const InstantReplay::PackedPose& pose) { return (pose.index & kVisibleBit) != 0; }
uint32_t IndexOf(const InstantReplay::PackedPose& pose) { return pose.index & kIndexBits; }

glm::vec3 PositionOf(const InstantReplay::PackedPose& pose) { return {pose.x, pose.y, pose.z}; }

// The array runs x, y, z, w, while glm's constructor takes w first. The missing component follows
// from the unit length: three kept values of 0.5 have squares summing to 0.75, so the fourth is
// sqrt(0.25) = 0.5. Rounding can push the sum just over 1, hence the floor at zero before the
// root.
glm::quat RotationOf(const InstantReplay::PackedPose& pose) {
  const int dropped = static_cast<int>((pose.index >> kDroppedShift) & 3u);
  float c[4];
  float sum = 0.0f;
  for (int i = 0, k = 0; i < 4; ++i) {
    if (i == dropped) continue;
    c[i] = static_cast<float>(pose.rotation[k++]) / kRotationScale;
    sum += c[i] * c[i];
  }
  c[dropped] = std::sqrt(std::max(0.0f, 1.0f - sum));
  return glm::quat(c[3], c[0], c[1], c[2]);
}

float ScaleOf(const InstantReplay::PackedPose& pose) { return static_cast<float>(pose.scale) / kScaleUnit; }

}  // namespace

InstantReplay* InstantReplay::Instance = nullptr;

void InstantReplay::Awake() {
  Instance = this;
  samples_.resize(kMaxSamples);
  effects_.resize(kEffectCapacity);
  Connect();
}

void InstantReplay::OnDestroy() {
  Disconnect();
  if (Instance == this) Instance = nullptr;
}

// Runs from Awake and again from each Prepare, so a manager that appeared in between is still
// picked up. The null checks keep a second call from connecting twice.
void InstantReplay::Connect() {
  // Sound and effects are optional (a check scene may have none): without them the replay is silent.
  if (particles_ == nullptr && ParticleManager::Instance != nullptr) {
    particles_ = ParticleManager::Instance;
    particles_->effectPlayed.Connect<&InstantReplay::OnEffect>(this);
  }
  if (audio_ == nullptr && AudioManager::Instance != nullptr) {
    audio_ = AudioManager::Instance;
    audio_->worldSoundPlayed.Connect<&InstantReplay::OnWorldSound>(this);
  }
}

void InstantReplay::Disconnect() {
  if (particles_ != nullptr && ParticleManager::Instance == particles_) particles_->effectPlayed.Disconnect(this);
  if (audio_ != nullptr && AudioManager::Instance == audio_) audio_->worldSoundPlayed.Disconnect(this);
  particles_ = nullptr;
  audio_ = nullptr;
}

// ---- Recording ----------------------------------------------------------------------------

void InstantReplay::Prepare(LevelInfo& level, Node* bombs) {
  // Has to come before the list is cleared, because a playback still running gives the live poses
  // back through tracked_.
  Forget();
  Connect();
  tracked_.clear();
  std::vector<Rigidbody*> bodies;
  level.node().GetComponentsInChildren<Rigidbody>(bodies, true);
  levelTracked_ = static_cast<int>(bodies.size());
  if (bombs != nullptr) bombs->GetComponentsInChildren<Rigidbody>(bodies, true);
  // Parents come before their children (depth first): a parent's world pose is set first.
  tracked_.reserve(std::min(bodies.size(), static_cast<size_t>(kIndexBits)));
  for (Rigidbody* body : bodies) {
    if (tracked_.size() == kIndexBits) break;
    tracked_.push_back(Tracked{&body->node(), body, body->node().GetComponent<MeshRenderer>()});
  }
  const size_t count = tracked_.size();
  base_.resize(count);
  current_.resize(count);
  live_.resize(count);
  // The first size below lets every sample list up to kMovingBudget nodes, so 5000 bodies get
  // kMaxSamples * 2000 slots. The second makes sure a single sample listing every node fits once
  // older ones are dropped. With no bodies it still leaves 64 slots, so the modulo by
  // poses_.size() never divides by zero.
  const size_t moving = std::min(count, static_cast<size_t>(kMovingBudget));
  poses_.resize(std::max(static_cast<size_t>(kMaxSamples) * moving, 2 * count + 64));
  prepared_ = true;
  level_ = &level;
  Log::Info("instant replay: %zu bodies followed, %.1f MB of buffers", count,
            static_cast<double>(bufferBytes()) / (1024.0 * 1024.0));
}

void InstantReplay::Forget() {
  if (playing_) EndPlayback();
  prepared_ = false;
  recording_ = false;
  finishing_ = false;
  finishTime_ = -1.0;
  sampleCount_ = 0;
  effectCount_ = 0;
}

void InstantReplay::LevelGone(const LevelInfo& level) {
  if (level_ != &level) return;
  // Its nodes are torn down already or about to be: a playback is not given back to them.
  playing_ = false;
  Forget();
  level_ = nullptr;
}

void InstantReplay::Begin() {
  if (!prepared_ || playing_) return;
  recording_ = true;
  finishing_ = false;
  finishTime_ = -1.0;
  sampleHead_ = sampleCount_ = 0;
  effectHead_ = effectCount_ = 0;
  poseHead_ = poseTail_ = 0;
  // base_ starts as the whole state at this moment, with version and visible set to match, so the
  // first sample lists only what has changed since.
  for (size_t i = 0; i < tracked_.size(); ++i) {
    Tracked& t = tracked_[i];
    t.visible = t.node->activeInHierarchy() && (t.renderer == nullptr || t.renderer->enabled());
    t.version = t.node->poseVersion();
    base_[i] = Pack(static_cast<uint32_t>(i), t.visible);
  }
  lastSample_ = -std::numeric_limits<double>::infinity();
}

// Only the first call of a recording counts. SecondsBeforeFinish and the tail are both measured
// from finishTime_, so a repeated call must not move it.
void InstantReplay::Finish() {
  if (!recording_ || finishing_) return;
  finishing_ = true;
  finishTime_ = Time::time();
  ++finishCount_;
}

void InstantReplay::LateUpdate() {
  if (!recording_) return;
  const double now = Time::time();
  // The gap runs from the last sample taken, not from a fixed grid. At 50 frames a second 0.02 s
  // is too short and 0.04 s is due, so samples come 0.04 s apart; playback reads the stored times
  // and does not assume kSampleInterval.
  if (now - lastSample_ >= kSampleInterval - kSampleSlack) {
    lastSample_ = now;
    SampleNow();
  }
  if (finishing_ && now - finishTime_ >= kTailSeconds) recording_ = false;
}

InstantReplay::PackedPose InstantReplay::Pack(uint32_t index, bool visible) const {
  const Node& node = *tracked_[index].node;
  PackedPose pose;
  const glm::vec3 position = node.position();
  pose.x = position.x;
  pose.y = position.y;
  pose.z = position.z;
  const glm::quat q = node.rotation();
  float c[4] = {q.x, q.y, q.z, q.w};
  int dropped = 0;
  // The largest component is left out, ties going to the lowest index: (0.5, 0.5, 0.5, 0.5) drops
  // x and stores 23170 three times. The identity rotation drops w and stores three zeros.
  for (int i = 1; i < 4; ++i) {
    if (std::abs(c[i]) > std::abs(c[dropped])) dropped = i;
  }
  // q and -q are one rotation: the dropped component is kept positive, so it can be rebuilt.
  const float sign = c[dropped] < 0.0f ? -1.0f : 1.0f;
  for (int i = 0, k = 0; i < 4; ++i) {
    if (i == dropped) continue;
    pose.rotation[k++] = static_cast<int16_t>(std::lround(std::clamp(c[i] * sign, -0.7072f, 0.7072f) * kRotationScale));
  }
  // Only x is read, as the scale is taken to be uniform. 1.0 is stored as 8192, and the limit of
  // 7.99 gives 65454, which fits 16 bits where 8.0 would need 65536.
  pose.scale = static_cast<uint16_t>(std::lround(std::clamp(node.localScale().x, 0.0f, 7.99f) * kScaleUnit));
  pose.index = index | (visible ? kVisibleBit : 0u) | (static_cast<uint32_t>(dropped) << kDroppedShift);
  return pose;
}

void InstantReplay::SampleNow() {
  while (sampleCount_ > 0 && lastSample_ - SampleAt(0).time > kWindowSeconds) DropOldest();
  if (sampleCount_ == kMaxSamples) DropOldest();
  Sample sample;
  sample.time = lastSample_;
  // The start is stored as a slot, and PoseAt applies the modulo again to each step from it, so a
  // sample may run over the ring's end: with 100 slots, first 98 and count 4, it reads slots 98,
  // 99, 0 and 1.
  sample.first = static_cast<uint32_t>(poseTail_ % poses_.size());
  const uint64_t capacity = poses_.size();
  for (size_t i = 0; i < tracked_.size(); ++i) {
    Tracked& t = tracked_[i];
    const bool visible = t.node->activeInHierarchy() && (t.renderer == nullptr || t.renderer->enabled());
    const uint32_t version = t.node->poseVersion();
    // A hidden node's moves are not worth keeping: its pose is taken when it shows again.
    const bool changed = visible != t.visible || (visible && version != t.version);
    // Stored for hidden nodes too, whose skipped moves need no catching up: when one shows again,
    // the change of visibility alone gets it listed with its pose of that moment.
    t.version = version;
    t.visible = visible;
    if (!changed) continue;
    // Room for one more: the oldest samples go first (never this one: the ring holds two
    // of every node).
    while (poseTail_ - poseHead_ >= capacity && sampleCount_ > 0) DropOldest();
    poses_[poseTail_ % capacity] = Pack(static_cast<uint32_t>(i), visible);
    ++poseTail_;
    ++sample.count;
  }
  samples_[static_cast<size_t>((sampleHead_ + sampleCount_) % kMaxSamples)] = sample;
  ++sampleCount_;
}

void InstantReplay::DropOldest() {
  TD_ASSERT(sampleCount_ > 0);
  const Sample& oldest = SampleAt(0);
  // Newer poses replace older ones of the same node, so base_ stays right only because samples are
  // folded in from the oldest on. Nodes this sample does not list keep the base pose they had.
  for (uint32_t k = 0; k < oldest.count; ++k) {
    const PackedPose& pose = PoseAt(oldest.first + k);
    base_[IndexOf(pose)] = pose;
  }
  poseHead_ += oldest.count;
  sampleHead_ = (sampleHead_ + 1) % kMaxSamples;
  --sampleCount_;
  // Effects before the oldest sample kept can never be replayed.
  const double start = sampleCount_ > 0 ? SampleAt(0).time : lastSample_;
  while (effectCount_ > 0 && effects_[static_cast<size_t>(effectHead_)].time < start) {
    effectHead_ = (effectHead_ + 1) % kEffectCapacity;
    --effectCount_;
  }
}

void InstantReplay::OnEffect(const EffectCall& call) {
  // recording_ is false during playback, so effects that Advance plays again are not stored a
  // second time.
  if (!recording_) return;
  EffectRecord record;
  record.time = Time::time();
  record.effect = call;
  PushEffect(record);
}

void InstantReplay::OnWorldSound(AudioClipId clip, glm::vec3 position) {
  if (!recording_) return;
  EffectRecord record;
  record.time = Time::time();
  record.sound = true;
  record.clip = clip;
  record.effect.position = position;
  PushEffect(record);
}

void InstantReplay::PushEffect(const EffectRecord& record) {
  if (effectCount_ == kEffectCapacity) {
    effectHead_ = (effectHead_ + 1) % kEffectCapacity;
    --effectCount_;
  }
  effects_[static_cast<size_t>((effectHead_ + effectCount_) % kEffectCapacity)] = record;
  ++effectCount_;
}

// ---- What is kept ---------------------------------------------------------------------------

bool InstantReplay::HasReplay() const {
  // Does not wait for recording to stop, so a replay can start within the tail after Finish;
  // BeginPlayback then ends the recording itself.
  return prepared_ && !playing_ && finishTime_ >= 0.0 && sampleCount_ > 1 && Duration() >= 1.0f;
}

float InstantReplay::Duration() const {
  if (sampleCount_ == 0) return 0.0f;
  return static_cast<float>(SampleAt(sampleCount_ - 1).time - SampleAt(0).time);
}

float InstantReplay::SecondsBeforeFinish() const {
  if (sampleCount_ == 0 || finishTime_ < 0.0) return 0.0f;
  return static_cast<float>(finishTime_ - SampleAt(0).time);
}

size_t InstantReplay::bufferBytes() const {
  return tracked_.capacity() * sizeof(Tracked) +
         (base_.capacity() + current_.capacity() + poses_.capacity()) * sizeof(PackedPose) +
         live_.capacity() * sizeof(LivePose) + samples_.capacity() * sizeof(Sample) +
         effects_.capacity() * sizeof(EffectRecord);
}

// ---- Playback -------------------------------------------------------------------------------

void InstantReplay::Show(const PackedPose& pose) const {
  const Tracked& t = tracked_[IndexOf(pose)];
  const bool visible = Visible(pose);
  if (t.renderer != nullptr && t.renderer->enabled() != visible) t.renderer->SetEnabled(visible);
  // A hidden mesh needs no pose, so its node stays where it was. Without a renderer there is
  // nothing to switch off, and the pose is set either way.
  if (!visible && t.renderer != nullptr) return;
  t.node->SetPose(PositionOf(pose), RotationOf(pose));
  t.node->SetLocalScale(glm::vec3(ScaleOf(pose)));
}

void InstantReplay::ShowBetween(const PackedPose& from, const PackedPose& to, float t) const {
  Node& node = *tracked_[IndexOf(to)].node;
  node.SetPose(glm::mix(PositionOf(from), PositionOf(to), t), glm::slerp(RotationOf(from), RotationOf(to), t));
  node.SetLocalScale(glm::vec3(ScaleOf(from) + (ScaleOf(to) - ScaleOf(from)) * t));
}

// current_ has to follow every sample, because Advance blends from it: the next sample may move a
// node that was last listed many samples ago.
void InstantReplay::ApplySample(const Sample& sample, bool show) {
  for (uint32_t k = 0; k < sample.count; ++k) {
    const PackedPose& pose = PoseAt(sample.first + k);
    current_[IndexOf(pose)] = pose;
    if (show) Show(pose);
  }
}

void InstantReplay::BeginPlayback() {
  TD_ASSERT(HasReplay());
  recording_ = false;
  playing_ = true;
  for (size_t i = 0; i < tracked_.size(); ++i) {
    const Node& node = *tracked_[i].node;
    const MeshRenderer* renderer = tracked_[i].renderer;
    // Taken before the first Show moves anything. Being local, these poses can be restored without
    // depending on where a parent stands.
    live_[i] = LivePose{node.localPosition(), node.localRotation(), node.localScale(),
                        renderer != nullptr && renderer->enabled()};
  }
  // Playback works on a copy, so base_ stays whole and the same replay can be played again.
  std::copy(base_.begin(), base_.end(), current_.begin());
  for (const PackedPose& pose : current_) Show(pose);
  ApplySample(SampleAt(0), true);
  playTime_ = SampleAt(0).time;
  playNext_ = 1;
  effectNext_ = 0;
  // The structure as it stands at the start: what the camera circles.
  glm::vec3 low(std::numeric_limits<float>::max()), high(-std::numeric_limits<float>::max());
  for (int i = 0; i < levelTracked_ && i < static_cast<int>(current_.size()); ++i) {
    const PackedPose& pose = current_[static_cast<size_t>(i)];
    if (!Visible(pose)) continue;
    low = glm::min(low, PositionOf(pose));
    high = glm::max(high, PositionOf(pose));
  }
  // With no visible body low stays above high, and centre_ and radius_ keep their earlier values.
  // Corners (0, 0, 0) and (6, 8, 0) give the centre (3, 4, 0) and the radius 5.
  if (low.x <= high.x) {
    centre_ = (low + high) * 0.5f;
    radius_ = std::max(0.5f * glm::length(high - low), 1.0f);
  }
}

bool InstantReplay::Advance(float seconds, bool effects) {
  if (!playing_) return false;
  playTime_ += seconds;
  while (playNext_ < sampleCount_ && SampleAt(playNext_).time <= playTime_) {
    ApplySample(SampleAt(playNext_), true);
    ++playNext_;
  }
  if (playNext_ < sampleCount_) {
    const Sample& before = SampleAt(playNext_ - 1);
    const Sample& after = SampleAt(playNext_);
    // Between samples at 2.00 and 2.04, a play time of 2.01 gives t = 0.25. The floor of 1e-6
    // rules out a division by zero.
    const float t = static_cast<float>((playTime_ - before.time) / std::max(after.time - before.time, 1e-6));
    for (uint32_t k = 0; k < after.count; ++k) {
      const PackedPose& to = PoseAt(after.first + k);
      const PackedPose& from = current_[IndexOf(to)];
      if (Visible(from) && Visible(to)) ShowBetween(from, to, t);
    }
  }
  for (; effectNext_ < effectCount_; ++effectNext_) {
    const EffectRecord& record = effects_[static_cast<size_t>((effectHead_ + effectNext_) % kEffectCapacity)];
    if (record.time > playTime_) break;
    // Skipped records still move effectNext_ on, so turning effects on midway does not release a
    // backlog of old ones.
    if (!effects || record.time < SampleAt(0).time) continue;
    if (record.sound) {
      if (audio_ != nullptr) audio_->PlayClipAt(record.effect.position, record.clip);
    } else if (particles_ != nullptr) {
      particles_->Play(record.effect);
    }
  }
  return playNext_ < sampleCount_;
}

void InstantReplay::EndPlayback() {
  if (!playing_) return;
  playing_ = false;
  // This pass finishes before the first body is told to accept its pose, so by then every listed
  // node is back in its live place.
  for (size_t i = 0; i < tracked_.size(); ++i) {
    Node& node = *tracked_[i].node;
    const LivePose& live = live_[i];
    node.RestoreLocalPose(live.position, live.rotation, live.scale);
    MeshRenderer* renderer = tracked_[i].renderer;
    if (renderer != nullptr && renderer->enabled() != live.rendererEnabled) renderer->SetEnabled(live.rendererEnabled);
  }
  // Every pose is back bit for bit: the physics goes on from them as if nothing had moved.
  for (const Tracked& t : tracked_) t.body->AcceptNodePose();
}

}  // namespace td
