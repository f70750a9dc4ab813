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
#include "app/Replay.h"
#include "app/RoundScene.h"
#include "app/RunRecorder.h"
#include "app/WindowPrefs.h"
#include "flow/ReplayFlow.h"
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
#include "platform/resources/ResourceLoader.h"
#include "platform/scene/Scene.h"
#include "platform/system/HapticsSystem.h"
#include "platform/system/Log.h"
#include "platform/system/RunTape.h"
#include "platform/system/TapeClock.h"
#include "platform/system/UrlOpener.h"
#include "platform/ui/TouchPointerSource.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/gl/UIRendererGL.h"
#include "round/InstantReplay.h"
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

/// The tape of a recorded or replayed run and the device clock that reads through it (both
/// outlive the scene).
struct RunTapes {
  std::unique_ptr<RunTape> tape;
  std::unique_ptr<TapeClock> clock;
  uint64_t contentHash = 0;

  bool recording() const { return tape != nullptr && tape->recording(); }
  bool playing() const { return tape != nullptr && tape->playing(); }
};

/// --record: opens the record, once the run's screen is known (a window's is its drawable).
/// False, with the reason on stderr, when it cannot be written.
bool OpenRecord(const Options& options, RunTapes& tapes, int width, int height) {
  if (options.record.empty()) return true;
  const std::string dataDir = DefaultDataDir(options.dataDir);
  std::vector<TimeServer> servers;
  if (options.scene.empty() || IsMenuScene(options.scene)) servers = TimeServersFor(options, dataDir);
  std::string error;
  tapes.tape =
      RunTape::Record(options.record, RecordStart(options, dataDir, tapes.contentHash, width, height, servers), error);
  if (!tapes.tape) {
    std::fprintf(stderr, "tumbledown: --record: %s\n", error.c_str());
    return false;
  }
  return true;
}

/// The frame's step: recorded, or read back from the replay's tape (false past its end).
bool TapeFrame(RunTapes& tapes, int64_t frame, float& seconds) {
  if (tapes.playing()) {
    if (!tapes.tape->PlayFrame(frame)) return false;
    seconds = tapes.tape->FrameStep(frame);
  } else if (tapes.recording()) {
    tapes.tape->RecordFrame(seconds);
  }
  return true;
}

/// The round-state hashes of the run's rounds so far, the one on the results card included (a
/// run may end there, and a clip's replay stops there).
std::vector<uint64_t> RoundHashes(GameRun* game, const RoundDirector* round) {
  std::vector<uint64_t> hashes;
  if (game != nullptr) {
    for (const PlayedRound& played : game->recorder().rounds()) hashes.push_back(played.state_hash);
    if (const PlayedRound* open = game->recorder().roundAtResults()) hashes.push_back(open->state_hash);
  } else if (round != nullptr && round->started()) {
    hashes.push_back(round->Report().state_hash);
  }
  return hashes;
}

/// The run is over: a record is closed with its round hashes, a replay compared with them.
/// Returns the exit code, given CODE so far.
int EndTape(RunTapes& tapes, GameRun* game, const RoundDirector* round, int code, bool complete = true) {
  if (tapes.tape == nullptr) return code;
  const std::vector<uint64_t> hashes = RoundHashes(game, round);
  if (tapes.recording()) return tapes.tape->Finish(hashes) ? code : 1;
  return CheckReplay(*tapes.tape, hashes, complete) ? code : 1;
}

/// --export-clip: once the replay has reached the results of the record's last round, its
/// instant replay is drawn into the clip; the rest of the record is not played. Returns
/// whether the clip has started (then the frames stop following the tape).
bool StartClipExport(const Options& options, const RunTapes& tapes) {
  if (options.exportClip.empty() || !tapes.playing()) return false;
  const InstantReplay* replay = InstantReplay::Instance;
  const size_t rounds = tapes.tape->recordedRoundHashes().size();
  if (ReplayFlow::Instance == nullptr || replay == nullptr || rounds == 0) return false;
  if (static_cast<size_t>(replay->finishCount()) < rounds || !replay->HasReplay() || replay->recording()) return false;
  return ReplayFlow::Instance->SaveClip(options.exportClip);
}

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
std::unique_ptr<GameRun> StartGame(const Options& options, Scene& scene, RunTapes& tapes) {
  if (!options.scene.empty() && !IsMenuScene(options.scene)) return nullptr;
  return std::make_unique<GameRun>(scene, options, DefaultDataDir(options.dataDir),
                                   DefaultContentDir(options.contentDir), UIContentDir(options), tapes.tape.get(),
                                   tapes.clock.get());
}

/// Hands TAPE to the touch and key input of the scene (null: they no longer follow one). Done
/// before the scene is built too: a script scheduled then is the tape's.
void ConnectInput(Scene& scene, RunTape* tape) {
  if (TouchInput* input = scene.GetSystem<TouchInput>()) input->SetTape(tape);
  if (KeyInput* keys = scene.GetSystem<KeyInput>()) keys->SetTape(tape);
}

/// Hands TAPE to the input and the loader of the scene (null: they no longer follow one).
void ConnectTape(Scene& scene, RunTape* tape) {
  ConnectInput(scene, tape);
  if (ResourceLoader* loader = scene.GetSystem<ResourceLoader>()) loader->SetTape(tape);
}

/// A replay's window events of the frame begun: the recorded screen's new size (into WIDTH and
/// HEIGHT), its returns to the front, and the pauses its going to the back made.
void ReplayShellEvents(const RunTape& tape, GameRun* game, int& width, int& height) {
  const bool focusPauses = RecordedFocusPauses(tape);
  for (const TapeEvent& event : tape.ShellEventsOfFrame()) {
    if (event.kind == TapeEventKind::windowResize) {
      width = static_cast<int>(event.x);
      height = static_cast<int>(event.y);
    }
    if (event.kind == TapeEventKind::windowFocusGained && game != nullptr) game->FocusGained();
    if (event.kind == TapeEventKind::windowFocusLost && focusPauses && game != nullptr) game->FocusLost();
  }
}

/// The screen is WIDTH x HEIGHT from this frame on: the cameras draw to it and the screens lay
/// themselves out for it before the frame, so a recorded window and its replay see the same.
void FitScreens(RenderSystem& render, UISystem* ui, int width, int height) {
  render.SetScreenSize(width, height);
  const glm::vec2 size{static_cast<float>(width), static_cast<float>(height)};
  if (ui != nullptr && ui->screenSize() != size) ui->SetScreenSize(size);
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

int RunHeadless(const Options& options, RunTapes& tapes) {
  if (!OpenRecord(options, tapes, options.width, options.height)) return 1;
  if (tapes.tape != nullptr) tapes.clock = std::make_unique<TapeClock>(*tapes.tape);
  SceneConfig config;
  config.seed = options.seed;
  Scene scene(config);
  RenderSystem& render = AddSystems(scene, options, std::make_unique<NullRenderer>(), options.width, options.height);
  ConnectInput(scene, tapes.tape.get());
  const RoundDirector* round = BuildStartScene(options, scene, render);
  std::unique_ptr<GameRun> game = StartGame(options, scene, tapes);
  FixWeather(options);
  if (tapes.tape != nullptr) ConnectTape(scene, tapes.tape.get());
  const std::unique_ptr<TouchPointerSource> pointer = ConnectUI(scene, options.width, options.height);
  UISystem* ui = scene.GetSystem<UISystem>();
  // The wave writer mixes in real time: a recorded run keeps to the clock, so its sound lines
  // up with its frames (an unpaced run would end before most of its sound was mixed).
  const AudioSystem* audio = scene.GetSystem<AudioSystem>();
  const bool paced = audio != nullptr && audio->recordsToFile();
  const double begin = Time::realtimeSinceStartup();
  for (int64_t frame = 0; !FrameLimitReached(options, frame) && g_quitSignal == 0; ++frame) {
    float step = kHeadlessFrame;
    if (!TapeFrame(tapes, frame, step)) break;
    // A replayed window's events: its size from the frame it changed, as a window's screens
    // take it, its returns to the front and its pauses.
    if (tapes.playing()) {
      int width = render.screenWidth(), height = render.screenHeight();
      ReplayShellEvents(*tapes.tape, game.get(), width, height);
      FitScreens(render, ui, width, height);
    }
    if (game != nullptr) {
      game->Frame(step);
      if (game->Finished()) break;
    } else {
      scene.Frame(step);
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
  if (!options.exportClip.empty()) {
    Log::Warning("--export-clip needs a window (Xvfb or SDL_VIDEODRIVER=offscreen will do); no clip written");
  }
  int code = 0;
  if (game != nullptr) {
    code = game->End() ? 0 : 1;
  } else {
    code = WriteRunReport(options, round) ? 0 : 1;
  }
  return EndTape(tapes, game.get(), round, code);
}

int RunWindowed(const Options& options, RunTapes& tapes) {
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
  if (!OpenRecord(options, tapes, window->width(), window->height())) return 1;
  if (tapes.tape != nullptr) tapes.clock = std::make_unique<TapeClock>(*tapes.tape);
  // A replay draws the screen the recorded run had, whatever this window's size.
  int screenWidth = window->width(), screenHeight = window->height();
  if (tapes.playing()) screenWidth = options.width, screenHeight = options.height;
  SceneConfig config;
  config.seed = options.seed;
  Scene scene(config);
  RenderSystem& render = AddSystems(scene, options, std::move(backend), screenWidth, screenHeight);
  TouchInput& touches = *scene.GetSystem<TouchInput>();
  ConnectInput(scene, tapes.tape.get());
  const RoundDirector* round = BuildStartScene(options, scene, render);
  std::unique_ptr<GameRun> game = StartGame(options, scene, tapes);
  FixWeather(options);
  if (tapes.tape != nullptr) ConnectTape(scene, tapes.tape.get());
  // Keys and controllers play the game; elsewhere (a check scene) Escape closes the window, and
  // in a replay too: the recorded keys are on the tape, this window's own are not the run's.
  KeyInput* keys = game != nullptr && !tapes.playing() ? scene.GetSystem<KeyInput>() : nullptr;
  // The UI draws over the cameras; it and its pointer go before the scene does.
  const std::unique_ptr<TouchPointerSource> pointer = ConnectUI(scene, screenWidth, screenHeight);
  UISystem* ui = scene.GetSystem<UISystem>();
  std::unique_ptr<UIRendererGL> uiRenderer;
  if (ui != nullptr) uiRenderer = UIRendererGL::Create(*ui, render);
  // A person's game pauses when its window goes to the back; a scripted one plays on, and repeats.
  const bool pauseOnFocusLoss = IsInteractiveRun(options);

  const std::string dataDir = DefaultDataDir(options.dataDir);
  double last = Time::realtimeSinceStartup();
  int shotIndex = 0;
  bool exporting = false;  // the clip is being drawn: the tape is no longer followed
  for (int64_t frame = 0; !FrameLimitReached(options, frame) && g_quitSignal == 0; ++frame) {
    if (!window->PumpEvents(&touches, keys)) break;
    const double now = Time::realtimeSinceStartup();
    float step = static_cast<float>(now - last);
    if (exporting) {
      step = kHeadlessFrame;
    } else if (!TapeFrame(tapes, frame, step)) {
      break;
    }
    const bool focusGained = window->TakeFocusGained();
    const bool focusLost = window->TakeFocusLost();
    if (exporting) {
    } else if (tapes.playing()) {
      // The recorded window: its size, its returns to the front and the pauses its going to the
      // back made; this window's own are not the run's.
      ReplayShellEvents(*tapes.tape, game.get(), screenWidth, screenHeight);
    } else {
      if (tapes.recording()) {
        RunTape& tape = *tapes.tape;
        if (window->width() != screenWidth || window->height() != screenHeight) {
          tape.RecordEvent(TapeEvent{TapeEventKind::windowResize, 0, static_cast<float>(window->width()),
                                     static_cast<float>(window->height())});
        }
        if (focusGained) tape.RecordEvent(TapeEvent{TapeEventKind::windowFocusGained, 0, 0.0f, 0.0f});
        if (focusLost) tape.RecordEvent(TapeEvent{TapeEventKind::windowFocusLost, 0, 0.0f, 0.0f});
      }
      screenWidth = window->width();
      screenHeight = window->height();
      if (focusGained && game != nullptr) game->FocusGained();
      if (focusLost && game != nullptr && pauseOnFocusLoss) game->FocusLost();
    }
    // Any window size: the screens lay themselves out again for a new one (the cameras follow
    // their own aspect).
    FitScreens(render, ui, screenWidth, screenHeight);
    const bool lastFrame = FrameLimitReached(options, frame + 1);
    // A frame that is saved is drawn at full quality, even where that is too slow to play at.
    gl.SetFullQuality((lastFrame && !options.screenshot.empty()) || window->screenshotRequested());
    if (game != nullptr) {
      game->Frame(step);
    } else {
      scene.Frame(step);
    }
    last = now;
    if (lastFrame && !options.screenshot.empty()) SaveScreen(render, options.screenshot);
    if (window->screenshotRequested()) {
      SaveScreen(render, dataDir + "/screenshot-" + std::to_string(shotIndex++) + ".png");
      window->ClearScreenshotRequest();
    }
    window->Present(gl, render.screenTarget());
    if (exporting) {
      if (ReplayFlow::Instance == nullptr || !ReplayFlow::Instance->savingClip()) break;
      continue;  // as fast as the clip is drawn and encoded
    }
    if (StartClipExport(options, tapes)) {
      exporting = true;
      // The recorded run goes on to its next level; the clip's frames take neither its touches
      // nor its loads (a load it made next is not this run's).
      ConnectTape(scene, nullptr);
      continue;
    }
    // Xvfb and offscreen ignore vsync: the loop paces itself to the target frame rate.
    const int rate = render.settings().targetFrameRate;
    const double spent = Time::realtimeSinceStartup() - now;
    if (rate > 0 && spent < 1.0 / rate) std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / rate - spent));
    if (game != nullptr && game->Finished()) break;
    if (round != nullptr && tapes.tape != nullptr && round->done()) break;
  }
  // However the loop ended (window closed, Quit, SIGTERM, --frames, the bot done): save.
  if (!tapes.playing()) RememberWindow(options, *window);
  int code = 0;
  if (game != nullptr) {
    code = game->End() ? 0 : 1;
  } else {
    code = WriteRunReport(options, round) ? 0 : 1;
  }
  if (!options.exportClip.empty()) {
    const ReplayFlow* flow = ReplayFlow::Instance;
    if (!exporting || flow == nullptr || flow->clipsWritten() == 0) {
      std::fprintf(stderr, "tumbledown: --export-clip: no clip written to %s (see the log)\n",
                   options.exportClip.c_str());
      code = 1;
    } else {
      std::printf("clip written to %s\n", options.exportClip.c_str());
    }
  }
  return EndTape(tapes, game.get(), round, code, !exporting);
}

}  // namespace

int RunApp(const std::vector<std::string>& args) {
  ParseResult parsed = ParseCommandLine(args);
  if (!parsed.options) {
    std::fprintf(stderr, "tumbledown: %s\n%s", parsed.error.c_str(), UsageText());
    return 2;
  }
  // A replay runs with the recorded run's settings, on a copy of its save: the record is read and
  // checked first, and a damaged one, or one of other content, is refused as a usage error.
  RunTapes tapes;
  std::optional<ReplayPlan> replayPlan;
  if (!parsed.options->replay.empty() || !parsed.options->record.empty()) {
    const Options& given = *parsed.options;
    tapes.contentHash = ContentHash(DefaultContentDir(given.contentDir), UIContentDir(given));
  }
  if (!parsed.options->replay.empty()) {
    std::string error;
    tapes.tape = RunTape::Play(parsed.options->replay, error);
    if (tapes.tape != nullptr) replayPlan = PrepareReplay(*tapes.tape, *parsed.options, tapes.contentHash, error);
    if (!replayPlan) {
      std::fprintf(stderr, "tumbledown: --replay: %s\n", error.c_str());
      return 2;
    }
    parsed.options = replayPlan->options;
    Log::Info("replay of %s, on a copy of its save in %s", parsed.options->replay.c_str(), replayPlan->dataDir.c_str());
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

  const int code = options.headless ? RunHeadless(options, tapes) : RunWindowed(options, tapes);
  Log::CloseFile();
  if (replayPlan && replayPlan->removeDataDir) {
    std::error_code error;
    std::filesystem::remove_all(replayPlan->dataDir, error);
  }
  return code;
}

}  // namespace td
