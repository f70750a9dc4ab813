// UIShowcase: the `--scene ui` start: the game's UI systems and the 35 screens, with the main
// menu and the currency bar shown (coins and gems with their icons) for checking the UI's look.
#pragma once

#include <string>

namespace td {

class Scene;

struct UIShowcaseValues {
  int coins = 1250;
  int gems = 35;
};

/// Adds the localization table (system language), the animation library and the UI system
/// when the scene lacks them, the touch-input manager and the UI root, and shows the menu and
/// the currency bar at once.
void BuildUIShowcase(Scene& scene, const std::string& contentDirectory, const UIShowcaseValues& values = {});

}  // namespace td
