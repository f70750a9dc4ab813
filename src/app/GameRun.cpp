#include "app/GameRun.h"

#include <algorithm>

#include "app/Autoplay.h"
#include "app/GameScene.h"
#include "app/MenuScene.h"
#include "app/Replay.h"
#include "app/RunRecorder.h"
#include "core/GameData.h"
#include "meta/DaysManager.h"
#include "meta/NTPDate.h"
#include "meta/TimeServers.h"
#include "platform/input/InputScript.h"
#include "platform/input/KeyInput.h"
#include "platform/input/TouchInput.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderSystem.h"
#include "platform/resources/ResourceLoader.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/system/Localization.h"
#include "platform/system/Log.h"
#include "platform/system/RunTape.h"
#include "ui/MainMenu.h"
#include "ui/PauseMenu.h"

namespace td {
namespace {

AllocationCountFunction g_allocationCount = nullptr;

/// Sample room for an hour of frames at 60 a second; a longer run stops sampling.
constexpr size_t kFrameSamples = 60 * 60 * 60;

}  // namespace

std::string RunLanguage(const std::string& wanted, const std::string& tableDirectory) {
  if (wanted.empty()) return {};
  const std::vector<std::string> shipped = Localization::Shipped(tableDirectory);
  if (std::find(shipped.begin(), shipped.end(), wanted) != shipped.end()) return wanted;
  std::string names;
  for (const std::string& code : shipped) names += (names.empty() ? "" : ", ") + code;
  if (names.empty()) names = "none in " + tableDirectory;
  Log::Warning("--language %s: the game has no such language (it has %s); playing in English", wanted.c_str(),
               names.c_str());
  return Localization::kFallbackLanguage;
}

std::vector<TimeServer> TimeServersFor(const Options& options, const std::string& dataDir) {
  if (options.offline) return {};
  if (!options.ntpServer.empty()) {
    if (std::optional<TimeServer> server = TimeServers::Parse(options.ntpServer)) return {*server};
    return {};
  }
  if (options.headless) return {};
  return TimeServers::Load(dataDir + "/" + TimeServers::kFileName);
}

bool FrameRateCheckFor(const Options& options) {
  // Only a person playing in a window lets the settings judge the frame rate: a scripted run
  // (headless, the bot, replayed touches, a fixed number of frames) keeps its quality, and repeats.
  return !options.headless && options.autoplayRounds == 0 && options.inputScript.empty() && options.frames < 0;
}

void SetAllocationCounter(AllocationCountFunction count) { g_allocationCount = count; }
uint64_t AllocationsSoFar() { return g_allocationCount != nullptr ? g_allocationCount() : 0; }

/// Two systems around the physics world: the first notes the wall clock before each physics
/// step and before the interpolated poses are written, the second adds the time taken.
/// (Systems run in the order they were added.)
struct GameRun::PhysicsClock {
  double stepStart = 0.0;
  double frameSeconds = 0.0;
};

namespace {

class PhysicsClockStart : public SceneSystem {
 public:
  explicit PhysicsClockStart(std::shared_ptr<GameRun::PhysicsClock> clock) : clock_(std::move(clock)) {}
  void FixedStep(float) override { clock_->stepStart = Time::realtimeSinceStartup(); }
  void AfterFixedSteps() override { clock_->stepStart = Time::realtimeSinceStartup(); }

 private:
  std::shared_ptr<GameRun::PhysicsClock> clock_;
};

class PhysicsClockStop : public SceneSystem {
 public:
  explicit PhysicsClockStop(std::shared_ptr<GameRun::PhysicsClock> clock) : clock_(std::move(clock)) {}
  void FixedStep(float) override { Stop(); }
  void AfterFixedSteps() override { Stop(); }

 private:
  void Stop() { clock_->frameSeconds += Time::realtimeSinceStartup() - clock_->stepStart; }
  std::shared_ptr<GameRun::PhysicsClock> clock_;
};

}  // namespace

GameRun::GameRun(Scene& scene, const Options& options, const std::string& dataDir, const std::string& contentDir,
                 const std::string& uiContentDir, RunTape* tape, const DeviceClock* clock)
    : scene_(scene), options_(options), clock_(std::make_shared<PhysicsClock>()) {
  GameData::SetStorageDirectory(dataDir);
  scene.AddSystem(std::make_unique<PhysicsClockStart>(clock_));
  physics_ = &scene.AddSystem(std::make_unique<PhysicsWorld>());
  scene.AddSystem(std::make_unique<PhysicsClockStop>(clock_));
  // The loader comes before the game scene asks it for anything, so the tape sees every load.
  if (scene.GetSystem<ResourceLoader>() == nullptr) {
    scene.AddSystem(std::make_unique<ResourceLoader>(contentDir)).SetTape(tape);
  }
  render_ = scene.GetSystem<RenderSystem>();
  GameSceneConfig config;
  config.contentDir = contentDir;
  config.uiContentDir = uiContentDir;
  config.language = Localization::SystemLanguage();
  if (tape != nullptr && tape->playing()) config.language = tape->start().Setting("language").value_or(config.language);
  config.runLanguage = RunLanguage(options.language, uiContentDir + "/ui/loc");
  config.repeatableLoads = options.headless;
  // A replay asks the servers nothing (their replies are on the tape), but walks the same list.
  config.networkTime.servers =
      tape != nullptr && tape->playing() ? RecordedTimeServers(*tape) : TimeServersFor(options, dataDir);
  config.networkTime.repeatableReplies = options.headless;
  config.networkTime.tape = tape;
  config.networkTime.deviceClock = clock;
  // The frame-rate check judges the recorded steps in a replay as it did in the recorded run.
  config.qualityCheck = tape != nullptr && tape->playing() ? RecordedFrameRateCheck(*tape) : FrameRateCheckFor(options);
  Node& managers = BuildGameScene(scene, config);
  recorder_ = &managers.AddComponent<RunRecorder>(kFrameSamples);
  if (const char* button = MenuSceneOpener::ButtonFor(options.scene)) managers.AddComponent<MenuSceneOpener>(button);
  // Scripted touches and keys play the game as a player would: the menu, the skins, a round.
  if (!options.inputScript.empty()) {
    ScheduleInputScriptFile(options.inputScript, scene.GetSystem<TouchInput>(), scene.GetSystem<KeyInput>(), "game");
  }
  if (options.autoplayRounds > 0) {
    if (TouchInput* input = scene.GetSystem<TouchInput>()) {
      bot_ = &managers.AddComponent<Autoplay>(options.autoplayRounds, *input, options.seed);
    } else {
      Log::Warning("--autoplay: the scene has no touch input; the bot does not play");
    }
  }
}

GameRun::~GameRun() { End(); }

void GameRun::Frame(float seconds) {
  clock_->frameSeconds = 0.0;
  const uint64_t allocationsBefore = AllocationsSoFar();
  const double bulletBefore = physics_->bulletStepSeconds();
  const double begin = Time::realtimeSinceStartup();
  scene_.Frame(seconds);
  RunRecorder::FrameFigures figures;
  figures.frameMs = (Time::realtimeSinceStartup() - begin) * 1000.0;
  figures.allocations = AllocationsSoFar() - allocationsBefore;
  figures.physicsMs = clock_->frameSeconds * 1000.0;
  figures.bulletMs = (physics_->bulletStepSeconds() - bulletBefore) * 1000.0;
  figures.renderMs = render_ != nullptr ? render_->lastRenderSeconds() * 1000.0 : 0.0;
  recorder_->EndFrame(figures);
  ++frames_;
}

void GameRun::FocusGained() {
  if (DaysManager::Instance != nullptr) DaysManager::Instance->ntpDate->OnApplicationFocus(true);
}

void GameRun::FocusLost() {
  if (PauseMenu::Instance != nullptr) PauseMenu::Instance->PauseGame();
}

bool GameRun::Finished() const {
  if (PauseMenu::Instance != nullptr && PauseMenu::Instance->quitChosen()) return true;
  if (bot_ == nullptr) return false;
  if (bot_->done()) return true;
  const int64_t limit = kRoundFrameLimit * (static_cast<int64_t>(options_.autoplayRounds) + 1);
  if (frames_ > limit) {
    Log::Warning("autoplay: %d of %d rounds after %lld frames; the run ends", bot_->roundsPlayed(),
                 options_.autoplayRounds, static_cast<long long>(frames_));
    return true;
  }
  return false;
}

bool GameRun::End() {
  if (ended_) return true;
  ended_ = true;
  bool ok = true;
  if (MainMenu::Instance != nullptr) ok = MainMenu::Instance->OnApplicationQuit();
  if (!options_.report.empty()) {
    PlayReport report = recorder_->Report();
    if (bot_ != nullptr) report.upgrades_bought = bot_->upgradesBought();
    ok = WritePlayReport(options_.report, report) && ok;
  }
  return ok;
}

}  // namespace td
