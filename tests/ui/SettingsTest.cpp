// The settings on the whole game scene over save files in a temp folder: what survives a
// restart on the real preference store, the first quality of each kind of device, the frame
// rate check over a window of frames, vibration, the volumes, the camera's switches and the
// privacy page. The scene has a silent sound device (the volumes reach it), a vibration motor
// and a browser that record what they are given (no pad or browser in a test run).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/GameScene.h"
#include "control/CameraManager.h"
#include "control/CameraShakeSource.h"
#include "core/GameData.h"
#include "levels/LevelManager.h"
#include "media/HapticsManager.h"
#include "media/MusicManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/TouchInput.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/null/NullRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveStore.h"
#include "platform/system/HapticsSystem.h"
#include "platform/system/Localization.h"
#include "platform/system/UrlOpener.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "screens/UIAnimation.h"
#include "screens/UIManager.h"
#include "support/LogCapture.h"
#include "support/StepUntil.h"
#include "support/TempDir.h"
#include "ui/MainMenu.h"
#include "ui/MenuSettings.h"

namespace td {
namespace {

using Kind = GraphicsApi::Kind;

// Reports a motor, so pulses are sent to it, and counts them. Only the last pulse is kept, which
// is enough to tell a light tap from a success pulse by its length.
class RecordingMotor final : public HapticsDevice {
 public:
  const char* name() const override { return "recording"; }
  bool hasMotor() const override { return true; }
  void Rumble(const RumblePulse& pulse) override {
    ++pulses;
    last = pulse;
  }
  int pulses = 0;
  RumblePulse last;
};

// Answers true, as a browser that opened the page would, so the caller takes its success path
// while nothing leaves the test.
class RecordingBrowser final : public UrlOpener {
 public:
  bool OpenURL(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
  std::vector<std::string> opened;
};

// Builds the whole game scene on a folder of the caller's choice. Two games made one after the
// other on the same folder act as a restart. The scene owns the systems; the pointers below merely
// look into it and are valid as long as this object lives.
class SettingsGame {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  /// The game on DIR as DEVICE would draw it, started into the menu of a player past level 0.
  /// RUNLANGUAGE: the language of the run (--language), over the saved choice.
  SettingsGame(const std::string& dir, GraphicsApi device = {Kind::openGL, 3, 3}, bool qualityCheck = true,
               bool withBrowser = true, std::string runLanguage = "") {
    // The folder is a static setting and must be in place before the scene is built, because
    // GameData opens its files there.
    GameData::SetStorageDirectory(dir);
    scene.AddSystem(
        std::make_unique<AudioSystem>(AudioSystem::CreateDevice(AudioOptions{.headless = true, .waveFile = ""})));
    scene.AddSystem(std::make_unique<TouchInput>());
    auto motorOwned = std::make_unique<RecordingMotor>();
    // The plain pointer is taken before ownership moves into the haptics system; afterwards
    // motorOwned is empty.
    motor = motorOwned.get();
    scene.AddSystem(std::make_unique<HapticsSystem>(std::move(motorOwned)));
    // Without a browser the pointer stays null and the scene has no UrlOpener system, which is the
    // case the privacy test needs.
    if (withBrowser) browser = &scene.AddSystem(std::make_unique<RecordingBrowser>());
    // The null renderer draws nothing but reports the given graphics API, and the first quality is
    // chosen from that.
    render = &scene.AddSystem(std::make_unique<RenderSystem>(std::make_unique<NullRenderer>(device), 540, 960));
    GameSceneConfig config;
    config.contentDir = TD_TEST_CONTENT;
    config.uiContentDir = TD_CONTENT_DIR;
    config.repeatableLoads = true;
    config.qualityCheck = qualityCheck;
    config.runLanguage = std::move(runLanguage);
    BuildGameScene(scene, config);
    // These instances are fetched after BuildGameScene, which creates them.
    data = GameData::data;
    settings = MenuSettings::Instance;
    // Zero would send start-up straight into the first level. A number already saved by an earlier
    // run is left alone.
    if (data->cur_lvl_number == 0) data->cur_lvl_number = 4;  // the menu, not the first level
  }
  // Puts the static folder back, so a later test does not write into a temp folder that is gone.
  ~SettingsGame() { GameData::SetStorageDirectory("."); }

  /// Steps until the menu has shown (its frame-rate check is due 1.5 s later).
  bool ToMenu() {
    Frame(kFrame);  // start-up begins the way to the menu (play is blocked until it shows)
    return test::StepUntil([this] { Frame(kFrame); }, [] { return !MainMenu::Instance->blockStart; });
  }
  void Frame(float seconds) { scene.Frame(seconds); }
  /// SECONDS of frames at FPS frames a second.
  void Run(float fps, float seconds) {
    // Adding a half rounds to the nearest whole frame: 49 frames a second for 0.6 s is 29.4, so 29
    // frames. It also keeps a product just under a whole number from losing a frame.
    for (int i = 0; i < static_cast<int>(seconds * fps + 0.5f); ++i) Frame(1.0f / fps);
  }
  int quality() const { return data->settings_quality; }

  Scene scene;
  RenderSystem* render = nullptr;
  RecordingMotor* motor = nullptr;
  RecordingBrowser* browser = nullptr;
  GameData* data = nullptr;
  MenuSettings* settings = nullptr;
};

// Reads the text from the label on the screen, not from the language table, so it shows whether
// the screen was really relabelled. The path has to match the node names of the settings screen.
std::string TitleOfSettings() {
  const Node* title = UIManager::Screen(UIManager::id::Settings)->node().Find("Panel/Card/Title");
  return title->GetComponent<Label>()->text();
}

// Three stages: change every setting in one run, read the files directly, then start again and
// check that the values reach the parts that use them. Reading the files apart from the game tells
// a value that was not saved from one that was not applied.
TEST(SettingsStore, EverySettingSurvivesARestart) {
  TempDir dir;
  {
    SettingsGame game(dir.path());
    ASSERT_TRUE(game.ToMenu());
    MainMenu::Instance->SelectSettings();
    MenuSettings& s = *game.settings;
    // Through the sliders, as a finger would set them.
    s.slider_snd->SetValue(0.3f);
    s.slider_msc->SetValue(0.0f);
    s.slider_sens->SetValue(1.2f);
    EXPECT_EQ(s.text_snd->text(), "0.30");
    // Quality starts at 0 on this device, so two presses take it through 1 to 2, the low level.
    s.SelectQuality();
    s.SelectQuality();
    // One press each flips the switches from their first state: vibration goes from off to on,
    // shake and slow motion from on to off. That gives the stored 1, 0 and 0 below.
    s.SelectVibration();
    s.SelectShake();
    s.SelectSlowMotion();
    // The language moves from the device's own (0) through English (1) to German (2).
    s.SelectLanguage();
    s.SelectLanguage();
    EXPECT_EQ(Localization::Current()->language(), "de");
    EXPECT_EQ(TitleOfSettings(), "Einstellungen") << "the open screen relabels at once";
    s.SelectClose();
  }
  {
    // Opened after the game has ended, so these are the values on disk. The switches and choices
    // are in the preference file, the volumes and the sensitivity in the save file.
    PreferenceStore prefs(dir.File(GameData::kPreferenceFileName));
    const std::pair<const char*, int> stored[] = {
        {"quality", 2}, {"vibration", 1}, {"shake", 0}, {"slowmo", 0}, {"language", 2}};
    for (const auto& [key, value] : stored) EXPECT_EQ(prefs.GetInt(key), value) << key;
    SaveStore save(dir.File(GameData::kSaveFileName));
    // The fallback of -1 is none of the expected values, so a missing key fails the check, even
    // for the music volume of 0.
    EXPECT_FLOAT_EQ(save.LoadFloat("volume_sound", -1.0f), 0.3f);
    EXPECT_FLOAT_EQ(save.LoadFloat("volume_music", -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(save.LoadFloat("control_sensetivity", -1.0f), 1.2f);
  }
  SettingsGame again(dir.path());
  ASSERT_TRUE(again.ToMenu());
  EXPECT_EQ(again.quality(), 2);
  EXPECT_FALSE(again.settings->isCheckFPS) << "a stored quality is never checked again";
  EXPECT_EQ(again.render->settings().qualityLevel, RenderSettings::kQualityLow);
  EXPECT_TRUE(again.data->settings_vibration);
  EXPECT_TRUE(HapticsManager::Instance->vibration());
  EXPECT_FALSE(CameraManager::Instance->shakeEnabled());
  EXPECT_FALSE(CameraManager::Instance->slowMotionEnabled());
  EXPECT_EQ(Localization::Current()->language(), "de");
  EXPECT_EQ(TitleOfSettings(), "Einstellungen");
  EXPECT_EQ(again.settings->text_quality->text(), "Niedrig");
  EXPECT_FLOAT_EQ(again.settings->slider_snd->value(), 0.3f);
  // The saved volume has to reach the sound device as well as the slider; a slider at the right
  // place alone would prove nothing about what is heard.
  EXPECT_FLOAT_EQ(AudioSystem::Of(again.scene)->device().masterVolume(), 0.3f);
  EXPECT_FALSE(MusicManager::Instance->enabled()) << "music volume 0: the music waits, paused";
}

// The first run saves English. The second is given German and must use it without saving it. The
// third makes a pick of its own, which is saved and replaces the run's language.
TEST(SettingsStore, ARunsLanguageWinsOverTheSavedChoiceWithoutSavingItUntilThePlayerPicks) {
  TempDir dir;
  {
    SettingsGame game(dir.path());
    ASSERT_TRUE(game.ToMenu());
    game.settings->SelectLanguage();  // the device's -> English, saved
    ASSERT_EQ(game.data->preferences().GetInt(MenuSettings::kLanguageKey), 1);
  }
  {
    SettingsGame game(dir.path(), {Kind::openGL, 3, 3}, true, true, "de");
    ASSERT_TRUE(game.ToMenu());
    EXPECT_EQ(Localization::Current()->language(), "de");
    EXPECT_EQ(TitleOfSettings(), "Einstellungen");
    MenuSettings& s = *game.settings;
    EXPECT_EQ(s.language(), MenuSettings::Language::german) << "the screen shows the language in use";
    EXPECT_EQ(s.text_language->text(), Localization::Current()->Get("lang_de"));
    // A second of frames and then a forced save give the run's language every chance to slip into
    // the preferences, where the stored choice must still be 1.
    game.Run(60.0f, 1.0f);
    game.data->Save(true);
  }
  {
    PreferenceStore prefs(dir.File(GameData::kPreferenceFileName));
    EXPECT_EQ(prefs.GetInt(MenuSettings::kLanguageKey), 1) << "the saved choice is left as it was";
  }
  SettingsGame game(dir.path(), {Kind::openGL, 3, 3}, true, true, "de");
  ASSERT_TRUE(game.ToMenu());
  // The button steps on from the language shown, not from the one saved: German (2) wraps to the
  // device's (0). Stepping from the saved 1 would have ended at 2.
  game.settings->SelectLanguage();  // from German, as shown, to the device's: the player's pick now rules
  EXPECT_EQ(game.settings->language(), MenuSettings::Language::system);
  EXPECT_EQ(game.data->preferences().GetInt(MenuSettings::kLanguageKey), 0);
  EXPECT_EQ(Localization::Current()->language(), MenuSettings::LanguageCode(MenuSettings::Language::system));
}

struct DeviceCase {
  const char* what;
  GraphicsApi api;
  // Quality counts downwards: 0 is high, 1 normal and 2 low.
  int firstQuality;
  // Kept apart from firstQuality because one does not follow from the other: Metal starts at 0
  // like desktop OpenGL 3.3, yet is not lowered.
  bool lowersWhenSlow;
};

TEST(SettingsQuality, EachDeviceStartsAtItsOwnLevelAndOnlyCapableOnesAreLoweredBySlowFrames) {
  const DeviceCase cases[] = {
      {"desktop OpenGL 3.3", {Kind::openGL, 3, 3}, 0, true},  {"desktop OpenGL 4.6", {Kind::openGL, 4, 6}, 0, true},
      {"desktop OpenGL 3.2", {Kind::openGL, 3, 2}, 2, false}, {"OpenGL ES 3.0", {Kind::openGLES, 3, 0}, 0, true},
      {"OpenGL ES 2.0", {Kind::openGLES, 2, 0}, 2, false},    {"Metal", {Kind::metal, 0, 0}, 0, false},
  };
  for (const DeviceCase& c : cases) {
    TempDir dir;
    SettingsGame game(dir.path(), c.api);
    ASSERT_TRUE(game.ToMenu()) << c.what;
    EXPECT_EQ(game.quality(), c.firstQuality) << c.what;
    EXPECT_EQ(game.data->preferences().GetInt("quality"), c.firstQuality) << c.what << ": stored at once";
    // The check is due 1.5 s after the menu shows, and 30 frames a second is below the 50 it asks
    // for, so two seconds are enough for a first step down.
    game.Run(30.0f, 2.0f);  // slow frames past the menu's check
    // A greater number is a lower quality. The check asks whether any step was taken, not how
    // many.
    EXPECT_EQ(game.quality() > c.firstQuality, c.lowersWhenSlow) << c.what;
    if (c.firstQuality == MenuSettings::kLowQuality) {
      // Held at low: the button keeps it there, and the far clip is cut.
      game.settings->SelectQuality();
      EXPECT_EQ(game.quality(), MenuSettings::kLowQuality) << c.what;
      EXPECT_EQ(game.settings->text_quality->text(), "Low") << c.what;
      EXPECT_FLOAT_EQ(CameraManager::Instance->Cameras[0]->farClipPlane, MenuSettings::kLowDeviceFarClip) << c.what;
    }
  }
}

TEST(SettingsQuality, TheButtonCyclesThreeLevelsThatEachDrawDifferently) {
  TempDir dir;
  SettingsGame game(dir.path());
  ASSERT_TRUE(game.ToMenu());
  const char* labels[] = {"Normal", "Low", "High"};
  const int engine[] = {RenderSettings::kQualityNormal, RenderSettings::kQualityLow, RenderSettings::kQualityHigh};
  // Starting at 0, the presses give 1, 2 and then 0 again, which is the order of the labels above.
  for (int i = 0; i < 3; ++i) {
    game.settings->SelectQuality();
    EXPECT_EQ(game.settings->text_quality->text(), labels[i]);
    EXPECT_EQ(game.render->settings().qualityLevel, engine[i]) << "high and normal are no longer one engine level";
    // The label's colour is looked up with the same number as the quality, so colors needs an
    // entry for each of the three levels.
    EXPECT_EQ(game.settings->text_quality->color, game.settings->colors[static_cast<size_t>(game.quality())]);
  }
}

struct FrameRateCase {
  const char* what;
  int startQuality;  ///< set before the menu's check (as if stepped down already)
  float fps;         ///< the menu's frames
  float hitchFps;    ///< one frame among them at this rate (0: none)
  int qualityAfter;  ///< once the check has had its say
};

// The check takes a quality one step down at a time while the frame rate is below 50, and ends for
// good once the rate is high enough or the lowest level is reached. The rows put the rate on both
// sides of the limit, add a single hitch, and start at the lowest level.
TEST(SettingsQuality, TheFrameRateCheckJudgesAWindowOfFrames) {
  const FrameRateCase cases[] = {
      {"49 a second lowers one step a second", 0, 49.0f, 0.0f, 2},
      {"50 a second ends the check", 0, 50.0f, 0.0f, 0},
      {"one hitch among fast frames changes nothing", 0, 60.0f, 4.0f, 0},
      {"at low a slow rate ends the check", 2, 20.0f, 0.0f, 2},
  };
  for (const FrameRateCase& c : cases) {
    TempDir dir;
    SettingsGame game(dir.path());
    ASSERT_TRUE(game.settings->isCheckFPS) << c.what << ": a first run";
    // Set before the menu shows, since the check begins after that.
    game.data->settings_quality = c.startQuality;
    ASSERT_TRUE(game.ToMenu());
    game.Run(c.fps, 1.0f);
    // At 4 frames a second this one frame lasts 0.25 s, long enough to count as a bad hitch, and
    // fast frames surround it.
    if (c.hitchFps > 0.0f) game.Frame(1.0f / c.hitchFps);
    // Together with the second above this makes 1.6 s, just past the check at 1.5 s but too early
    // for a second step, so the slow case can be caught at quality 1.
    game.Run(c.fps, 0.6f);  // the menu's check has come (1.5 s after it showed)
    if (c.qualityAfter == 2 && c.startQuality == 0) {
      EXPECT_EQ(game.quality(), 1) << c.what << ": one step at the first check";
      EXPECT_EQ(game.data->preferences().GetInt("quality"), 1) << c.what;
    }
    // Three more seconds leave room for the step from 1 to 2 and for the check to end itself
    // there.
    game.Run(c.fps, 3.0f);
    EXPECT_EQ(game.quality(), c.qualityAfter) << c.what;
    EXPECT_FALSE(game.settings->isCheckFPS) << c.what << ": the check is over";
    // A rate of 20 would lower the quality if the check were still running. This matters most for
    // the rows that ended at 0, where there is still room to go down.
    game.Run(20.0f, 3.0f);
    EXPECT_EQ(game.quality(), c.qualityAfter) << c.what << ": and stays over";
  }
}

TEST(SettingsQuality, ARunWithoutTheCheckKeepsItsQualityOnSlowFrames) {
  TempDir dir;
  SettingsGame game(dir.path(), {Kind::openGL, 3, 3}, false);  // headless or scripted
  ASSERT_TRUE(game.ToMenu());
  // Ten frames a second is far below the limit, and five seconds are well past the time of the
  // first check, so an active check would have lowered the quality.
  game.Run(10.0f, 5.0f);
  EXPECT_EQ(game.quality(), 0);
}

TEST(SettingsQuality, TheMedianFrameRateOfAWindow) {
  // Frame times a float holds exactly, so each frame's rate is exact too.
  const float steady[] = {1.0f / 64, 1.0f / 64, 1.0f / 64};
  // The median ignores the half-second frame: the rates are 64, 2, 64 and 64, giving 64. The mean
  // would be about 7, because four frames took 0.55 s.
  const float hitch[] = {1.0f / 64, 0.5f, 1.0f / 64, 1.0f / 64};
  // With an even count there are two middle rates, 64 and 32, and the slower one is taken.
  const float halves[] = {1.0f / 64, 1.0f / 64, 1.0f / 32, 1.0f / 32};
  EXPECT_EQ(MenuSettings::MedianFrameRate(steady, 3), 64);
  EXPECT_EQ(MenuSettings::MedianFrameRate(hitch, 4), 64);
  EXPECT_EQ(MenuSettings::MedianFrameRate(halves, 4), 32) << "half slow counts as slow";
  // A window with no frames gives 0, whatever the array holds.
  EXPECT_EQ(MenuSettings::MedianFrameRate(steady, 0), 0);
}

TEST(SettingsVibration, TurningItOnGivesOnePulseOffNoneAndOffDropsEveryPulse) {
  TempDir dir;
  SettingsGame game(dir.path());
  ASSERT_TRUE(game.ToMenu());
  HapticsManager& haptics = *HapticsManager::Instance;
  EXPECT_FALSE(game.data->settings_vibration) << "off until the player turns it on";
  // Pulses are compared with a count taken here, so any given during start-up do not matter.
  const int before = game.motor->pulses;
  haptics.Heavy();
  EXPECT_EQ(game.motor->pulses, before) << "off: nothing reaches the motor";
  game.settings->SelectVibration();
  // The press's light tap came while the switch was still off; the pulse that says "on" is felt.
  EXPECT_EQ(game.motor->pulses, before + 1);
  EXPECT_EQ(haptics.successPulses, 1);
  EXPECT_EQ(game.motor->last.milliseconds, HapticsManager::kSuccess.milliseconds);
  EXPECT_EQ(game.settings->text_vibration->text(), "On");
  haptics.Heavy();
  EXPECT_EQ(game.motor->pulses, before + 2);
  // The press gives its light tap before the switch goes off, so the tap still reaches the motor.
  // That is why the last pulse is the light one, and why a new count is taken below.
  game.settings->SelectVibration();
  EXPECT_EQ(haptics.successPulses, 1) << "turning it off gives none";
  EXPECT_EQ(game.motor->last.milliseconds, HapticsManager::kLight.milliseconds) << "only the press's tap";
  const int whenOff = game.motor->pulses;
  haptics.Heavy();
  haptics.Failure();
  EXPECT_EQ(game.motor->pulses, whenOff);
  EXPECT_EQ(game.settings->text_vibration->text(), "Off");
}

TEST(SettingsVolumes, SoundZeroMutesTheEffectsButNotTheMusicAndMusicZeroPausesIt) {
  TempDir dir;
  SettingsGame game(dir.path());
  ASSERT_TRUE(game.ToMenu());
  MenuSettings& s = *game.settings;
  // The update methods are called directly here, as a slider would call them with its new value.
  // The sound volume is the device's master volume, and the music is switched separately.
  s.UpdateSnd(0.0f);
  EXPECT_FLOAT_EQ(AudioSystem::Of(game.scene)->device().masterVolume(), 0.0f);
  EXPECT_TRUE(MusicManager::Instance->enabled()) << "music is exempt from the master volume";
  s.UpdateMsc(0.0f);
  EXPECT_FALSE(MusicManager::Instance->enabled());
  // Raising the volume from 0 must start the paused music again, not just store the number.
  s.UpdateMsc(0.5f);
  EXPECT_TRUE(MusicManager::Instance->enabled());
  EXPECT_EQ(s.text_msc->text(), "0.50");
  s.UpdateSens(0.8f);
  EXPECT_FLOAT_EQ(game.data->control_sensetivity, 0.8f);
}

// The pass with both switches left on proves that the impulse and the slow motion really happen;
// without it the pass with them off could succeed for the wrong reason.
TEST(SettingsCamera, ShakeAndSlowMotionOffMeanNeitherHappens) {
  for (const bool off : {false, true}) {
    TempDir dir;
    SettingsGame game(dir.path());
    ASSERT_TRUE(game.ToMenu());
    if (off) {
      game.settings->SelectShake();
      game.settings->SelectSlowMotion();
    }
    CameraManager& camera = *CameraManager::Instance;
    // The size is asserted first because the lines below use index 1.
    ASSERT_GT(camera.cam_impulse.size(), 1u);
    camera.Impulse(1);
    EXPECT_EQ(camera.cam_impulse[1]->active(), !off);
    // The time scale changes within the call, so it is read without stepping a frame: 0.3 when
    // allowed, 1 when switched off.
    camera.SlowMoActivate(1.0f, 0.3f);
    EXPECT_FLOAT_EQ(Time::timeScale(), off ? 1.0f : 0.3f);
    if (!off) {
      // Switched off halfway: the shake stops and time runs at its pace again.
      game.settings->SelectShake();
      game.settings->SelectSlowMotion();
      // Turning the switches off must also end what is already running, otherwise time would stay
      // at 0.3 until the slow motion ran out.
      EXPECT_FALSE(camera.cam_impulse[1]->active());
      EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    }
  }
}

// The first game has a browser and the second has none. The inner scope ends the first before the
// second is built on the same folder.
TEST(SettingsPrivacy, ThePageShippedWithTheGameOpensInTheBrowserOrAWarningSaysWhereItIs) {
  TempDir dir;
  {
    SettingsGame game(dir.path());
    game.settings->SelectGDPR();
    ASSERT_EQ(game.browser->opened.size(), 1u);
    const std::string& url = game.browser->opened[0];
    ASSERT_EQ(url.rfind("file:///", 0), 0u) << url;
    std::ifstream page(url.substr(7));
    std::stringstream text;
    text << page.rdbuf();
    // This also fails when the file cannot be opened, since the text is then empty.
    EXPECT_NE(text.str().find("collects nothing"), std::string::npos) << "an honest page, on this machine";
  }
  // The capture starts before the game is built and outlives it, so the warning cannot be missed.
  LogCapture log;
  SettingsGame headless(dir.path(), {Kind::openGL, 3, 3}, true, false);
  headless.settings->SelectGDPR();
  // The counter stays at 0 when nothing could be opened; the press is answered by the warning
  // alone.
  EXPECT_EQ(headless.settings->privacyOpens, 0);
  EXPECT_TRUE(log.Contains("no browser can open the privacy policy")) << "and it names the page";
  EXPECT_TRUE(log.Contains("privacy.html"));
}

}  // namespace
}  // namespace td
