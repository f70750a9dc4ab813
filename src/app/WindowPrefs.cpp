/*
 * Chooses the size and mode a window opens with, and stores them again for the next run. Values
 * start from the options, and stored preferences replace only what the command line left open.
 * Reading and writing share the same keys, the same test for an interactive run and the same size
 * limits, so a change to one side has to be matched on the other.
 */
#include "app/WindowPrefs.h"

#include <algorithm>

#include "core/GameData.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/system/Log.h"

namespace td {
namespace {

constexpr const char* kFullscreenKey = "fullscreen";
constexpr const char* kWidthKey = "window_width";
constexpr const char* kHeightKey = "window_height";
/// A kept size outside these points is not used (a damaged file, a screen since replaced).
constexpr int kSmallestSide = 240;
constexpr int kLargestSide = 16384;

bool Plausible(int side) { return side >= kSmallestSide && side <= kLargestSide; }

}  // namespace

bool IsInteractiveRun(const Options& options) {
  // Zero rounds, a negative frame count and empty strings mean that the option was not asked for;
  // a frame limit of 0 already makes the run scripted.
  return !options.headless && options.autoplayRounds == 0 && options.inputScript.empty() && options.frames < 0 &&
         options.screenshot.empty();
}

WindowConfig WindowFor(const Options& options, const std::string& dataDir) {
  WindowConfig config;
  config.width = options.width;
  config.height = options.height;
  config.fullscreen = options.windowMode == WindowMode::fullscreen;
  // With both size and mode given, nothing stored could matter, so the store is not opened.
  if (!IsInteractiveRun(options) || (options.sizeGiven && options.windowModeGiven)) return config;
  // Read here, before the game opens the store itself: the window opens before the game.
  const PreferenceStore prefs(dataDir + "/" + GameData::kPreferenceFileName);
  if (!options.windowModeGiven && prefs.HasKey(kFullscreenKey)) config.fullscreen = prefs.GetInt(kFullscreenKey) != 0;
  // Width and height are used only as a pair: a stored 200x900 is dropped whole because 200 is
  // below 240, and the size from the options stays.
  if (!options.sizeGiven && prefs.HasKey(kWidthKey) && prefs.HasKey(kHeightKey)) {
    const int width = prefs.GetInt(kWidthKey), height = prefs.GetInt(kHeightKey);
    if (Plausible(width) && Plausible(height)) {
      config.width = width;
      config.height = height;
    } else {
      Log::Warning("preferences: window size %dx%d is not used; the window opens at %dx%d", width, height, config.width,
                   config.height);
    }
  }
  return config;
}

void RememberWindow(const Options& options, const GlWindow& window) {
  if (!IsInteractiveRun(options) || GameData::data == nullptr) return;
  PreferenceStore& prefs = GameData::data->preferences();
  prefs.SetInt(kFullscreenKey, window.fullscreen() ? 1 : 0);
  // An implausible size leaves the previously stored one in place, while the mode above is kept
  // regardless.
  if (Plausible(window.windowedWidth()) && Plausible(window.windowedHeight())) {
    prefs.SetInt(kWidthKey, window.windowedWidth());
    prefs.SetInt(kHeightKey, window.windowedHeight());
  }
}

}  // namespace td
