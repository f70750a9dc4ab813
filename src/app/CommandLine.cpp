/*
 * Turns the argument list into an Options value or one error message. ParseCommandLine() walks the
 * arguments once, and each flag that takes a value pulls the next argument and checks it, with the
 * small parsers above it doing the splitting and the number reading. Rules between flags are
 * checked after the walk, so the order of the flags does not matter to them. The first error ends
 * the parse and drops the options read so far. The name lookups turn a bomb or weather name into
 * its index in the game's own tables.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>

#include "core/GameData.h"
#include "core/GameTypes.h"
#include "media/WeatherManager.h"
#include "meta/TimeServers.h"

namespace td {
namespace {

// More rounds than a bot could play in a year of frames is a typing mistake.
constexpr int kMaxAutoplayRounds = 1'000'000;
// Country numbers the save has room for.
constexpr int kMaxCountryNumber = GameData::maxCountries;

// Succeeds when the whole text is one number: from_chars stops at the first character it can't
// use, so "12x" leaves ptr short of the end and fails. It skips no leading spaces and takes no
// plus sign, and a value too large for T comes back as an error. After a false return OUT may
// already hold the part that was read, so callers must not use it then.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

// Splits at the first x, so "540x960" gives 540 and 960. In "1x2x3" the second part is "2x3",
// which ParseNumber refuses. Both sides must lie from 64 to 16384.
bool ParseSize(const std::string& text, int& width, int& height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  return ParseNumber(text.substr(0, x), width) && ParseNumber(text.substr(x + 1), height) && width >= 64 &&
         height >= 64 && width <= 16384 && height <= 16384;
}

// Checks the form of a scene name, not whether the country or level exists in the content. A new
// plain scene has to be added here as well as to the usage text and the --scene error.
bool ValidScene(const std::string& name) {
  if (name == "test" || name == "ui" || name == "skins" || name == "upgrades" || name == "office" || name == "map" ||
      name == "shop")
    return true;
  for (const char* prefix : {"level:", "round:"}) {
    // With "round:2:5" the rest is "2:5", split at its first colon into country 2 and level 5. A
    // third number such as "2:5:7" fails because "5:7" is not a whole number. Once a prefix
    // matches, the result is final and the other prefix is not tried.
    const std::string p(prefix);
    if (name.rfind(p, 0) != 0) continue;
    const std::string rest = name.substr(p.size());
    const size_t colon = rest.find(':');
    int country = 0, level = 0;
    return colon != std::string::npos && ParseNumber(rest.substr(0, colon), country) &&
           ParseNumber(rest.substr(colon + 1), level) && country >= 0 && level >= 0;
  }
  return false;
}

// from_chars also reads "inf" and "nan" as floats, so the value is tested after parsing. NaN
// differs from itself, and infinity minus infinity is NaN, which does not equal zero. This keeps
// both out of the positions, radius and damage.
bool ParseFloat(const std::string& text, float& out) {
  if (!ParseNumber(text, out)) return false;
  return out == out && out - out == 0.0f;  // finite
}

// X,Y,Z:RADIUS:DAMAGE
bool ParseExplode(const std::string& text, ExplodeOption& out) {
  // Exactly two colons are wanted. For "1,2,3:4.5:100" they stand at 5 and 9, which gives the
  // point "1,2,3", the radius "4.5" and the damage "100".
  const size_t first = text.find(':');
  if (first == std::string::npos) return false;
  const size_t second = text.find(':', first + 1);
  if (second == std::string::npos || text.find(':', second + 1) != std::string::npos) return false;
  const std::string point = text.substr(0, first);
  const size_t c1 = point.find(',');
  // A missing first comma is carried on as npos, so the one test below covers both missing commas.
  // A further comma after the second is refused too.
  const size_t c2 = c1 == std::string::npos ? c1 : point.find(',', c1 + 1);
  if (c2 == std::string::npos || point.find(',', c2 + 1) != std::string::npos) return false;
  // The && chain stops at the first bad field, so OUT can be half filled when this returns false.
  // The caller keeps its value in a local and stores it after success. A radius of zero is
  // refused, while a damage of zero is allowed.
  return ParseFloat(point.substr(0, c1), out.x) && ParseFloat(point.substr(c1 + 1, c2 - c1 - 1), out.y) &&
         ParseFloat(point.substr(c2 + 1), out.z) &&
         ParseFloat(text.substr(first + 1, second - first - 1), out.radius) &&
         ParseFloat(text.substr(second + 1), out.damage) && out.radius > 0.0f && out.damage >= 0.0f;
}

// KIND:X,Y,Z
bool ParseThrow(const std::string& text, ThrowOption& out) {
  // Exactly one colon parts the kind from the point, so a value in the form of --explode is
  // refused here.
  const size_t colon = text.find(':');
  if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos) return false;
  // The kind is stored as its index in kBombTypeNames, the number BombScript later compares with
  // each stack's bombType. An unknown or empty name gives -1 and fails before the point is read.
  out.kind = BombKindByName(text.substr(0, colon));
  if (out.kind < 0) return false;
  const std::string point = text.substr(colon + 1);
  const size_t c1 = point.find(',');
  const size_t c2 = c1 == std::string::npos ? c1 : point.find(',', c1 + 1);
  if (c2 == std::string::npos || point.find(',', c2 + 1) != std::string::npos) return false;
  return ParseFloat(point.substr(0, c1), out.x) && ParseFloat(point.substr(c1 + 1, c2 - c1 - 1), out.y) &&
         ParseFloat(point.substr(c2 + 1), out.z);
}

}  // namespace

// The match is exact, including case. The index returned is the bomb's kind, so the order of
// kBombTypeNames must stay in step with the bomb type numbers.
int BombKindByName(const std::string& name) {
  for (int kind = 0; kind < static_cast<int>(std::size(kBombTypeNames)); ++kind) {
    if (name == kBombTypeNames[kind]) return kind;
  }
  return -1;
}

// Returns the position in kStateNames, or -1 for an unknown name. ParseCommandLine() relies on
// every valid index being zero or more.
int WeatherByName(const std::string& name) {
  for (int weather = 0; weather < WeatherManager::kWeatherCount; ++weather) {
    if (name == WeatherManager::kStateNames[static_cast<size_t>(weather)]) return weather;
  }
  return -1;
}

// One string literal joined from its pieces, so the pointer stays valid for the whole run and
// nobody has to free it. The ranges and defaults are written out by hand: a limit changed in
// ParseCommandLine() has to be changed here too.
const char* UsageText() {
  return "usage: tumbledown [options]\n"
         "  --windowed            play in a window (default)\n"
         "  --fullscreen          play full screen\n"
         "  --size WxH            window size in pixels (default 540x960)\n"
         "  --data-dir DIR        where the save, preferences and log live\n"
         "                        (default $XDG_DATA_HOME/tumbledown or ~/.local/share/tumbledown)\n"
         "  --content DIR         the built content tree (default: next to the executable)\n"
         "  --headless            no window and no sound device; fixed 1/60 s frames\n"
         "  --frames N            quit after N frames\n"
         "  --seed N              seed of the game's random generator\n"
         "  --screenshot FILE.png save the last frame before quitting\n"
         "  --autoplay ROUNDS     let the bot play this many rounds\n"
         "  --report FILE.json    write what happened in the run\n"
         "  --scene NAME          start in a named scene: test, ui, level:C:L, round:C:L, or\n"
         "                        skins, upgrades, office, map or shop (the menu's screen on the save, unsaved)\n"
         "  --explode X,Y,Z:R:D   in a round scene, an explosion of radius R and damage D at\n"
         "                        X,Y,Z once the structure is live (may be repeated)\n"
         "  --throw KIND:X,Y,Z    in a round scene, throw the next bomb of the first stack of\n"
         "                        KIND (gen, black, mul, ball, rocket, bonus) from the hands\n"
         "                        toward X,Y,Z once the structure is live (may be repeated)\n"
         "  --detonate            in a round scene, fire the placed generic bombs after the throws\n"
         "  --input FILE          replay the touches and keys in FILE, one a line: FRAME\n"
         "                        down|move|up X Y (pixels from the bottom-left) or FRAME key\n"
         "                        down|up NAME (space, enter, e, up, pad_start ...); frames\n"
         "                        counted from the start, in the game or a round scene\n"
         "  --check-content       load and check every world and level of the content, then quit\n"
         "  --validate-levels     the bot plays every level with its own bombs, TRIES times with\n"
         "                        seeds from --seed, in headless games on every core; the --report\n"
         "                        gives each level's wins and figures; exit 1 if a level fails\n"
         "  --countries LIST      with --validate-levels: the countries, as 0,1,3 (default all)\n"
         "  --difficulty D        with --validate-levels: the difficulty played, 0 to 9 (default 0)\n"
         "  --tries N             with --validate-levels: rounds a level (default 3)\n"
         "  --jobs N              with --validate-levels: games at once (default one a core)\n"
         "  --audio-wave FILE.wav record the game's mixed sound to a WAV file (headless runs\n"
         "                        too; they then run in real time so the sound keeps pace)\n"
         "  --ntp HOST[:PORT]     ask this time server alone for the date (port 123 unless\n"
         "                        given); a headless run uses the network only with it\n"
         "  --offline             no network time: no day passes in this run\n"
         "  --weather NAME        the time of day of every menu visit and round scene: day,\n"
         "                        evening, midnight, morning or sunset (default: a random one)\n"
         "  --language CODE       play this run in CODE, one of the game's languages: en or de\n"
         "                        (default: the one chosen in the settings, else the device's);\n"
         "                        the choice saved in the settings is left as it is\n"
         "  --record FILE         write what makes this run repeat (seed, save, every frame's\n"
         "                        step, touches, keys and controllers, window events, loads,\n"
         "                        clock and time replies)\n"
         "  --replay FILE         play a recorded run back frame for frame, windowed or headless,\n"
         "                        on a copy of its save in a temporary data directory (the\n"
         "                        player's save is never written); exit 2 for a damaged file or\n"
         "                        one of other content, 1 when a round ends otherwise than recorded\n"
         "  --export-clip FILE    with --replay: write the last recorded round's instant replay as\n"
         "                        an animated WebP (needs a window, Xvfb or SDL's offscreen driver)\n"
         "  --version             print the version and quit\n"
         "  --help                print this text and quit\n";
}

// ARGS must not include the program's name, because the walk starts at index 0 and would report it
// as an unknown flag. Where a flag that holds a single value is given twice, the later one
// replaces the earlier.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  Options options;
  ParseResult result;
  bool validationFlag = false;  ///< a flag that only --validate-levels reads
  // Records the message, clears the options and returns a copy of the result, so each check can
  // leave with one return statement. Callers therefore never get options together with an error.
  auto fail = [&](const std::string& message) {
    result.error = message;
    result.options.reset();
    return result;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    // Flags that take a value read it here; a missing value is an error naming the flag.
    auto value = [&](std::string& out) {
      // Moving i here uses up the value, and the loop's own step then goes on to the next flag.
      // The next argument is taken as it stands, even if it begins with dashes: after "--frames",
      // "-5" reaches the range check and is refused there.
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string text;
    if (flag == "--windowed") {
      options.windowMode = WindowMode::windowed;
      // Marks that the mode was asked for, which the mode alone can't show when it equals the
      // default.
      options.windowModeGiven = true;
    } else if (flag == "--fullscreen") {
      options.windowMode = WindowMode::fullscreen;
      options.windowModeGiven = true;
    } else if (flag == "--headless") {
      options.headless = true;
    } else if (flag == "--help" || flag == "-h") {
      // The walk goes on after this flag, so a bad flag later on the line still ends in an error
      // rather than in the help.
      options.showHelp = true;
    } else if (flag == "--check-content") {
      options.checkContent = true;
    } else if (flag == "--validate-levels") {
      options.validateLevels = true;
    } else if (flag == "--countries") {
      // Remembered for the check after the loop, since --validate-levels may come later on the
      // line.
      validationFlag = true;
      if (!value(text) || text.empty()) return fail("--countries needs a list such as 0,1,3");
      // A second --countries starts a new list rather than adding to the first.
      options.validateCountries.clear();
      // The bound is <= so that a trailing comma is caught: in "0,1," the last start is 4, the
      // text's size, and the empty piece there fails to parse. In "0,1,3" the starts are 0, 2 and
      // 4, then 6 ends the loop.
      for (size_t start = 0; start <= text.size();) {
        // find gives npos when no comma is left, and min turns that into the end of the text, so
        // the last number is cut like the others.
        const size_t comma = std::min(text.find(',', start), text.size());
        int country = -1;
        if (!ParseNumber(text.substr(start, comma - start), country) || country < 0 || country >= kMaxCountryNumber) {
          return fail("--countries: bad value '" + text + "' (want country numbers 0 to " +
                      std::to_string(kMaxCountryNumber - 1) + " separated by commas)");
        }
        options.validateCountries.push_back(country);
        start = comma + 1;
      }
    } else if (flag == "--difficulty") {
      validationFlag = true;
      if (!value(text)) return fail("--difficulty needs a number");
      // The number is read straight into the options, before its range is known. That does no harm
      // because a failed check discards them all.
      if (!ParseNumber(text, options.validateDifficulty) || options.validateDifficulty < 0 ||
          options.validateDifficulty > 9) {
        return fail("--difficulty: bad value '" + text + "' (want 0 to 9)");
      }
    } else if (flag == "--tries") {
      validationFlag = true;
      if (!value(text)) return fail("--tries needs a number");
      if (!ParseNumber(text, options.validateTries) || options.validateTries < 1 || options.validateTries > 1000) {
        return fail("--tries: bad value '" + text + "' (want 1 to 1000)");
      }
    } else if (flag == "--jobs") {
      validationFlag = true;
      if (!value(text)) return fail("--jobs needs a number");
      if (!ParseNumber(text, options.validateJobs) || options.validateJobs < 1 || options.validateJobs > 256) {
        return fail("--jobs: bad value '" + text + "' (want 1 to 256)");
      }
    } else if (flag == "--version") {
      options.showVersion = true;
    } else if (flag == "--size") {
      if (!value(text)) return fail("--size needs a value WxH");
      if (!ParseSize(text, options.width, options.height)) return fail("--size: bad value '" + text + "' (want WxH)");
      options.sizeGiven = true;
    } else if (flag == "--data-dir") {
      if (!value(options.dataDir) || options.dataDir.empty()) return fail("--data-dir needs a directory");
    } else if (flag == "--content") {
      if (!value(options.contentDir) || options.contentDir.empty()) return fail("--content needs a directory");
    } else if (flag == "--frames") {
      if (!value(text)) return fail("--frames needs a number");
      // Zero is accepted here, while negative counts are refused.
      if (!ParseNumber(text, options.frames) || options.frames < 0) {
        return fail("--frames: bad value '" + text + "' (want a whole number >= 0)");
      }
    } else if (flag == "--seed") {
      if (!value(text)) return fail("--seed needs a number");
      if (!ParseNumber(text, options.seed)) return fail("--seed: bad value '" + text + "'");
      options.seedGiven = true;
    } else if (flag == "--screenshot") {
      if (!value(options.screenshot) || options.screenshot.empty()) return fail("--screenshot needs a file name");
    } else if (flag == "--autoplay") {
      if (!value(text)) return fail("--autoplay needs a number of rounds");
      // An accepted value is at least 1, which lets the check after the loop take a count above
      // zero to mean that the bot was asked for.
      if (!ParseNumber(text, options.autoplayRounds) || options.autoplayRounds < 1 ||
          options.autoplayRounds > kMaxAutoplayRounds) {
        return fail("--autoplay: bad value '" + text + "' (want a whole number from 1 to " +
                    std::to_string(kMaxAutoplayRounds) + ")");
      }
    } else if (flag == "--report") {
      if (!value(options.report) || options.report.empty()) return fail("--report needs a file name");
    } else if (flag == "--scene") {
      if (!value(options.scene)) return fail("--scene needs a name");
      if (!ValidScene(options.scene)) {
        return fail("--scene: bad value '" + options.scene +
                    "' (want test, ui, skins, upgrades, office, map, shop, level:C:L or round:C:L)");
      }
    } else if (flag == "--audio-wave") {
      if (!value(options.audioWave) || options.audioWave.empty()) return fail("--audio-wave needs a file name");
    } else if (flag == "--explode") {
      if (!value(text)) return fail("--explode needs a value X,Y,Z:RADIUS:DAMAGE");
      ExplodeOption explode;
      if (!ParseExplode(text, explode)) {
        return fail("--explode: bad value '" + text + "' (want X,Y,Z:RADIUS:DAMAGE, radius > 0, damage >= 0)");
      }
      // Explosions are kept in the order given, and each use of the flag adds one.
      options.explosions.push_back(explode);
    } else if (flag == "--throw") {
      if (!value(text)) return fail("--throw needs a value KIND:X,Y,Z");
      ThrowOption throwOption;
      if (!ParseThrow(text, throwOption)) {
        return fail("--throw: bad value '" + text + "' (want KIND:X,Y,Z, KIND one of gen black mul ball rocket bonus)");
      }
      // The order on the command line is kept, and BombScript throws in the order of its list.
      options.throws.push_back(throwOption);
    } else if (flag == "--detonate") {
      options.detonate = true;
    } else if (flag == "--ntp") {
      if (!value(options.ntpServer)) return fail("--ntp needs a value HOST[:PORT]");
      // The parse here is a check of the form. The text itself is what the options keep, so
      // whoever uses it has to parse it again.
      if (!TimeServers::Parse(options.ntpServer)) {
        return fail("--ntp: bad value '" + options.ntpServer + "' (want HOST or HOST:PORT, PORT 1 to 65535)");
      }
    } else if (flag == "--offline") {
      options.offline = true;
    } else if (flag == "--language") {
      if (!value(options.language)) return fail("--language needs a code");
      // Checks the form alone: lower-case letters from a to z. "EN" and "de-DE" are refused, but a
      // well-formed code for a language the game lacks passes here.
      if (options.language.empty() ||
          options.language.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos) {
        return fail("--language: bad value '" + options.language + "' (want a language code such as en or de)");
      }
    } else if (flag == "--weather") {
      if (!value(text)) return fail("--weather needs a name");
      // Stored before it is tested, so -1 reaches the options for a moment, but the failure below
      // discards them.
      options.weather = WeatherByName(text);
      if (options.weather < 0) {
        return fail("--weather: bad value '" + text + "' (want day, evening, midnight, morning or sunset)");
      }
    } else if (flag == "--record") {
      if (!value(options.record) || options.record.empty()) return fail("--record needs a file name");
    } else if (flag == "--replay") {
      if (!value(options.replay) || options.replay.empty()) return fail("--replay needs a file name");
    } else if (flag == "--export-clip") {
      if (!value(options.exportClip) || options.exportClip.empty()) return fail("--export-clip needs a file name");
    } else if (flag == "--input") {
      if (!value(options.inputScript) || options.inputScript.empty()) return fail("--input needs a file name");
    } else {
      return fail("unknown flag '" + flag + "'");
    }
  }
  // From here on flags are checked against each other. The file flags refuse an empty value, so an
  // empty string here means that the flag was not given.
  if (options.offline && !options.ntpServer.empty()) return fail("--offline and --ntp exclude each other");
  if (!options.record.empty() && !options.replay.empty()) return fail("--record and --replay exclude each other");
  if (!options.exportClip.empty() && options.replay.empty()) return fail("--export-clip needs --replay FILE");
  // A replay brings its own touches, and the bot would add others on top of them.
  if (!options.replay.empty() && options.autoplayRounds > 0) {
    return fail("--replay plays the recorded touches; it takes no --autoplay");
  }
  // The validator's tries are games of their own, never recorded: there is no one run to keep.
  if (options.validateLevels && (!options.record.empty() || !options.replay.empty())) {
    return fail("--validate-levels plays games of its own; it takes no --record or --replay");
  }
  // The report is where the validator's figures for each level go, so a run without one is refused
  // before any game starts.
  if (options.validateLevels && options.report.empty()) return fail("--validate-levels needs --report FILE.json");
  // Refusing these flags on their own tells the user at once, instead of starting a normal game
  // that ignores them.
  if (validationFlag && !options.validateLevels) {
    return fail("--countries, --difficulty, --tries and --jobs go with --validate-levels");
  }
  // The options reach the result here and nowhere else, once every check has passed. A result
  // without options is thus a failed parse.
  result.options = options;
  return result;
}

}  // namespace td
