/*
 * Turns a run's starting conditions into a record and turns a record back into a run that can be
 * repeated. RecordStart stores the settings, time servers and save files along with a hash of the
 * content. PrepareReplay refuses a record made with other content, rebuilds the options through
 * the command line parser and unpacks the files into a fresh data directory. After the run,
 * CheckReplay compares the state hash of each round with the recorded one. The setting names are
 * shared by the writing and the reading side, so a change to one must be made in both.
 */
#include "app/Replay.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/GameRun.h"
#include "app/WindowPrefs.h"
#include "core/GameTypes.h"
#include "media/WeatherManager.h"
#include "platform/system/Localization.h"
#include "platform/system/Log.h"

namespace td {
namespace {

namespace fs = std::filesystem;

/// The files of the data directory a run starts from. The log and the lock are the run's own.
constexpr const char* kStartFiles[] = {"save.db", "save.db-wal", "prefs.db", "prefs.db-wal", "time-servers.json"};
/// The --input script of a round scene travels in the record under this name.
constexpr const char* kInputScriptFile = "input-script";

// Settings, as the record names them.
constexpr const char* kSeed = "seed";
constexpr const char* kWidth = "width";
constexpr const char* kHeight = "height";
constexpr const char* kScene = "scene";
constexpr const char* kExplode = "explode";
constexpr const char* kThrow = "throw";
constexpr const char* kDetonate = "detonate";
constexpr const char* kRunLanguage = "run_language";  ///< --language, when it was given
constexpr const char* kWeather = "weather";           ///< --weather, when it was given
constexpr const char* kHeadless = "headless";
constexpr const char* kTimeServers = "time_servers";
constexpr const char* kFrameRateCheck = "frame_rate_check";
constexpr const char* kFocusPauses = "focus_pauses";

/// A word-at-a-time mix: the content tree is tens of megabytes, read at every record and replay.
struct ContentMixer {
  uint64_t hash = 0x9E3779B97F4A7C15ull;
  void Mix(uint64_t word) {
    hash ^= word + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
    hash *= 0xBF58476D1CE4E5B9ull;
  }
  // Takes eight bytes at a time, then the zero to seven left over. Thirteen bytes make one full
  // word and a tail of five.
  void Mix(const uint8_t* bytes, size_t size) {
    size_t at = 0;
    for (; at + 8 <= size; at += 8) {
      uint64_t word = 0;
      std::memcpy(&word, bytes + at, 8);
      Mix(word);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, bytes + at, size - at);
    // The low byte of the size goes into the top byte of the last word, so data that differs only
    // by trailing zeros, such as three bytes and the same three plus a zero, still hashes
    // differently. The tail is mixed even when no bytes are left over.
    Mix(tail ^ (static_cast<uint64_t>(size) << 56));
  }
};

// Mixes both names and contents, so renaming a file changes the hash as much as editing it does. A
// missing directory adds nothing.
void MixTree(ContentMixer& mixer, const fs::path& root) {
  std::error_code error;
  if (!fs::is_directory(root, error)) return;
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (it->is_regular_file(error)) files.push_back(it->path());
  }
  // Directory iteration has no fixed order, and the hash depends on order. Without the sort the
  // same tree could hash differently on two machines.
  std::sort(files.begin(), files.end());
  std::vector<uint8_t> bytes;
  for (const fs::path& file : files) {
    // The path relative to the root is used, with forward slashes, so that the hash does not
    // depend on where the tree is installed.
    const std::string relative = fs::relative(file, root, error).generic_string();
    mixer.Mix(reinterpret_cast<const uint8_t*>(relative.data()), relative.size());
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    mixer.Mix(bytes.data(), bytes.size());
  }
}

// A missing file gives nullopt and an empty one gives an empty vector, so an empty file is still
// recorded as a file.
std::optional<std::vector<uint8_t>> ReadFile(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Nine significant digits are enough to read any finite float back bit for bit: 0.1f is written as
// 0.100000001. Fewer digits could shift a recorded throw or explosion slightly and change the
// round.
std::string FloatText(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

// The whole text must be the number: "123" passes, while "123x", " 123" and an empty text fail.
template <class T>
bool Number(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

/// A fresh directory for the replay's copy of the save: the empty or missing one named, or a new
/// one in the system's temporary directory.
std::optional<std::string> ReplayDataDir(const std::string& named, bool& temporary, std::string& error) {
  std::error_code fsError;
  // A named directory is the user's and is reported as not temporary. One made here is reported as
  // temporary, which becomes the plan's removeDataDir.
  if (!named.empty()) {
    temporary = false;
    if (fs::exists(named, fsError) && !fs::is_empty(named, fsError)) {
      error = "--data-dir '" + named +
              "' is not empty: a replay runs on a copy of the recorded save, in a directory "
              "of its own (leave --data-dir out for a temporary one)";
      return std::nullopt;
    }
    fs::create_directories(named, fsError);
    if (fsError) {
      error = "--data-dir '" + named + "': " + fsError.message();
      return std::nullopt;
    }
    return named;
  }
  temporary = true;
  std::string pattern = (fs::temp_directory_path(fsError) / "tumbledown-replay-XXXXXX").string();
  // mkdtemp replaces the X characters in place and creates the directory, so pattern holds the
  // real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    error = "no temporary directory for the replay: " + std::string(std::strerror(errno));
    return std::nullopt;
  }
  return pattern;
}

}  // namespace

uint64_t ContentHash(const std::string& contentDir, const std::string& uiContentDir) {
  ContentMixer mixer;
  MixTree(mixer, contentDir);
  // The screens' layouts, when they are read from beside the content tree rather than within it.
  std::error_code error;
  const fs::path ui = fs::path(uiContentDir) / "ui";
  // If the two directories are the same, the layouts were already mixed with the content tree. If
  // they cannot be compared, the layouts are mixed as well.
  if (!fs::equivalent(fs::path(contentDir), fs::path(uiContentDir), error)) MixTree(mixer, ui);
  return mixer.hash;
}

// The width and height are passed in separately from the options. Explosions and throws are
// appended one setting each, in order, so their keys may repeat.
RunTape::Start RecordStart(const Options& options, const std::string& dataDir, uint64_t contentHash, int width,
                           int height, const std::vector<TimeServer>& servers) {
  RunTape::Start start;
  start.contentHash = contentHash;
  auto& settings = start.settings;
  settings.emplace_back(kSeed, std::to_string(options.seed));
  settings.emplace_back(kWidth, std::to_string(width));
  settings.emplace_back(kHeight, std::to_string(height));
  settings.emplace_back(kHeadless, options.headless ? "1" : "0");
  settings.emplace_back("language", Localization::SystemLanguage());
  settings.emplace_back(kFrameRateCheck, FrameRateCheckFor(options) ? "1" : "0");
  settings.emplace_back(kFocusPauses, IsInteractiveRun(options) ? "1" : "0");
  if (!options.scene.empty()) settings.emplace_back(kScene, options.scene);
  for (const ExplodeOption& e : options.explosions) {
    settings.emplace_back(kExplode, FloatText(e.x) + "," + FloatText(e.y) + "," + FloatText(e.z) + ":" +
                                        FloatText(e.radius) + ":" + FloatText(e.damage));
  }
  for (const ThrowOption& t : options.throws) {
    // A kind outside the table is recorded as the nearest valid one, which keeps the index in
    // range: -1 becomes the first name.
    const int kind = std::clamp(t.kind, 0, static_cast<int>(std::size(kBombTypeNames)) - 1);
    settings.emplace_back(
        kThrow, std::string(kBombTypeNames[kind]) + ":" + FloatText(t.x) + "," + FloatText(t.y) + "," + FloatText(t.z));
  }
  if (options.detonate) settings.emplace_back(kDetonate, "1");
  if (!options.language.empty()) settings.emplace_back(kRunLanguage, options.language);
  if (options.weather >= 0 && options.weather < WeatherManager::kWeatherCount) {
    settings.emplace_back(kWeather, WeatherManager::kStateNames[static_cast<size_t>(options.weather)]);
  }
  std::string serverList;
  // One server per line, host, space, port, which is the form RecordedTimeServers splits again.
  for (const TimeServer& server : servers) serverList += server.host + " " + std::to_string(server.port) + "\n";
  settings.emplace_back(kTimeServers, serverList);
  // Files that do not exist are skipped, so the replay starts without them too. The -wal files go
  // along with their databases because SQLite may still hold committed changes there.
  for (const char* name : kStartFiles) {
    if (auto bytes = ReadFile(fs::path(dataDir) / name)) start.files.push_back({name, std::move(*bytes)});
  }
  if (!options.inputScript.empty()) {
    // The script's contents are stored, not its path, so the replay does not need the original
    // file.
    if (auto bytes = ReadFile(options.inputScript)) start.files.push_back({kInputScriptFile, std::move(*bytes)});
  }
  return start;
}

std::vector<TimeServer> RecordedTimeServers(const RunTape& tape) {
  std::vector<TimeServer> servers;
  const std::string list = tape.start().Setting(kTimeServers).value_or("");
  size_t at = 0;
  while (at < list.size()) {
    // A last line without a newline ends at the end of the text. For "a 123\nb 124" the ends are 5
    // and 11, and the loop stops with at at 12.
    const size_t end = std::min(list.find('\n', at), list.size());
    const std::string line = list.substr(at, end - at);
    at = end + 1;
    // The port follows the last space. A line with no space or an unreadable port is dropped and
    // the rest are still read.
    const size_t space = line.rfind(' ');
    TimeServer server;
    if (space == std::string::npos || !Number(line.substr(space + 1), server.port)) continue;
    server.host = line.substr(0, space);
    servers.push_back(server);
  }
  return servers;
}

// A record without this setting compares unequal to "1" and so reads as false. The same holds for
// the focus setting below.
bool RecordedFrameRateCheck(const RunTape& tape) { return tape.start().Setting(kFrameRateCheck) == "1"; }

bool RecordedFocusPauses(const RunTape& tape) { return tape.start().Setting(kFocusPauses) == "1"; }

// On failure, returns nullopt with the reason in error. The content and settings are checked
// before any directory is made, so a record refused for either leaves nothing on disk.
std::optional<ReplayPlan> PrepareReplay(const RunTape& tape, const Options& commandLine, uint64_t contentHash,
                                        std::string& error) {
  const RunTape::Start& start = tape.start();
  if (start.contentHash != contentHash) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "was recorded with other content (content hash %016llx; this game's content is %016llx)",
                  static_cast<unsigned long long>(start.contentHash), static_cast<unsigned long long>(contentHash));
    error = "'" + commandLine.replay + "' " + text;
    return std::nullopt;
  }
  // The recorded settings, read back through the command line's own parser: a record that does
  // not parse is damaged.
  std::vector<std::string> args;
  // Only settings that have a command line option here become arguments. Others, such as the time
  // servers and the frame rate check, are passed over and have their own readers.
  for (const auto& [key, value] : start.settings) {
    if (key == kSeed) args.insert(args.end(), {"--seed", value});
    if (key == kScene) args.insert(args.end(), {"--scene", value});
    if (key == kExplode) args.insert(args.end(), {"--explode", value});
    if (key == kThrow) args.insert(args.end(), {"--throw", value});
    if (key == kDetonate) args.push_back("--detonate");
    if (key == kRunLanguage) args.insert(args.end(), {"--language", value});
    if (key == kWeather) args.insert(args.end(), {"--weather", value});
  }
  const std::string width = start.Setting(kWidth).value_or(""), height = start.Setting(kHeight).value_or("");
  args.insert(args.end(), {"--size", width + "x" + height});
  ParseResult parsed = ParseCommandLine(args);
  if (!parsed.options) {
    error = "'" + commandLine.replay + "' holds settings this game cannot read (" + parsed.error + ")";
    return std::nullopt;
  }
  ReplayPlan plan;
  Options& options = plan.options;
  options = *parsed.options;
  options.seedGiven = true;
  // What shapes the round comes from the record, while how it is shown and what is written out
  // come from this command line. A run recorded headless can therefore be replayed in a window.
  options.headless = commandLine.headless;
  options.windowMode = commandLine.windowMode;
  options.contentDir = commandLine.contentDir;
  options.report = commandLine.report;
  options.exportClip = commandLine.exportClip;
  options.audioWave = commandLine.audioWave;
  options.screenshot = commandLine.screenshot;
  options.frames = commandLine.frames;
  options.replay = commandLine.replay;
  const std::optional<std::string> dir = ReplayDataDir(commandLine.dataDir, plan.removeDataDir, error);
  if (!dir) return std::nullopt;
  plan.dataDir = *dir;
  options.dataDir = *dir;
  for (const RunTape::StartFile& file : start.files) {
    const bool known = std::find_if(std::begin(kStartFiles), std::end(kStartFiles),
                                    [&](const char* name) { return file.name == name; }) != std::end(kStartFiles);
    if (!known && file.name != kInputScriptFile) continue;  // never a path of the record's choosing
    const fs::path path = fs::path(plan.dataDir) / file.name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
    // One check covers both a file that would not open and a write that failed.
    if (!out) {
      error = "cannot write the recorded save into '" + plan.dataDir + "'";
      return std::nullopt;
    }
    // The script is now read from the unpacked copy. Without one in the record, no script is set.
    if (file.name == kInputScriptFile) options.inputScript = path.string();
  }
  return plan;
}

// Compares the rounds both sides have first, so a differing round is reported by its number,
// counted from one, even when the totals differ too.
bool CheckReplay(const RunTape& tape, std::span<const uint64_t> hashes, bool complete) {
  const std::vector<uint64_t>& recorded = tape.recordedRoundHashes();
  const size_t common = std::min(recorded.size(), hashes.size());
  for (size_t i = 0; i < common; ++i) {
    if (recorded[i] != hashes[i]) {
      Log::Warning("replay: round %zu ended in another state than in the record (hash %016llx, recorded %016llx)",
                   i + 1, static_cast<unsigned long long>(hashes[i]), static_cast<unsigned long long>(recorded[i]));
      return false;
    }
  }
  // A replay that stopped early may have fewer rounds than the record. With five recorded and
  // three played, it passes if incomplete and fails below if complete. More rounds than recorded
  // fail either way.
  if (!complete && hashes.size() <= recorded.size()) {
    std::printf("replay: %zu round%s played before the clip, each round's state hash equal to the record\n",
                hashes.size(), hashes.size() == 1 ? "" : "s");
    return true;
  }
  if (recorded.size() != hashes.size()) {
    Log::Warning("replay: %zu rounds played, the record has %zu", hashes.size(), recorded.size());
    return false;
  }
  // Extra readings are only warned about; with every hash equal, the replay still passes.
  if (tape.overruns() > 0) {
    Log::Warning("replay: the game asked for %d readings the recorded run did not make", tape.overruns());
  }
  std::printf("replay: %zu round%s, each round's state hash equal to the record\n", hashes.size(),
              hashes.size() == 1 ? "" : "s");
  return true;
}

}  // namespace td
