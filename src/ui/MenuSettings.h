// MenuSettings: the settings screen and what its choices do. Sound and music volume and the
// control sensitivity (saved with the game); the graphics quality, vibration, screen shake,
// slow motion and the language (integer preferences next to the save, so a save reset keeps
// them). It chooses a device's first quality level and, on the first run of a capable device,
// steps the quality down while the frame rate stays low.
//
// Preferences: "quality" (0 high, 1 normal, 2 low), "vibration" (1 on, 0 off; off until the
// player turns it on), "shake" and "slowmo" (1 on, the default, 0 off), "language" (0 the
// device's, 1 English, 2 German).
#pragma once

#include <array>
#include <glm/vec4.hpp>
#include <string>

#include "platform/render/RenderBackend.h"
#include "platform/scene/Component.h"

namespace td {

class ActionRegistry;
class Label;
class Node;
class Slider;

class MenuSettings : public Component {
 public:
  /// The live settings of the game scene, or nullptr. Main thread only.
  static MenuSettings* Instance;

  static constexpr const char* kQualityKey = "quality";
  static constexpr const char* kVibrationKey = "vibration";
  static constexpr const char* kShakeKey = "shake";
  static constexpr const char* kSlowMotionKey = "slowmo";
  static constexpr const char* kLanguageKey = "language";

  static constexpr int kQualityLevels = 3;  ///< 0 "QualityHigh", 1 "QualityNormal", 2 "QualityLow"
  static constexpr int kLowQuality = 2;
  /// The far clip of a device that is held at low quality (world units).
  static constexpr float kLowDeviceFarClip = 220.0f;

  enum class Language { system = 0, english = 1, german = 2 };
  static constexpr int kLanguages = 3;

  // The automatic quality check.
  static constexpr int kCheckFrameRate = 50;  ///< frames a second a level must reach to be kept
  /// The check judges the frames since the quality last changed, the latest this many of them,
  /// by their median rate: one hitch among them changes nothing.
  static constexpr int kFrameWindow = 30;
  /// Fewer frames than this since the change (a very slow device): the check waits for more.
  static constexpr int kFrameWindowMin = 10;
  static constexpr float kCheckAgainDelay = 1.0f;  ///< seconds between two steps down
  static constexpr float kCheckMoreFramesDelay = 0.5f;
  static constexpr float kMenuCheckDelay = 1.5f;  ///< the menu's check after it shows

  static constexpr int kSelectSound = 3;
  static constexpr int kCloseSound = 2;

  /// A device that draws with OpenGL ES 3 or Metal; on the desktop, OpenGL 3.3 or later. A run
  /// that draws nothing (headless) counts as the desktop it runs on.
  static bool IsCapable(const GraphicsApi& api);
  /// The median frame rate of TIMES (COUNT unscaled frame times, seconds), each frame's rate
  /// being 1 / its time, truncated. 0 for no frames.
  static int MedianFrameRate(const float* times, int count);

  /// FRAMERATECHECK: the automatic lowering may run (interactive play only: never in a headless
  /// or scripted run, so those repeat). PRIVACYPAGE: the privacy policy page shipped with the game.
  /// RUNLANGUAGE: a language this run plays in over the saved choice (a code the game ships),
  /// until the player picks one on the screen; the saved choice is not touched for it.
  explicit MenuSettings(bool frameRateCheck = false, std::string privacyPage = "", std::string runLanguage = "");

  /// The buttons' and sliders' actions ("MenuSettings.SelectQuality" ...), before layouts load.
  static void RegisterActions(ActionRegistry& actions);

  /// Reads the preferences (choosing the first quality of this device when there is none),
  /// finds the screen's widgets and applies everything.
  void Awake() override;
  void OnDestroy() override;
  /// Collects frame times while the automatic check is on.
  void Update() override;

  /// Puts every control and every effect in line with the stored values.
  void UpdateSettings();
  void UpdateSnd(float value);
  void UpdateMsc(float value);
  void UpdateSens(float value);
  void SelectQuality();
  void SelectVibration();
  void SelectShake();
  void SelectSlowMotion();
  void SelectLanguage();
  /// Opens the privacy policy page in the browser (a warning where none can open it).
  void SelectGDPR();
  void SelectClose();
  /// The Controls panel over the card: every key and controller binding, and the finger's.
  void SelectControls();
  void SelectControlsBack();
  /// The Controls panel's text, one binding a line, in the language in use.
  static std::string ControlsText();
  /// Shows the screen Settings; OVERPAUSE: opened from the pause menu, to which closing returns.
  void Show(bool overPause = false);
  /// The automatic quality step: keeps the level when the frames since it was set ran at 50
  /// a second or more, else lowers it one step and checks again a second later.
  void CheckFPS();
  /// CheckFPS after DELAY seconds (a check already scheduled is replaced).
  void ScheduleCheckFPS(float delay);

  /// The frame rate of the last frame: 1 / its unscaled time, truncated.
  int GameFPS() const { return gameFps_; }
  bool capable() const { return capable_; }
  bool metal() const { return api_.kind == GraphicsApi::Kind::metal; }
  bool shakeOn() const { return shake_; }
  bool slowMotionOn() const { return slowMotion_; }
  /// The language shown as chosen: the run's when it plays in one (--language), else the saved one.
  Language language() const;
  /// The language code in use for LANGUAGE ("en", "de"; the device's for system).
  static std::string LanguageCode(Language language);

  // Widgets (not owned; nullptr when the screen lacks them).
  Label* text_quality = nullptr;
  Label* text_vibration = nullptr;
  Label* text_shake = nullptr;
  Label* text_slowmo = nullptr;
  Label* text_language = nullptr;
  Label* text_snd = nullptr;
  Label* text_msc = nullptr;
  Label* text_sens = nullptr;
  Slider* slider_snd = nullptr;
  Slider* slider_msc = nullptr;
  Slider* slider_sens = nullptr;
  Node* panel_controls = nullptr;
  Label* text_controls = nullptr;
  /// 0 "QualityHigh" and "On", 1 "QualityNormal" and "Off", 2 "QualityLow".
  std::array<glm::vec4, kQualityLevels> colors{glm::vec4(0.48f, 0.85f, 0.56f, 1.0f), glm::vec4(1.0f, 0.82f, 0.4f, 1.0f),
                                               glm::vec4(0.94f, 0.28f, 0.44f, 1.0f)};
  std::string loc_string;
  bool isCheckFPS = false;

  int privacyOpens = 0;  ///< the page was handed to a browser (tests)

 private:
  void Bind();
  void ReadPreferences();
  void ApplyLanguage();
  void SetSwitchLabel(Label* label, bool on);
  void SetValueLabel(Label* label, float value);
  void Store(const char* key, int value);
  void Save();
  void PlaySound(int id);

  bool overPause_ = false;
  bool frameRateCheck_;
  std::string privacyPage_;
  GraphicsApi api_;
  bool capable_ = true;
  bool shake_ = true;
  bool slowMotion_ = true;
  Language language_ = Language::system;  ///< the saved choice
  std::string runLanguage_;               ///< over the saved choice until the player picks one
  int gameFps_ = 0;
  std::array<float, kFrameWindow> frameTimes_{};
  int frameCount_ = 0;  ///< frames recorded since the quality last changed
};

}  // namespace td
