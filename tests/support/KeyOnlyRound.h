// A round played by keys alone, as an --input script: the first run starts level 0 at once,
// and the script throws four bombs at the crosshair, detonates and continues from the results
// card with Enter (the frames leave time for each throw to land and the card to count).
#pragma once

#include <fstream>
#include <string>

namespace td::test {

/// Frames the game needs for the script's round, to the menu after its results.
inline constexpr int kKeyOnlyRoundFrames = 1600;

/// Writes the script to PATH.
inline void WriteKeyOnlyRound(const std::string& path) {
  std::ofstream script(path);
  for (int frame : {200, 260, 320, 380}) script << frame << " key down space\n" << frame + 2 << " key up space\n";
  script << "440 key down e\n442 key up e\n1100 key down enter\n1102 key up enter\n";
}

}  // namespace td::test
