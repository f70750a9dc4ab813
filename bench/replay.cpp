// replay: what the instant replay costs on the largest level of the content tree brought down
// whole (its ground storey blown out, the rest falling under gravity), headless, one core.
//   record   the recorder's sampling each frame, timed on its own: record_share = its time over
//            the frames' (it included), from the blast until the collapse is over;
//   buffers  the memory of the pose rings, base states and effect ring made at level load;
//   encode   a clip of the kept replay's length at the game's clip size and rate, encoded and
//            written by the clip writer (frames drawn in software: the benchmark has no GPU),
//            from the first frame handed over until the file is written;
//   allocs   heap allocations (operator new and Bullet's own) of the round's frames, a frame.
// Each is run RUNS times (default 5); the last line gives min/median/max over the runs:
//   replay record_share=<> buffer_mb=<> encode_ms=<> allocs_per_frame=<>
// Pin it to one core (taskset -c N). Usage: replay [content-dir]; RUNS=n.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/GameRun.h"
#include "flow/ReplayFlow.h"
#include "platform/physics/PhysicsAllocator.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/ClipWriter.h"
#include "platform/render/Image.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/system/CountingAllocator.h"
#include "round/IngameLogic.h"
#include "round/InstantReplay.h"
#include "round/LevelInfo.h"
#include "round/ObjectBreak.h"
#include "support/FrameTimes.h"
#include "support/LevelRound.h"

namespace td {
namespace {

namespace fs = std::filesystem;
using bench::Clock;

constexpr float kFrame = 1.0f / 60.0f;
constexpr uint64_t kSeed = 20261226;
constexpr int kStandFrames = 30;      ///< live frames before the blast (the support check runs first)
constexpr int kMostFrames = 60 * 40;  ///< a collapse is over well before this
constexpr int kQuietFrames = 120;     ///< no body awake for two seconds: over
constexpr float kBreakingDamage = 1.0e9f;

uint64_t AllocationsNow() { return allocations::ThisThreadCount() + PhysicsAllocator::stats().systemAllocations; }

struct Run {
  double frameMs = 0.0;   ///< the frames from the blast, the recorder included
  double recordMs = 0.0;  ///< the recorder alone
  int frames = 0;
  uint64_t allocations = 0;
  int64_t countedFrames = 0;
  size_t bufferBytes = 0;
  float replaySeconds = 0.0f;
  int tracked = 0;
};

/// The collapse, with the recorder taken out of the scene's pass and called right after each frame, timed.
Run RunCollapse(const bench::LevelContent& content) {
  PhysicsSettings settings;
  const int bodies = static_cast<int>(content.data.pieces.size() + content.data.cells.size()) + 512;
  if (bodies > settings.maxBodies) {
    const int scale = (bodies + settings.maxBodies - 1) / settings.maxBodies;
    settings.maxBodies *= scale;
    settings.manifoldPoolSize *= scale;
    settings.algorithmPoolSize *= scale;
    settings.maxContactPairs *= scale;
    settings.maxContactEvents *= scale;
  }
  SceneConfig config;
  config.seed = kSeed;
  config.componentCapacity = 1 << 18;
  Scene scene(config);
  bench::LevelRound round = bench::BuildLevelRound(scene, content, settings);
  InstantReplay& replay = *InstantReplay::Instance;
  // Sampled by hand after each frame (as its LateUpdate does, after the physics and the rig).
  replay.SetEnabled(false);
  std::vector<ObjectBreak*> targets;
  targets.reserve(round.info.breaks.size());
  Run run;
  run.bufferBytes = replay.bufferBytes();
  run.tracked = replay.trackedCount();
  const uint64_t allocationsBefore = AllocationsNow();
  IngameLogic::Instance->BeginIngame();
  bool live = false;
  int liveFrames = 0, quiet = 0;
  for (int frame = 0; frame < kMostFrames; ++frame) {
    if (live && liveFrames == kStandFrames) {
      bench::GroundPieces(round.info, targets);
      for (ObjectBreak* piece : targets) piece->Damage(kBreakingDamage);
    }
    const uint64_t allocationsAtFrame = AllocationsNow();
    const Clock::time_point begin = Clock::now();
    scene.Frame(kFrame);
    const Clock::time_point recordBegin = Clock::now();
    replay.LateUpdate();
    const double recordMs = bench::MillisecondsSince(recordBegin);
    const double frameMs = bench::MillisecondsSince(begin);
    ++run.countedFrames;
    if (std::getenv("ALLOC_TRACE") != nullptr && AllocationsNow() != allocationsAtFrame) {
      std::printf("  frame %d (live %d): %llu allocations\n", frame, liveFrames,
                  static_cast<unsigned long long>(AllocationsNow() - allocationsAtFrame));
    }
    if (!live) {
      live = !round.info.IsInvoking("BeginGo");
      if (!live) continue;
    }
    ++liveFrames;
    if (liveFrames > kStandFrames) {
      run.frameMs += frameMs;
      run.recordMs += recordMs;
      ++run.frames;
      quiet = round.world.awakeBodyCount() == 0 ? quiet + 1 : 0;
      if (quiet >= kQuietFrames) break;
    }
  }
  run.allocations = AllocationsNow() - allocationsBefore;
  IngameLogic::Instance->LevelFinish();
  for (int frame = 0; frame < 120; ++frame) {
    scene.Frame(kFrame);
    replay.LateUpdate();
  }
  run.replaySeconds = replay.Duration();
  return run;
}

/// A frame of the clip drawn in software: sky, ground and the blocks of a falling structure.
void DrawFrame(Image& image, int frame) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const bool sky = y > image.height / 3;
      const Color32 colour =
          sky ? Color32(120 + y * 100 / image.height, 170, 230, 255) : Color32(70 + (x * 7 + y * 3) % 20, 150, 60, 255);
      image.SetPixel(x, y, colour);
    }
  }
  // Blocks tumble down and apart as the clip goes on.
  for (int block = 0; block < 240; ++block) {
    const int bx = (block % 12) * image.width / 16 + image.width / 8 + (block * 37 % 9) * frame / 40;
    const int by = image.height / 3 + (block / 12) * 12 + std::max(0, 160 - frame) * (block % 7) / 8;
    const Color32 colour(200 - block % 60, 90 + block % 80, 70, 255);
    for (int y = by; y < by + 10 && y < image.height; ++y) {
      for (int x = bx; x < bx + 12 && x < image.width; ++x) image.SetPixel(x, y, colour);
    }
  }
}

/// Encodes a clip as the game makes one of a replay of REPLAYSECONDS; milliseconds from the
/// first frame handed over until the file is written.
double EncodeClip(float replaySeconds, const std::string& path) {
  const int frames = static_cast<int>(replaySeconds / ReplayFlow::kSlowMotion * 1000.0f /
                                      static_cast<float>(ReplayFlow::kClipFrameMilliseconds)) +
                     1;
  const int width = 304, height = ReplayFlow::kClipMaxSide;  // a portrait screen's clip
  std::vector<Image> drawn(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    drawn[static_cast<size_t>(i)] = Image::Filled(width, height, Color32(0, 0, 0, 255));
    DrawFrame(drawn[static_cast<size_t>(i)], i);
  }
  std::string error;
  const Clock::time_point begin = Clock::now();
  std::unique_ptr<ClipWriter> writer =
      ClipWriter::Start(path, width, height, ReplayFlow::kClipFrameMilliseconds, frames, error);
  if (writer == nullptr) {
    std::fprintf(stderr, "replay: %s\n", error.c_str());
    return 0.0;
  }
  for (const Image& image : drawn) {
    while (!writer->Add(image)) std::this_thread::yield();
  }
  writer->Close();
  while (!writer->done()) std::this_thread::yield();
  const double ms = bench::MillisecondsSince(begin);
  if (writer->failed()) std::fprintf(stderr, "replay: %s\n", writer->error().c_str());
  return ms;
}

struct Spread {
  std::vector<double> values;
  void Add(double v) { values.push_back(v); }
  std::string Text(const char* format) const {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    char one[32], two[32], three[32];
    std::snprintf(one, sizeof one, format, sorted.front());
    std::snprintf(two, sizeof two, format, sorted[sorted.size() / 2]);
    std::snprintf(three, sizeof three, format, sorted.back());
    return std::string(one) + "/" + two + "/" + three;
  }
};

}  // namespace
}  // namespace td

int main(int argc, char** argv) {
  using namespace td;
  SetAllocationCounter(&allocations::ThisThreadCount);
  const std::string root = argc > 1 ? argv[1] : TD_BENCH_CONTENT;
  const bench::LevelContent content = bench::LoadLargestLevel(root);
  if (content.country < 0) {
    std::fprintf(stderr, "replay: no level under %s\n", root.c_str());
    return 1;
  }
  const int runs = std::getenv("RUNS") != nullptr ? std::max(1, std::atoi(std::getenv("RUNS"))) : 5;
  const std::string clip = (fs::temp_directory_path() / "td_bench_replay.webp").string();
  std::printf("replay: country %d level %d, %zu pieces, %zu cells\n", content.country, content.level,
              content.data.pieces.size(), content.data.cells.size());
  Spread share, buffer, encode, allocs;
  for (int i = 0; i < runs; ++i) {
    const Run run = RunCollapse(content);
    const double encodeMs = EncodeClip(run.replaySeconds, clip);
    const double perFrame = run.frames > 0 ? run.recordMs / run.frames : 0.0;
    std::printf(
        "  run %d: %d bodies followed; %d frames of the collapse, %.3f ms a frame, of it recording %.4f ms "
        "(%.2f %%); buffers %.1f MB; a replay of %.1f s; clip encoded in %.0f ms; %llu allocations in %lld "
        "frames\n",
        i + 1, run.tracked, run.frames, run.frames > 0 ? run.frameMs / run.frames : 0.0, perFrame,
        run.frameMs > 0.0 ? 100.0 * run.recordMs / run.frameMs : 0.0, run.bufferBytes / (1024.0 * 1024.0),
        static_cast<double>(run.replaySeconds), encodeMs, static_cast<unsigned long long>(run.allocations),
        static_cast<long long>(run.countedFrames));
    share.Add(run.frameMs > 0.0 ? run.recordMs / run.frameMs : 0.0);
    buffer.Add(static_cast<double>(run.bufferBytes) / (1024.0 * 1024.0));
    encode.Add(encodeMs);
    allocs.Add(static_cast<double>(run.allocations) / static_cast<double>(std::max<int64_t>(1, run.countedFrames)));
  }
  std::error_code ignored;
  fs::remove(clip, ignored);
  std::printf("replay record_share=%s buffer_mb=%s encode_ms=%s allocs_per_frame=%s\n", share.Text("%.4f").c_str(),
              buffer.Text("%.1f").c_str(), encode.Text("%.0f").c_str(), allocs.Text("%.3f").c_str());
  return 0;
}
