// effects: the effects and sounds of a busy demolition, headless (null renderer, silent
// sound): every frame four cells break into fragments with their sounds, dust rises every
// tenth frame and a bomb goes off every half second. Prints ms per frame (simulating the
// particles and merging them into their meshes), live particles and heap allocations per frame.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "media/AudioManager.h"
#include "media/EffectLibrary.h"
#include "media/ParticleItem.h"
#include "media/ParticleManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentAudioDevice.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Material.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/null/NullRenderer.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/system/CountingAllocator.h"
#include "support/FrameTimes.h"

namespace {

// Builds one scene with an audio node and an effects node, each filled between BeginBuild and
// FinishBuild, then drives both through a single lambda that requests effects and sounds and
// advances the scene. The warm-up and the measured loop call the same lambda and share its frame
// counter, so the pattern of breaks, dust and bombs runs on without a restart. Only the lambda is
// timed; counting live particles happens between timings.
constexpr int kWarmupFrames = 120;
constexpr int kFrames = 600;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kBreaksPerFrame = 4;

}  // namespace

int main() {
  td::Scene scene;
  scene.AddSystem(std::make_unique<td::RenderSystem>(std::make_unique<td::NullRenderer>(), 540, 960));
  td::AudioDevice& device =
      scene.AddSystem(std::make_unique<td::AudioSystem>(std::make_unique<td::SilentAudioDevice>())).device();
  td::Node& audioNode = scene.CreateNode("AudioManager");
  scene.BeginBuild();
  td::AudioManager::BuildPlayers(audioNode);
  td::AudioManager& audio = audioNode.AddComponent<td::AudioManager>();
  // 22050 mono samples at 44100 a second make a clip of half a second, which the break and bomb
  // groups share.
  const td::AudioClipId clip = device.AddClip(td::AudioClip::FromSamples(std::vector<int16_t>(22050, 500), 1, 44100));
  for (auto& group : audio.breaks_sounds) group.clip = {clip, clip};
  for (auto& group : audio.exp_bomb_sounds) group.clip = {clip};
  scene.FinishBuild(audioNode);
  td::Node& effectsNode = scene.CreateNode("ParticleManager");
  scene.BeginBuild();
  td::ParticleManager& effects = effectsNode.AddComponent<td::ParticleManager>();
  td::EffectLibrary::Fill(effects);
  scene.FinishBuild(effectsNode);

  std::shared_ptr<td::Mesh> cell = td::primitives::Box(glm::vec3(4.0f, 3.0f, 2.0f), glm::vec4(0.7f, 0.3f, 0.2f, 1.0f));
  td::Material brick(glm::vec4(1.0f), "brick");
  int frame = 0;
  auto busyFrame = [&] {
    for (int i = 0; i < kBreaksPerFrame; ++i) {
      // Positions depend only on the frame and the index, so every run breaks the same cells. In
      // frame 10 with i = 2, (70 + 26) % 60 - 30 gives x = 6, at height 12; x stays within -30 to
      // 29.
      const glm::vec3 at(static_cast<float>((frame * 7 + i * 13) % 60) - 30.0f, 10.0f + static_cast<float>(i), 0.0f);
      effects.PlayBreak(at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), &brick, cell.get());
      audio.PlayBreaks(at, td::BreakSndType::brick);
    }
    if (frame % 10 == 0) effects.PlayParticle(glm::vec3(0.0f, 5.0f, 0.0f), td::ParticleManager::kDustEffect);
    if (frame % 30 == 0) {
      // Division and remainder bind equally and go left to right, so this is the bomb's number
      // wrapped to the effect count: frame 90 is bomb 3. Bomb frames are multiples of ten too, so
      // they also carry dust.
      effects.PlayBoom(glm::vec3(0.0f, 20.0f, 0.0f), frame / 30 % td::EffectLibrary::kBoomEffects);
      audio.PlayExplosion(glm::vec3(0.0f, 20.0f, 0.0f), 0);
    }
    scene.Frame(kFrame);
    ++frame;
  };
  for (int i = 0; i < kWarmupFrames; ++i) busyFrame();
  td::bench::FrameTimes times(kFrames);
  int peakParticles = 0;
  std::vector<td::ParticleSystem*> systems;
  // The list is gathered once, after the warm-up and before the allocation count is read, so
  // building it is not charged to the frames.
  effectsNode.GetComponentsInChildren<td::ParticleSystem>(systems, true);
  const uint64_t allocsBefore = td::allocations::Count();
  for (int i = 0; i < kFrames; ++i) {
    times.Time(busyFrame);
    int live = 0;
    for (const td::ParticleSystem* s : systems) live += s->particleCount();
    peakParticles = std::max(peakParticles, live);
  }
  const double allocs = static_cast<double>(td::allocations::Count() - allocsBefore) / kFrames;
  const td::bench::TimingSummary frameMs = times.Summary();
  std::printf("effects: %zu particle systems, peak %d live particles, %d fragment bursts a frame\n", systems.size(),
              peakParticles, kBreaksPerFrame);
  // The sound counters are not reset after the warm-up, so they span 720 frames, with 2880 calls
  // of PlayBreaks.
  std::printf("  ms/frame mean %.3f median %.3f p95 %.3f, allocations/frame %.2f, break sounds %d of %d asked\n",
              frameMs.mean, frameMs.median, frameMs.p95, allocs, audio.breakPlays, audio.breakRequests);
  return 0;
}
