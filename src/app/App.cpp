#include "app/App.h"

#include <csignal>
#include <cstdio>
#include <filesystem>

#include "app/CommandLine.h"
#include "app/ContentCheck.h"
#include "app/DataDir.h"
#include "app/Window.h"
#include "platform/scene/Scene.h"
#include "platform/system/Log.h"

namespace td {
namespace {

constexpr float kHeadlessFrame = 1.0f / 60.0f;  // headless runs are repeatable: a fixed frame time
constexpr const char* kVersion = "0.1.0";

volatile std::sig_atomic_t g_quitSignal = 0;

void OnQuitSignal(int) { g_quitSignal = 1; }

bool FrameLimitReached(const Options& options, int64_t frame) {
  return options.frames >= 0 && frame >= options.frames;
}

int RunHeadless(const Options& options, Scene& scene) {
  for (int64_t frame = 0; !FrameLimitReached(options, frame) && g_quitSignal == 0; ++frame) {
    scene.Frame(kHeadlessFrame);
  }
  if (!options.screenshot.empty()) {
    Log::Warning("--screenshot needs a window; none written in a headless run");
  }
  return 0;
}

int RunWindowed(const Options& options, Scene& scene) {
  std::string error;
  std::unique_ptr<Window> window = Window::Open(options, error);
  if (!window) {
    std::fprintf(stderr, "tumbledown: %s\n", error.c_str());
    return 1;
  }
  const std::string dataDir = DefaultDataDir(options.dataDir);
  double last = Time::realtimeSinceStartup();
  int shotIndex = 0;
  for (int64_t frame = 0; !FrameLimitReached(options, frame) && g_quitSignal == 0; ++frame) {
    if (!window->PumpEvents()) break;
    const double now = Time::realtimeSinceStartup();
    scene.Frame(static_cast<float>(now - last));
    last = now;
    window->Clear(0.53f, 0.72f, 0.90f);
    const bool lastFrame = FrameLimitReached(options, frame + 1);
    if (lastFrame && !options.screenshot.empty()) window->SaveScreenshot(options.screenshot);
    if (window->screenshotRequested()) {
      window->SaveScreenshot(dataDir + "/screenshot-" + std::to_string(shotIndex++) + ".png");
      window->ClearScreenshotRequest();
    }
    window->Present();
  }
  return 0;
}

}  // namespace

int RunApp(const std::vector<std::string>& args) {
  ParseResult parsed = ParseCommandLine(args);
  if (!parsed.options) {
    std::fprintf(stderr, "tumbledown: %s\n%s", parsed.error.c_str(), UsageText());
    return 2;
  }
  const Options& options = *parsed.options;
  if (options.showHelp) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  if (options.showVersion) {
    std::printf("tumbledown %s\n", kVersion);
    return 0;
  }

  if (options.checkContent) return RunContentCheck(DefaultContentDir(options.contentDir), stdout);

  const std::string dataDir = DefaultDataDir(options.dataDir);
  if (auto error = PrepareDataDir(dataDir)) {
    std::fprintf(stderr, "tumbledown: %s\n", error->c_str());
    return 1;
  }
  Log::OpenFile((dataDir + "/tumbledown.log").c_str());
  Log::Info("tumbledown %s, data in %s", kVersion, dataDir.c_str());

  std::signal(SIGTERM, OnQuitSignal);
  std::signal(SIGINT, OnQuitSignal);

  SceneConfig config;
  config.seed = options.seed;
  Scene scene(config);
  const int code = options.headless ? RunHeadless(options, scene) : RunWindowed(options, scene);
  Log::CloseFile();
  return code;
}

}  // namespace td
