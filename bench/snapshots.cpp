// snapshots: the start-up snapshot pass over the whole skin catalogue of the built content (every
// skin of the five bomb kinds and the hands, and the bonus bomb), on the null back end (what a
// headless run does) and on the GL back end in a 540 x 960 window (llvmpipe under Xvfb: the
// figure to hold under 2 s); then the headless cold start of the game as the binary makes it,
// on a first run to the first round's live frame and for a returning player to the menu.
// The pass is timed by the routine itself (its first picture to its last, the waits for the
// catalogue and the quarter second not counted); the cold starts from before the scene is made.
// Last line: snapshots icons=<n> ms=<t> cold_start_ms=<c> (t: GL, or null without a display;
// c: the longer of the two cold starts).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/GameRun.h"
#include "app/GameScene.h"
#include "core/GameData.h"
#include "media/SkinSnapshots.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/TouchInput.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/GlWindow.h"
#include "platform/render/null/NullRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/system/Log.h"
#include "round/IngameLogic.h"
#include "ui/MainMenu.h"

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFrameLimit = 60 * 60;

/// A fresh folder for a game's save files (left behind, as the other benchmarks leave theirs).
std::string MakeDataDir(const char* name) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("snapshots: mkdtemp");
    std::exit(1);
  }
  return pattern;
}

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

struct Pass {
  int icons = 0;
  int frames = 0;
  double ms = 0.0;
};

/// The game scene on BACKEND, stepped until its snapshots are taken.
Pass TakePictures(std::unique_ptr<td::RenderBackend> backend, const std::string& dataDir) {
  td::GameData::SetStorageDirectory(dataDir);
  td::Scene scene;
  scene.AddSystem(std::make_unique<td::TouchInput>());
  scene.AddSystem(std::make_unique<td::RenderSystem>(std::move(backend), kWidth, kHeight));
  td::GameSceneConfig config;
  config.contentDir = TD_BENCH_CONTENT;
  config.uiContentDir = TD_UI_CONTENT;
  config.repeatableLoads = true;
  td::BuildGameScene(scene, config);
  for (int i = 0; i < kFrameLimit && (td::SkinSnapshots::Instance == nullptr || !td::SkinSnapshots::Instance->done());
       ++i) {
    scene.Frame(kFrame);
  }
  Pass pass;
  if (const td::SkinSnapshots* snapshots = td::SkinSnapshots::Instance) {
    pass.icons = snapshots->iconsTaken();
    pass.frames = snapshots->framesTaken();
    pass.ms = snapshots->passSeconds() * 1000.0;
  }
  td::GameData::SetStorageDirectory(".");
  return pass;
}

/// Notes the round's first live frame.
struct RoundWatch {
  void OnLive(float) { live = true; }
  bool live = false;
};

/// A headless start of the game in DATADIR, as the binary makes it, until the menu shows (or,
/// on a first run, the first round goes live). Returns the wall-clock milliseconds, or -1.
double ColdStart(const std::string& dataDir, bool firstRun) {
  const double begin = Now();
  td::Scene scene;
  scene.AddSystem(std::make_unique<td::AudioSystem>(td::AudioSystem::CreateDevice(td::AudioOptions{.headless = true, .waveFile = {}})));
  scene.AddSystem(std::make_unique<td::TouchInput>());
  scene.AddSystem(std::make_unique<td::RenderSystem>(std::make_unique<td::NullRenderer>(), kWidth, kHeight));
  td::Options options;
  options.headless = true;
  options.offline = true;
  td::GameRun game(scene, options, dataDir, TD_BENCH_CONTENT, TD_UI_CONTENT);
  RoundWatch watch;
  td::IngameLogic::Instance->roundWentLive.Connect<&RoundWatch::OnLive>(&watch);
  double ms = -1.0;
  for (int i = 0; i < kFrameLimit; ++i) {
    game.Frame(kFrame);
    const bool menu = td::MainMenu::Instance != nullptr && td::MainMenu::Instance->menuHudShows > 0;
    if ((firstRun && watch.live) || (!firstRun && menu)) {
      ms = (Now() - begin) * 1000.0;
      break;
    }
  }
  td::IngameLogic::Instance->roundWentLive.Disconnect(&watch);
  if (!firstRun) return ms;
  // The returning player of the next start.
  td::GameData::data->cur_lvl_number = 3;
  td::GameData::data->Save(true);
  return ms;
}

}  // namespace

int main() {
  const std::string startData = MakeDataDir("snapshots-start");
  const Pass null = TakePictures(std::make_unique<td::NullRenderer>(), MakeDataDir("snapshots-null"));
  std::printf("null  icons=%d frames=%d ms=%.1f\n", null.icons, null.frames, null.ms);

  Pass gl;
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') setenv("SDL_VIDEODRIVER", "offscreen", 0);
  td::WindowConfig config;
  config.width = kWidth;
  config.height = kHeight;
  config.hidden = true;
  std::string error;
  auto window = td::GlWindow::Open(config, error);
  if (window) {
    if (auto backend = td::GlRenderer::Create()) gl = TakePictures(std::move(backend), MakeDataDir("snapshots-gl"));
    std::printf("gl    icons=%d frames=%d ms=%.1f\n", gl.icons, gl.frames, gl.ms);
  } else {
    std::printf("gl    skipped: %s\n", error.c_str());
  }

  const double firstRun = ColdStart(startData, true);
  const double returning = ColdStart(startData, false);
  std::printf(
      "cold start (headless): first run to the first round live %.1f ms, returning player to the menu %.1f ms\n",
      firstRun, returning);
  const Pass& reported = window ? gl : null;
  std::printf("snapshots icons=%d ms=%.1f cold_start_ms=%.1f\n", reported.icons, reported.ms,
              firstRun > returning ? firstRun : returning);
  return 0;
}
