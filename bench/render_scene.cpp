// render_scene: the test scene with 2 000 tower pieces in a 540 x 960 window, drawn with and
// without static batching by the GL back end (llvmpipe under Xvfb: compare the two, not the
// absolute figures) and by the null back end (the render system's own gather, cull and sort).
// Prints draw calls, triangles, ms per frame and heap allocations per frame.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/RenderSystem.h"
#include "platform/render/TestScene.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/GlWindow.h"
#include "platform/render/null/NullRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/system/CountingAllocator.h"
#include "support/FrameTimes.h"

namespace {

constexpr int kPieces = 2000;
constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr int kWarmupFrames = 10;
constexpr int kFrames = 60;
constexpr float kFrame = 1.0f / 60.0f;

struct Result {
  td::FrameStats stats;
  double meanMs = 0.0;
  double medianMs = 0.0;
  double allocsPerFrame = 0.0;
};

/// GL is nullptr for the null back end.
Result Run(bool batched, td::GlRenderer* gl, std::unique_ptr<td::RenderBackend> backend) {
  td::Scene scene;
  td::RenderSystem& render = scene.AddSystem(std::make_unique<td::RenderSystem>(std::move(backend), kWidth, kHeight));
  td::TestSceneOptions options;
  options.pieces = kPieces;
  options.staticBatching = batched;
  td::BuildTestScene(scene, &render, options);
  for (int i = 0; i < kWarmupFrames; ++i) scene.Frame(kFrame);
  if (gl != nullptr) gl->Finish();
  td::bench::FrameTimes times(kFrames);
  const uint64_t allocsBefore = td::allocations::Count();
  for (int i = 0; i < kFrames; ++i) {
    times.Time([&] {
      scene.Frame(kFrame);
      if (gl != nullptr) gl->Finish();  // the frame is done when the GPU is
    });
  }
  Result result;
  result.allocsPerFrame = static_cast<double>(td::allocations::Count() - allocsBefore) / kFrames;
  result.stats = render.stats();
  const td::bench::TimingSummary frameMs = times.Summary();
  result.meanMs = frameMs.mean;
  result.medianMs = frameMs.median;
  return result;
}

void Print(const char* backend, const char* mode, const Result& r) {
  std::printf(
      "%-5s %-10s draw_calls=%d (shadow %d) triangles=%d ms_per_frame=%.3f median=%.3f gpu_ms=%.3f "
      "allocs_per_frame=%.2f\n",
      backend, mode, r.stats.drawCalls, r.stats.shadowDrawCalls, r.stats.triangles, r.meanMs, r.medianMs,
      r.stats.gpuMilliseconds, r.allocsPerFrame);
}

}  // namespace

int main() {
  std::printf("render_scene: %d pieces, %d x %d, %d frames each\n", kPieces, kWidth, kHeight, kFrames);
  Print("null", "pieces", Run(false, nullptr, std::make_unique<td::NullRenderer>()));
  Print("null", "batched", Run(true, nullptr, std::make_unique<td::NullRenderer>()));

  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') setenv("SDL_VIDEODRIVER", "offscreen", 0);
  td::WindowConfig config;
  config.width = kWidth;
  config.height = kHeight;
  config.hidden = true;
  std::string error;
  auto window = td::GlWindow::Open(config, error);
  if (!window) {
    std::printf("gl    skipped: %s\n", error.c_str());
    return 0;
  }
  for (bool batched : {false, true}) {
    auto backend = td::GlRenderer::Create();
    if (!backend) return 1;
    td::GlRenderer* gl = backend.get();
    Print("gl", batched ? "batched" : "pieces", Run(batched, gl, std::move(backend)));
  }
  return 0;
}
