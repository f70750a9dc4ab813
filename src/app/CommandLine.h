// The game's command line: flags into Options, with usage errors that name the flag.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace td {

enum class WindowMode { windowed, fullscreen };

/// A scripted explosion (--explode X,Y,Z:RADIUS:DAMAGE), for checking a structure without bombs.
struct ExplodeOption {
  float x = 0.0f, y = 0.0f, z = 0.0f;  ///< world position
  float radius = 0.0f;                 ///< world units, > 0
  float damage = 0.0f;                 ///< at the centre, >= 0
};

/// A scripted throw (--throw KIND:X,Y,Z): the next bomb of the first stack of KIND, thrown from
/// the hands toward the world point X,Y,Z.
struct ThrowOption {
  int kind = 0;  ///< bomb kind: 0 gen, 1 black, 2 mul, 3 ball, 4 rocket, 5 bonus
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

/// The bomb kind called NAME ("gen", "black", "mul", "ball", "rocket", "bonus"), or -1.
int BombKindByName(const std::string& name);
/// The weather called NAME ("day", "evening", "midnight", "morning", "sunset"), or -1.
int WeatherByName(const std::string& name);

struct Options {
  WindowMode windowMode = WindowMode::windowed;
  bool windowModeGiven = false;  ///< --windowed or --fullscreen (else the preferences choose)
  int width = 540;               ///< portrait phone shape by default
  int height = 960;
  bool sizeGiven = false;  ///< --size (else the preferences' last window size)
  std::string dataDir;     ///< empty: the default data directory
  std::string contentDir;  ///< empty: the content next to the executable
  bool headless = false;
  int frames = -1;  ///< -1: run until quit
  uint64_t seed = 1;
  bool seedGiven = false;
  std::string screenshot;
  int autoplayRounds = 0;
  std::string report;
  std::string scene;                      ///< "", "test", "ui", "level:C:L", "round:C:L"
  std::string audioWave;                  ///< non-empty: the mixed sound is recorded to this WAV file
  std::vector<ExplodeOption> explosions;  ///< fired in order once the round's structure is live
  std::vector<ThrowOption> throws;        ///< thrown in order once the round's structure is live
  bool detonate = false;                  ///< fire the placed generic bombs after the throws
  std::string inputScript;                ///< --input: touches replayed by frame (`FRAME down|move|up X Y` a line)
  bool checkContent = false;              ///< check every resource of the content tree and quit
  bool validateLevels = false;            ///< --validate-levels: the bot plays every level; needs --report
  std::vector<int> validateCountries;     ///< --countries: the countries validated (empty: all)
  int validateDifficulty = 0;             ///< --difficulty: 0 to 9
  int validateTries = 3;                  ///< --tries: rounds a level, each with its own seed
  int validateJobs = 0;                   ///< --jobs: games at once (0: one a core)
  std::string ntpServer;                  ///< --ntp HOST[:PORT]: the one time server asked (headless runs too)
  bool offline = false;                   ///< --offline: no network time at all
  int weather = -1;                       ///< --weather: the time of day every visit shows (-1: a random one)
  /// --language CODE: the language of this run, over the player's saved choice, which stays as
  /// it is (empty: the saved choice, or the device's). Checked against the shipped tables at start.
  std::string language;
  std::string record;      ///< --record FILE: write what makes this run repeat
  std::string replay;      ///< --replay FILE: play a recorded run back, on a copy of its save
  std::string exportClip;  ///< --export-clip FILE: with --replay, the last round's instant replay as a clip
  bool showHelp = false;
  bool showVersion = false;
};

struct ParseResult {
  std::optional<Options> options;  ///< empty on a usage error
  std::string error;               ///< what was wrong, naming the flag and the value
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);

/// The text of --help.
const char* UsageText();

}  // namespace td
