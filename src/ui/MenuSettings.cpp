/*
 * Loads the player's settings, applies them to rendering, camera, sound, music, haptics and
 * language, and runs the Settings screen that changes them. Quality, vibration, volumes and
 * sensitivity live in GameData, while shake, slow motion and language are held here, so
 * GameData::data must exist before Awake. A press on a setting changes the value, stores it, calls
 * UpdateSettings to push everything out again, and saves. Apart from the screen, Update gathers
 * frame times and CheckFPS uses them to lower the quality one level at a time.
 */
#include "ui/MenuSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "control/CameraManager.h"
#include "control/ControlManager.h"
#include "control/KeyBindings.h"
#include "core/GameData.h"
#include "media/AudioManager.h"
#include "media/HapticsManager.h"
#include "media/MusicManager.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"
#include "platform/system/Assert.h"
#include "platform/system/Localization.h"
#include "platform/system/Log.h"
#include "platform/system/UrlOpener.h"
#include "platform/ui/ActionRegistry.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "round/PerfectLogic.h"
#include "screens/GameHUD.h"
#include "screens/UIAnimation.h"
#include "screens/UIManager.h"
#include "ui/MainMenu.h"
#include "ui/PauseMenu.h"

namespace td {
namespace {

// Indexed by settings_quality, from best to lowest: CheckFPS adds 1 to go down a level.
constexpr const char* kQualityTerms[MenuSettings::kQualityLevels] = {"QualityHigh", "QualityNormal", "QualityLow"};
// Indexed by the number of the Language value, which is also what the preference stores.
// Reordering either one would change the meaning of choices already saved.
constexpr const char* kLanguageTerms[MenuSettings::kLanguages] = {"lang_system", "lang_en", "lang_de"};

// The method is a template argument, so the lambda needs no capture; it finds the live instance at
// each call and drops the value if there is none.
template <void (MenuSettings::*Action)(float)>
void RegisterValueAction(ActionRegistry& actions, const char* name) {
  actions.RegisterValue(name, [](float value) {
    if (MenuSettings::Instance != nullptr) (MenuSettings::Instance->*Action)(value);
  });
}

// A missing card, node or component all end in nullptr, so Bind can look up every widget without
// checks and the users of the pointers test them instead.
template <class T>
T* Widget(Node* card, const char* path) {
  Node* node = card != nullptr ? card->Find(path) : nullptr;
  return node != nullptr ? node->GetComponent<T>() : nullptr;
}

// Without a localization table the term key itself becomes the text, so a label still shows
// something.
std::string Term(std::string_view term) {
  Localization* table = Localization::Current();
  return table != nullptr ? table->Get(term) : std::string(term);
}

/// Every label of the screens with a term key shows it again, in the language now in use.
void RefreshTermLabels() {
  if (UIManager::Instance == nullptr) return;
  std::vector<Label*> labels;
  UIManager::Instance->node().GetComponentsInChildren(labels, true);
  for (Label* label : labels) {
    // The key is copied before the call, so SetTerm does not read from the label's own storage
    // while replacing it.
    if (!label->term().empty()) label->SetTerm(std::string(label->term()));
  }
}

}  // namespace

MenuSettings* MenuSettings::Instance = nullptr;

// Decides whether the device may choose its quality or is held at the lowest. OpenGL needs 3.3:
// 3.2 fails, while 4.0 passes on its major number alone. Running with no graphics API counts as
// capable.
bool MenuSettings::IsCapable(const GraphicsApi& api) {
  switch (api.kind) {
    case GraphicsApi::Kind::none: return true;
    case GraphicsApi::Kind::metal: return true;
    case GraphicsApi::Kind::openGLES: return api.major >= 3;
    case GraphicsApi::Kind::openGL: return api.major > 3 || (api.major == 3 && api.minor >= 3);
  }
  return false;
}

// Turns each frame time into whole frames a second and picks the median, so a few very long frames
// do not decide the result. Times of 0.015, 0.019, 0.033 and 0.06 give 66, 52, 30 and 16; the
// index is (4 - 1) / 2 = 1, so the answer is 30. The order of the times does not matter, which
// lets the caller pass its ring buffer as it is. A time of zero or less counts as a rate of 0.
int MenuSettings::MedianFrameRate(const float* times, int count) {
  if (count <= 0) return 0;
  std::array<int, kFrameWindow> rates{};
  const int n = std::min(count, kFrameWindow);
  for (int i = 0; i < n; ++i) {
    const float t = times[i];
    rates[static_cast<size_t>(i)] = t > 0.0f ? static_cast<int>(1.0f / t) : 0;
  }
  // The lower middle for an even count: a window split half and half between fast and slow
  // frames is judged slow.
  const auto middle = rates.begin() + (n - 1) / 2;
  // Only the middle element has to be in its sorted place, so a full sort is not needed.
  std::nth_element(rates.begin(), middle, rates.begin() + n);
  return *middle;
}

std::string MenuSettings::LanguageCode(Language language) {
  switch (language) {
    case Language::english: return "en";
    case Language::german: return "de";
    case Language::system: break;
  }
  return Localization::SystemLanguage();
}

// A non-empty runLanguage is a language code that wins over the stored preference until the player
// picks a language.
MenuSettings::MenuSettings(bool frameRateCheck, std::string privacyPage, std::string runLanguage)
    : frameRateCheck_(frameRateCheck), privacyPage_(std::move(privacyPage)), runLanguage_(std::move(runLanguage)) {}

// The language to show on the button. A run language that is neither English nor German is
// reported as system, although ApplyLanguage still tries the code itself.
MenuSettings::Language MenuSettings::language() const {
  if (runLanguage_.empty()) return language_;
  for (const Language named : {Language::english, Language::german}) {
    if (LanguageCode(named) == runLanguage_) return named;
  }
  return Language::system;
}

void MenuSettings::RegisterActions(ActionRegistry& actions) {
  RegisterAction<&MenuSettings::SelectQuality>(actions, "MenuSettings.SelectQuality");
  RegisterAction<&MenuSettings::SelectVibration>(actions, "MenuSettings.SelectVibration");
  RegisterAction<&MenuSettings::SelectShake>(actions, "MenuSettings.SelectShake");
  RegisterAction<&MenuSettings::SelectSlowMotion>(actions, "MenuSettings.SelectSlowMotion");
  RegisterAction<&MenuSettings::SelectLanguage>(actions, "MenuSettings.SelectLanguage");
  RegisterAction<&MenuSettings::SelectGDPR>(actions, "MenuSettings.SelectGDPR");
  RegisterAction<&MenuSettings::SelectClose>(actions, "MenuSettings.SelectClose");
  RegisterAction<&MenuSettings::SelectControls>(actions, "MenuSettings.SelectControls");
  RegisterAction<&MenuSettings::SelectControlsBack>(actions, "MenuSettings.SelectControlsBack");
  RegisterValueAction<&MenuSettings::UpdateSnd>(actions, "MenuSettings.UpdateSnd");
  RegisterValueAction<&MenuSettings::UpdateMsc>(actions, "MenuSettings.UpdateMsc");
  RegisterValueAction<&MenuSettings::UpdateSens>(actions, "MenuSettings.UpdateSens");
}

// The order matters: the graphics API decides capable_, which ReadPreferences needs for the
// default quality; the language must be known before ApplyLanguage; and UpdateSettings comes last
// because it fills the bound labels with terms from the chosen language.
void MenuSettings::Awake() {
  Instance = this;
  if (RenderSystem* render = scene().GetSystem<RenderSystem>()) api_ = render->backend().api();
  capable_ = IsCapable(api_);
  Bind();
  ReadPreferences();
  ApplyLanguage();
  UpdateSettings();
}

void MenuSettings::OnDestroy() {
  // Cleared only if it still points here, so a newer instance that has taken over stays
  // registered.
  if (Instance == this) Instance = nullptr;
}

void MenuSettings::Bind() {
  UIAnimation* screen = UIManager::Screen(UIManager::id::Settings);
  Node* card = screen != nullptr ? screen->node().Find("Panel/Card") : nullptr;
  if (card == nullptr) {
    Log::Warning("settings: the Settings screen has no card; the settings apply without a screen");
    return;
  }
  text_snd = Widget<Label>(card, "Sound/Value");
  text_msc = Widget<Label>(card, "Music/Value");
  text_sens = Widget<Label>(card, "Sensitivity/Value");
  slider_snd = Widget<Slider>(card, "Sound/Slider");
  slider_msc = Widget<Slider>(card, "Music/Slider");
  slider_sens = Widget<Slider>(card, "Sensitivity/Slider");
  text_quality = Widget<Label>(card, "Quality/Button/Text");
  text_vibration = Widget<Label>(card, "Vibration/Button/Text");
  text_shake = Widget<Label>(card, "Shake/Button/Text");
  text_slowmo = Widget<Label>(card, "SlowMotion/Button/Text");
  text_language = Widget<Label>(card, "Language/Button/Text");
  panel_controls = card->Find("ControlsPanel");
  text_controls = Widget<Label>(card, "ControlsPanel/List");
  // The sensitivity slider spans what the touch input makes of it (the ring's size stops
  // changing outside this range).
  if (slider_sens != nullptr) slider_sens->SetRange(ControlManager::kSensitivityLow, ControlManager::kSensitivityHigh);
}

// Fills in the settings from the store and replaces values out of range. A bad quality or language
// number is corrected in memory with a warning; the stored number stays until the next choice
// overwrites it.
void MenuSettings::ReadPreferences() {
  GameData* data = GameData::data;
  TD_ASSERT(data != nullptr);
  PreferenceStore& prefs = data->preferences();
  if (prefs.HasKey(kQualityKey)) {
    data->settings_quality = std::clamp(prefs.GetInt(kQualityKey), 0, kLowQuality);
    if (data->settings_quality != prefs.GetInt(kQualityKey)) {
      Log::Warning("settings: preference quality %d is no level; %d is used", prefs.GetInt(kQualityKey),
                   data->settings_quality);
    }
  } else if (capable_) {
    // With no stored quality, a capable device starts at the best level and turns the frame-rate
    // check on. Storing the key here means that a later start which finds it takes the branch
    // above and does not turn the check on.
    Store(kQualityKey, 0);
    data->settings_quality = 0;
    isCheckFPS = true;
  } else {
    Store(kQualityKey, kLowQuality);
    data->settings_quality = kLowQuality;
  }
  if (prefs.HasKey(kVibrationKey)) {
    // Only a stored 1 means on, whereas shake and slow motion below take any number but 0 as on.
    data->settings_vibration = prefs.GetInt(kVibrationKey) == 1;
  } else {
    Store(kVibrationKey, 0);
    data->settings_vibration = false;
  }
  // The additions: absent means the default, and nothing is stored until the player chooses.
  shake_ = !prefs.HasKey(kShakeKey) || prefs.GetInt(kShakeKey) != 0;
  slowMotion_ = !prefs.HasKey(kSlowMotionKey) || prefs.GetInt(kSlowMotionKey) != 0;
  const int language = prefs.HasKey(kLanguageKey) ? prefs.GetInt(kLanguageKey) : 0;
  language_ = language >= 0 && language < kLanguages ? static_cast<Language>(language) : Language::system;
  if (static_cast<int>(language_) != language) {
    Log::Warning("settings: preference language %d is none of the game's; the device's is used", language);
  }
}

// Switches the table to the run's language if one is set, else to the preference. Labels without a
// term key are not reached by the refresh, so both callers run UpdateSettings afterwards to
// rewrite the ones this screen fills itself.
void MenuSettings::ApplyLanguage() {
  Localization* table = Localization::Current();
  if (table == nullptr) return;
  const std::string before = table->language();
  const std::string code = runLanguage_.empty() ? LanguageCode(language_) : runLanguage_;
  if (!table->Use(code)) table->Use(Localization::kFallbackLanguage);  // one the game lacks
  // Compared after the fallback, so a code that ends in the language already in use causes no
  // refresh.
  if (table->language() == before) return;
  RefreshTermLabels();
  if (PerfectLogic::Instance != nullptr) PerfectLogic::Instance->RefreshPerfectLang();
}

// Pushes the current values to every system and label that is present. It stores and saves
// nothing, so it can be called whenever the screen or the menu needs the settings applied again.
void MenuSettings::UpdateSettings() {
  GameData& data = *GameData::data;
  // The clamped copy keeps the array lookups below in range whatever GameData holds.
  const int quality = std::clamp(data.settings_quality, 0, kLowQuality);
  RenderSystem* render = scene().GetSystem<RenderSystem>();
  if (capable_) {
    loc_string = Term(kQualityTerms[quality]);
    // Each level draws differently (RenderSettings: anti-aliasing, then the shadows' quality).
    if (render != nullptr) render->settings().qualityLevel = quality;
  } else {
    // A device that is not capable gets the lowest level whatever number is stored.
    loc_string = Term(kQualityTerms[kLowQuality]);
    if (CameraManager::Instance != nullptr) CameraManager::Instance->SetDistance(kLowDeviceFarClip);
    if (render != nullptr) render->settings().qualityLevel = RenderSettings::kQualityLow;
  }
  if (text_quality != nullptr) {
    text_quality->SetText(loc_string);
    text_quality->color = colors[static_cast<size_t>(quality)];
  }
  SetSwitchLabel(text_vibration, data.settings_vibration);
  SetSwitchLabel(text_shake, shake_);
  SetSwitchLabel(text_slowmo, slowMotion_);
  if (text_language != nullptr) {
    // Uses language() and not language_, so the button names the run's language while one is in
    // force.
    loc_string = Term(kLanguageTerms[static_cast<int>(language())]);
    text_language->SetText(loc_string);
  }
  // Sound, effects and the camera are optional: a check scene may have none of them.
  if (HapticsManager::Instance != nullptr) HapticsManager::Instance->SetVibration(data.settings_vibration);
  if (CameraManager* camera = CameraManager::Instance) {
    camera->SetShakeEnabled(shake_);
    camera->SetSlowMotionEnabled(slowMotion_);
  }
  if (AudioManager::Instance != nullptr) AudioManager::Instance->RefreshSoundVolume();
  if (MusicManager::Instance != nullptr) MusicManager::Instance->RefreshMusicVolume();
  const float sound = data.volume_sound, music = data.volume_music, sensitivity = data.control_sensetivity;
  // Set without notifying, so showing the stored values does not come back through UpdateSnd,
  // UpdateMsc and UpdateSens as if the player had moved the sliders.
  if (slider_snd != nullptr) slider_snd->SetValueWithoutNotify(sound);
  if (slider_msc != nullptr) slider_msc->SetValueWithoutNotify(music);
  if (slider_sens != nullptr) slider_sens->SetValueWithoutNotify(sensitivity);
  SetValueLabel(text_snd, sound);
  SetValueLabel(text_msc, music);
  SetValueLabel(text_sens, sensitivity);
}

// Overwrites loc_string, the text buffer shared with UpdateSettings, so its content must be used
// before the next switch label is set.
void MenuSettings::SetSwitchLabel(Label* label, bool on) {
  if (label == nullptr) return;
  loc_string = Term(on ? "On" : "Off");
  label->SetText(loc_string);
  label->color = colors[on ? 0 : 1];
}

// Shows two decimals, so 0.5 reads "0.50"; text longer than 15 characters is cut to fit the
// buffer.
void MenuSettings::SetValueLabel(Label* label, float value) {
  if (label == nullptr) return;
  char text[16];
  std::snprintf(text, sizeof(text), "%.2f", static_cast<double>(value));
  label->SetText(text);
}

// Runs for each value the slider reports, so it changes only GameData, the label and the volume.
// Nothing is saved until SelectClose or another setting's press does so; UpdateMsc and UpdateSens
// work the same way.
void MenuSettings::UpdateSnd(float value) {
  GameData::data->volume_sound = value;
  SetValueLabel(text_snd, value);
  if (AudioManager::Instance != nullptr) AudioManager::Instance->RefreshSoundVolume();
}

void MenuSettings::UpdateMsc(float value) {
  GameData::data->volume_music = value;
  SetValueLabel(text_msc, value);
  if (MusicManager::Instance != nullptr) MusicManager::Instance->RefreshMusicVolume();
}

void MenuSettings::UpdateSens(float value) {
  // Taken by the touch input the next time it prepares its controls.
  GameData::data->control_sensetivity = value;
  SetValueLabel(text_sens, value);
}

void MenuSettings::SelectQuality() {
  PlaySound(kSelectSound);
  GameData& data = *GameData::data;
  // Steps to the next level and wraps around: with three levels, 2 becomes (2 + 1) % 3 = 0. A
  // device that is not capable stays at the lowest.
  data.settings_quality = capable_ ? (data.settings_quality + 1) % kQualityLevels : kLowQuality;
  Store(kQualityKey, data.settings_quality);
  // Drops the frame times gathered so far, since they were measured at the old level.
  frameCount_ = 0;
  UpdateSettings();
  Save();
}

void MenuSettings::SelectVibration() {
  PlaySound(kSelectSound);
  GameData& data = *GameData::data;
  data.settings_vibration = !data.settings_vibration;
  Store(kVibrationKey, data.settings_vibration ? 1 : 0);
  if (HapticsManager* haptics = HapticsManager::Instance) {
    // The switch first, so the pulse that says "on" is felt.
    haptics->SetVibration(data.settings_vibration);
    if (data.settings_vibration) haptics->Success();
  }
  UpdateSettings();
  Save();
}

void MenuSettings::SelectShake() {
  PlaySound(kSelectSound);
  shake_ = !shake_;
  // Once the key exists, the default of "on" no longer applies and the stored choice decides at
  // the next start.
  Store(kShakeKey, shake_ ? 1 : 0);
  UpdateSettings();
  Save();
}

void MenuSettings::SelectSlowMotion() {
  PlaySound(kSelectSound);
  slowMotion_ = !slowMotion_;
  Store(kSlowMotionKey, slowMotion_ ? 1 : 0);
  UpdateSettings();
  Save();
}

void MenuSettings::SelectLanguage() {
  PlaySound(kSelectSound);
  // From the one shown: the player's pick replaces the run's language, and is saved.
  language_ = static_cast<Language>((static_cast<int>(language()) + 1) % kLanguages);
  // Cleared after language() has been read above, which depends on it, and before ApplyLanguage,
  // which would otherwise apply the run's language again. With a run language of "en" and German
  // stored, the step starts from English, the language shown, and so picks German.
  runLanguage_.clear();
  Store(kLanguageKey, static_cast<int>(language_));
  ApplyLanguage();
  UpdateSettings();
  Save();
}

// Opens the local privacy page in the browser. The file calls take an error_code, so a bad path
// ends in the warning and not in an exception.
void MenuSettings::SelectGDPR() {
  PlaySound(kSelectSound);
  std::error_code error;
  const std::filesystem::path page = std::filesystem::absolute(privacyPage_, error);
  if (privacyPage_.empty() || error || !std::filesystem::is_regular_file(page, error)) {
    Log::Warning("settings: the privacy policy page '%s' is missing", privacyPage_.c_str());
    return;
  }
  UrlOpener* browser = UrlOpener::Of(scene());
  // The path was made absolute above because a file URL has no working directory to resolve a
  // relative one.
  const std::string url = "file://" + page.string();
  if (browser == nullptr) {
    Log::Warning("settings: no browser can open the privacy policy here; it is at %s", page.string().c_str());
    return;
  }
  // Counts only the openings that the browser call reports as successful.
  if (browser->OpenURL(url)) ++privacyOpens;
}

void MenuSettings::SelectClose() {
  PlaySound(kCloseSound);
  // Hidden along with the screen, so the next Show starts on the settings and not on the controls
  // list.
  if (panel_controls != nullptr) panel_controls->SetActive(false);
  UIManager::HideUI(UIManager::id::Settings, false);
  Save();
  // Returns to whoever opened the screen: the pause menu if Show was called with overPause, else
  // the main menu. The flag is cleared before handing over, as the early return skips the rest.
  if (overPause_) {
    overPause_ = false;
    TD_ASSERT(PauseMenu::Instance != nullptr);
    PauseMenu::Instance->SettingsClosed();
    return;
  }
  TD_ASSERT(MainMenu::Instance != nullptr);
  MainMenu::Instance->ShowMenuHud();
}

// Builds one line for each binding: the action's term, its keys separated by commas, then the
// stick's term if it has one. The touch help closes the list.
std::string MenuSettings::ControlsText() {
  std::string text;
  for (const KeyBinding& binding : kKeyBindings) {
    text += Term(binding.term);
    text += ":  ";
    for (int i = 0; i < binding.keyCount; ++i) {
      const Key key = binding.keys[static_cast<size_t>(i)];
      if (i > 0) text += ", ";
      // Letters are their own names; the other keys have words in the tables.
      const std::string_view name = KeyName(key);
      if (name.size() == 1) {
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char may hold.
        text += static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
      } else {
        // The term is built from the key's name, so a key named "space" would need the entry
        // "key_space" in the tables.
        text += Term("key_" + std::string(name));
      }
    }
    if (binding.stickTerm != nullptr) {
      text += ", ";
      text += Term(binding.stickTerm);
    }
    text += "\n";
  }
  text += Term("ctl_touch");
  return text;
}

void MenuSettings::SelectControls() {
  PlaySound(kSelectSound);
  if (panel_controls == nullptr) return;
  // Built at each opening, so the list follows a language change made since the last one.
  if (text_controls != nullptr) text_controls->SetText(ControlsText());
  panel_controls->SetActive(true);
}

void MenuSettings::SelectControlsBack() {
  PlaySound(kCloseSound);
  if (panel_controls != nullptr) panel_controls->SetActive(false);
}

// Remembers who opened the screen for SelectClose, and refreshes the widgets before they come into
// view.
void MenuSettings::Show(bool overPause) {
  overPause_ = overPause;
  UpdateSettings();
  UIManager::ShowUI(UIManager::id::Settings, false);
}

// The menu calls this each time it shows; cancelling first keeps a single check pending, not one
// for each visit.
void MenuSettings::ScheduleCheckFPS(float delay) {
  CancelInvoke("CheckFPS");
  Invoke("CheckFPS", &MenuSettings::CheckFPS, delay);
}

// Measures frames in unscaled time, so slow motion does not look like a slow device. The rate is
// kept up to date always, but times are recorded only while the quality check is on.
void MenuSettings::Update() {
  const float frame = Time::unscaledDeltaTime();
  gameFps_ = frame > 0.0f ? static_cast<int>(1.0f / frame) : 0;
  if (!isCheckFPS || !frameRateCheck_) return;
  // Used as a ring: once the window is full, the newest frame overwrites the oldest, while
  // frameCount_ goes on counting past the window's size.
  frameTimes_[static_cast<size_t>(frameCount_ % kFrameWindow)] = frame;
  ++frameCount_;
}

// Judges the recorded frames and either ends the check, lowers the quality by one level, or waits
// for more. Each of the last two schedules the next call, so the chain stops by itself once
// neither happens. On Metal it returns without judging or scheduling.
void MenuSettings::CheckFPS() {
  if (!isCheckFPS || !frameRateCheck_ || metal()) return;
  // frameCount_ can exceed the window, but only that many times are kept.
  const int frames = std::min(frameCount_, kFrameWindow);
  if (frames < kFrameWindowMin) {
    Invoke("CheckFPS", &MenuSettings::CheckFPS, kCheckMoreFramesDelay);
    return;
  }
  const int rate = MedianFrameRate(frameTimes_.data(), frames);
  GameData& data = *GameData::data;
  // Ending at the lowest level also keeps the increment below from running past the last quality
  // term.
  if (rate >= kCheckFrameRate || data.settings_quality >= kLowQuality) {
    Log::Info("settings: the quality check ends at %s (%d frames a second)", kQualityTerms[data.settings_quality],
              rate);
    isCheckFPS = false;
    return;
  }
  data.settings_quality += 1;
  Log::Info("settings: %d frames a second; the quality goes down to %s", rate, kQualityTerms[data.settings_quality]);
  Store(kQualityKey, data.settings_quality);
  frameCount_ = 0;  // the next judgement takes the frames of the new level only
  UpdateSettings();
  Save();
  // The next call judges the new level, so a slow device moves down step by step until it is fast
  // enough or at the lowest.
  Invoke("CheckFPS", &MenuSettings::CheckFPS, kCheckAgainDelay);
}

// Changes only the preference store; the setting handlers follow it with Save.
void MenuSettings::Store(const char* key, int value) { GameData::data->preferences().SetInt(key, value); }

void MenuSettings::Save() {
  // A setting is kept the moment it is chosen, as a payout is.
  GameData::data->Save(false);
}

void MenuSettings::PlaySound(int id) {
  if (AudioManager::Instance != nullptr) AudioManager::Instance->PlayInterface(id);
}

}  // namespace td
