#include "app/App.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/CommandLine.h"
#include "app/ContentCheck.h"
#include "app/DataDir.h"
#include "app/GameRun.h"
#include "app/LevelScene.h"
#include "app/LevelValidator.h"
#include "app/MenuScene.h"
#include "app/RoundScene.h"
#include "app/WindowPrefs.h"
#include "levels/LevelManager.h"
#include "media/WeatherManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/KeyInput.h"
#include "platform/input/TouchInput.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/TestScene.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/GlWindow.h"
#include "platform/render/null/NullRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/system/HapticsSystem.h"
#include "platform/system/Log.h"
#include "platform/system/UrlOpener.h"
#include "platform/ui/TouchPointerSource.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/gl/UIRendererGL.h"
#include "screens/UIManager.h"
#include "ui/UIShowcase.h"

namespace td {
namespace {

/// Why the level a --scene names does not exist, or nothing when it does (or names none).
std::optional<std::string> CheckSceneLevel(const std::string& name) {
  int country = 0, level = 0;
  char tail = 0;
  if (std::sscanf(name.c_str(), "round:%d:%d%c", &country, &level, &tail) != 2 &&
      std::sscanf(name.c_str(), "level:%d:%d%c", &country, &level, &tail) != 2) {
    return std::nullopt;
  }
  const int levels = LevelManager::LevelCount(country);
  if (levels == 0) return "there is no country " + std::to_string(country);
  if (level >= levels) {
    return "country " + std::to_string(country) + " has no level " + std::to_string(level) + " (its levels are 0 to " +
           std::to_string(levels - 1) + ")";
  }
  return std::nullopt;
}

constexpr float kHeadlessFrame = 1.0f / 60.0f;  // headless runs are repeatable: a fixed frame time
constexpr const char* kVersion = "0.1.0";

volatile std::sig_atomic_t g_quitSignal = 0;

void OnQuitSignal(int) { g_quitSignal = 1; }

bool FrameLimitReached(const Options& options, int64_t frame) { return options.frames >= 0 && frame >= options.frames; }

/// The systems every run has, in the order the frame calls them: input first, rendering last.
/// The sound output is made first of all: OpenAL Soft's wave writer must be the first device
/// the process opens. Headless runs are silent unless --audio-wave records them.
RenderSystem& AddSystems(Scene& scene, const Options& options, std::unique_ptr<RenderBackend> backend, int width,
                         int height) {
  scene.AddSystem(std::make_unique<AudioSystem>(
      AudioSystem::CreateDevice(AudioOptions{.headless = options.headless, .waveFile = options.audioWave})));
  scene.AddSystem(std::make_unique<TouchInput>());
  scene.AddSystem(std::make_unique<KeyInput>());
  // Vibration on a pad's motors in a window; a headless run neither rumbles nor opens a browser.
  scene.AddSystem(std::make_unique<HapticsSystem>(HapticsSystem::CreateDevice(!options.headless)));
  if (!options.headless) scene.AddSystem(UrlOpener::CreateSystemOpener());
  return scene.AddSystem(std::make_unique<RenderSystem>(std::move(backend), width, height));
}

/// The screens' content (layouts, tables, clips): in the content tree when it holds them, else
/// in the source tree (the content builder does not copy them yet; they are read as they are).
std::string UIContentDir(const Options& options) {
  const std::string dir = DefaultContentDir(options.contentDir);
  std::error_code error;
  // A content tree without screens (the test set) takes them from the source tree.
  if (std::filesystem::is_directory(dir + "/ui", error)) return dir;
  return TD_SOURCE_CONTENT_DIR;
}

/// The UI of the scene (if it has one) follows the first touch.
std::unique_ptr<TouchPointerSource> ConnectUI(Scene& scene, int width, int height) {
  UISystem* ui = scene.GetSystem<UISystem>();
  if (ui == nullptr) return nullptr;
  auto pointer = std::make_unique<TouchPointerSource>(*scene.GetSystem<TouchInput>());
  ui->SetPointerSource(pointer.get());
  ui->SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
  // The camera rig chooses the scaling rule in the game; a scene without one chooses it here.
  if (UIManager::Instance != nullptr) {
    UIManager::SetScreen(static_cast<float>(width) / static_cast<float>(height) > UIManager::kTabletAspect);
  }
  return pointer;
}

/// The game itself when no --scene is named, or one of the menu's screens is.
std::unique_ptr<GameRun> StartGame(const Options& options, Scene& scene) {
  if (!options.scene.empty() && !IsMenuScene(options.scene)) return nullptr;
  return std::make_unique<GameRun>(scene, options, DefaultDataDir(options.dataDir),
                                   DefaultContentDir(options.contentDir), UIContentDir(options));
}

/// The scene named by --scene; returns the round director of a round scene.
RoundDirector* BuildStartScene(const Options& options, Scene& scene, RenderSystem& render) {
  if (options.scene.empty() || IsMenuScene(options.scene)) return nullptr;
  if (options.scene == "test") {
    BuildTestScene(scene, &render);
    return nullptr;
  }
  if (RoundDirector* round = BuildRoundScene(scene, options, DefaultDataDir(options.dataDir))) return round;
  int country = 0, level = 0;
  if (std::sscanf(options.scene.c_str(), "level:%d:%d", &country, &level) == 2) {
    // A scripted run (headless, or a fixed number of frames) waits for each load at the frame's
    // start, so its frames and screenshot are the same on a fast machine and a slow one.
    const bool repeatable = options.headless || options.frames >= 0;
    BuildLevelScene(scene, DefaultContentDir(options.contentDir), country, level, repeatable);
    return nullptr;
  }
  if (options.scene == "ui") {
    BuildTestScene(scene, &render);  // a world behind the screens
    BuildUIShowcase(scene, UIContentDir(options));
    return nullptr;
  }
  Log::Warning("--scene %s: this build has no such scene yet; starting empty", options.scene.c_str());
  return nullptr;
}

/// --weather: every visit (and a check scene from its start) shows that time of day.
void FixWeather(const Options& options) {
  if (options.weather >= 0 && WeatherManager::Instance != nullptr) {
    WeatherManager::Instance->FixWeather(static_cast<WeatherManager::Weather>(options.weather));
  }
}

bool SaveScreen(RenderSystem& render, const std::string& path) {
  Image image;
  if (!render.ReadScreen(image) || !image.SavePng(path)) return false;
  Log::Info("screenshot saved to %s", path.c_str());
  return true;
}

int RunHeadless(const Options& options) {
  SceneConfig config;
  config.seed = options.seed;
  Scene scene(config);
  RenderSystem& render = AddSystems(scene, options, std::make_unique<NullRenderer>(), options.width, options.height);
  const RoundDirector* round = BuildStartScene(options, scene, render);
  std::unique_ptr<GameRun> game = StartGame(options, scene);
  FixWeather(options);
  const std::unique_ptr<TouchPointerSource> pointer = ConnectUI(scene, options.width, options.height);
  // The wave writer mixes in real time: a recorded run keeps to the clock, so its sound lines
  // up with its frames (an unpaced run would end before most of its sound was mixed).
  const AudioSystem* audio = scene.GetSystem<AudioSystem>();
  const bool paced = audio != nullptr && audio->recordsToFile();
  const double begin = Time::realtimeSinceStartup();
  for (int64_t frame = 0; !FrameLimitReached(options, frame) && g_quitSignal == 0; ++frame) {
    if (game != nullptr) {
      game->Frame(kHeadlessFrame);
      if (game->Finished()) break;
    } else {
      scene.Frame(kHeadlessFrame);
      // A round check is over once its round has finished and the results are in.
      if (round != nullptr && round->done()) break;
    }
    if (paced) {
      const double due = begin + static_cast<double>(frame + 1) * kHeadlessFrame;
      const double ahead = due - Time::realtimeSinceStartup();
      if (ahead > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(ahead));
    }
  }
  if (!options.screenshot.empty()) {
    Log::Warning("--screenshot needs a window; none written in a headless run");
  }
  if (game != nullptr) return game->End() ? 0 : 1;
  return WriteRunReport(options, round) ? 0 : 1;
}

int RunWindowed(const Options& options) {
  const WindowConfig windowConfig = WindowFor(options, DefaultDataDir(options.dataDir));
  std::string error;
  // The window (and its GL context) outlives the scene, whose meshes hold GL buffers.
  std::unique_ptr<GlWindow> window = GlWindow::Open(windowConfig, error);
  if (!window) {
    std::fprintf(stderr, "tumbledown: %s\n", error.c_str());
    return 1;
  }
  std::unique_ptr<GlRenderer> backend = GlRenderer::Create();
  if (!backend) {
    std::fprintf(stderr, "tumbledown: the OpenGL renderer cannot start (see the log)\n");
    return 1;
  }
  GlRenderer& gl = *backend;
  SceneConfig config;
  config.seed = options.seed;
  Scene scene(config);
  RenderSystem& render = AddSystems(scene, options, std::move(backend), window->width(), window->height());
  TouchInput& touches = *scene.GetSystem<TouchInput>();
  const RoundDirector* round = BuildStartScene(options, scene, render);
  std::unique_ptr<GameRun> game = StartGame(options, scene);
  FixWeather(options);
  // Keys and controllers play the game; elsewhere (a check scene) Escape closes the window.
  KeyInput* keys = game != nullptr ? scene.GetSystem<KeyInput>() : nullptr;
  // The UI draws over the cameras; it and its pointer go before the scene does.
  const std::unique_ptr<TouchPointerSource> pointer = ConnectUI(scene, window->width(), window->height());
  UISystem* ui = scene.GetSystem<UISystem>();
  std::unique_ptr<UIRendererGL> uiRenderer;
  if (ui != nullptr) uiRenderer = UIRendererGL::Create(*ui, render);
  // A person's game pauses when its window goes to the back; a scripted one plays on, and repeats.
  const bool pauseOnFocusLoss = IsInteractiveRun(options);

  const std::string dataDir = DefaultDataDir(options.dataDir);
  double last = Time::realtimeSinceStartup();
  int shotIndex = 0;
  for (int64_t frame = 0; !FrameLimitReached(options, frame) && g_quitSignal == 0; ++frame) {
    if (!window->PumpEvents(&touches, keys)) break;
    if (window->TakeFocusGained() && game != nullptr) game->FocusGained();
    if (window->TakeFocusLost() && game != nullptr && pauseOnFocusLoss) game->FocusLost();
    // Any window size: the screens lay themselves out again for a new one (the cameras follow
    // their own aspect).
    if (ui != nullptr && (ui->screenSize().x != static_cast<float>(window->width()) ||
                          ui->screenSize().y != static_cast<float>(window->height()))) {
      ui->SetScreenSize({static_cast<float>(window->width()), static_cast<float>(window->height())});
    }
    render.SetScreenSize(window->width(), window->height());
    const bool lastFrame = FrameLimitReached(options, frame + 1);
    // A frame that is saved is drawn at full quality, even where that is too slow to play at.
    gl.SetFullQuality((lastFrame && !options.screenshot.empty()) || window->screenshotRequested());
    const double now = Time::realtimeSinceStartup();
    if (game != nullptr) {
      game->Frame(static_cast<float>(now - last));
    } else {
      scene.Frame(static_cast<float>(now - last));
    }
    last = now;
    if (lastFrame && !options.screenshot.empty()) SaveScreen(render, options.screenshot);
    if (window->screenshotRequested()) {
      SaveScreen(render, dataDir + "/screenshot-" + std::to_string(shotIndex++) + ".png");
      window->ClearScreenshotRequest();
    }
    window->Present(gl, render.screenTarget());
    // Xvfb and offscreen ignore vsync: the loop paces itself to the target frame rate.
    const int rate = render.settings().targetFrameRate;
    const double spent = Time::realtimeSinceStartup() - now;
    if (rate > 0 && spent < 1.0 / rate) std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / rate - spent));
    if (game != nullptr && game->Finished()) break;
  }
  // However the loop ended (window closed, Quit, SIGTERM, --frames, the bot done): save.
  RememberWindow(options, *window);
  if (game != nullptr) return game->End() ? 0 : 1;
  return WriteRunReport(options, round) ? 0 : 1;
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
  if (options.validateLevels) {
    // The tries are games of this program: it starts itself again, once a try.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
      std::fprintf(stderr, "tumbledown: --validate-levels: cannot find this program's own file\n");
      return 1;
    }
    return RunLevelValidation(options, self.string(), DefaultContentDir(options.contentDir), stderr);
  }
  if (auto error = CheckSceneLevel(options.scene)) {
    std::fprintf(stderr, "tumbledown: --scene %s: %s\n%s", options.scene.c_str(), error->c_str(), UsageText());
    return 2;
  }
  if (!options.inputScript.empty() && !options.scene.empty() && !RoundSceneLevel(options.scene)) {
    std::fprintf(stderr,
                 "tumbledown: warning: --input plays touches in the game or a round scene (--scene round:C:L) "
                 "only; '%s' is not read\n",
                 options.inputScript.c_str());
  }

  const std::string dataDir = DefaultDataDir(options.dataDir);
  if (auto error = PrepareDataDir(dataDir)) {
    std::fprintf(stderr, "tumbledown: %s\n", error->c_str());
    return 1;
  }
  if (auto error = LockDataDir(dataDir)) {
    std::fprintf(stderr, "tumbledown: %s\n", error->c_str());
    return 1;
  }
  if (options.scene.empty()) {
    // Every missing level falls back to the first one: without it a new player has nothing to play.
    if (auto error = CheckFirstLevel(DefaultContentDir(options.contentDir))) {
      std::fprintf(stderr, "tumbledown: the first level cannot be played: %s\n", error->c_str());
      return 1;
    }
  }
  Log::OpenFile((dataDir + "/tumbledown.log").c_str());
  Log::Info("tumbledown %s, data in %s", kVersion, dataDir.c_str());

  std::signal(SIGTERM, OnQuitSignal);
  std::signal(SIGINT, OnQuitSignal);

  const int code = options.headless ? RunHeadless(options) : RunWindowed(options);
  Log::CloseFile();
  return code;
}

}  // namespace td
