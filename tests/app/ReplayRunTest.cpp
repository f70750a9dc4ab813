// The real binary's records and replays: a headless bot run of three rounds replays to the same
// rounds, round-state hashes and save; a round the bot played in a window (Xvfb or SDL's
// offscreen driver) replays headless to the same state, and its instant replay exports as a
// clip; a round played by keys alone replays to the same state; a record that is damaged, cut
// short or of other content is refused with exit 2, and no replay ever writes the player's own save.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/render/ClipReader.h"
#include "platform/storage/SaveStore.h"
#include "support/FileBytes.h"
#include "support/GameProcess.h"
#include "support/KeyOnlyRound.h"
#include "support/TempDir.h"

namespace td::test {
namespace {

namespace fs = std::filesystem;

/// Runs the game headless on the test content (or windowed with WINDOWED); its exit code.
int RunGame(const std::string& arguments, bool windowed = false) {
  return RunGameBinary(TD_GAME_BINARY,
                       std::string(windowed ? "" : "--headless ") + "--content " + TD_TEST_CONTENT + " " + arguments);
}

nlohmann::json ReadJson(const fs::path& path) {
  std::ifstream in(path);
  return nlohmann::json::parse(in, nullptr, false);
}

std::vector<std::string> StateHashes(const nlohmann::json& report) {
  std::vector<std::string> hashes;
  for (const nlohmann::json& round : report.at("rounds")) hashes.push_back(round.at("state_hash").get<std::string>());
  return hashes;
}

/// The values a round pays, as saved.
std::vector<int> SavedProgress(const fs::path& dir) {
  SaveStore store((dir / "save.db").string());
  return {store.LoadInt("cur_lvl_number", -1), store.LoadInt("coins", -1), store.LoadInt("gems", -1),
          store.LoadInt("stars", -1), store.LoadInt("difficulty", -1)};
}

TEST(ReplayRun, ABotRunOfThreeRoundsReplaysToTheSameRoundsAndSave) {
  TempDir played, replayed;
  const std::string record = played.File("run.tdr");
  ASSERT_EQ(RunGame("--autoplay 3 --seed 11 --data-dir " + played.path() + " --record " + record + " --report " +
                    played.File("r.json")),
            0);
  const std::string saveAfterRun = ReadBytes(played.File("save.db"));
  const fs::path replayDir = fs::path(replayed.path()) / "copy";
  ASSERT_EQ(
      RunGame("--replay " + record + " --data-dir " + replayDir.string() + " --report " + replayed.File("r.json")), 0);
  const nlohmann::json recordedRun = ReadJson(played.File("r.json"));
  const nlohmann::json replayedRun = ReadJson(replayed.File("r.json"));
  ASSERT_EQ(recordedRun.at("rounds").size(), 3u);
  EXPECT_EQ(StateHashes(replayedRun), StateHashes(recordedRun));
  for (size_t i = 0; i < 3; ++i) {
    for (const char* key : {"grade", "coins", "gems", "stars", "level", "frames", "bombs_thrown"}) {
      EXPECT_EQ(replayedRun["rounds"][i][key], recordedRun["rounds"][i][key]) << "round " << i << " " << key;
    }
  }
  EXPECT_EQ(SavedProgress(replayDir), SavedProgress(played.path())) << "the replay's save is the run's";
  EXPECT_EQ(ReadBytes(played.File("save.db")), saveAfterRun) << "the replay never writes the recorded save";
}

TEST(ReplayRun, ARoundPlayedInAWindowReplaysHeadlessAndExportsItsClip) {
  TempDir dir;
  // The bot's touches are the script: in a window, frames take what they take.
  const std::string record = dir.File("round.tdr");
  ASSERT_EQ(RunGame("--autoplay 1 --seed 4 --data-dir " + dir.File("played") + " --record " + record + " --report " +
                        dir.File("played.json"),
                    true),
            0);
  ASSERT_EQ(RunGame("--replay " + record + " --report " + dir.File("replayed.json")), 0);
  const nlohmann::json played = ReadJson(dir.File("played.json"));
  const nlohmann::json replayed = ReadJson(dir.File("replayed.json"));
  ASSERT_EQ(played.at("rounds").size(), 1u);
  EXPECT_GT(played["rounds"][0]["pieces_broken"].get<int>(), 0) << "the bombs went off";
  EXPECT_EQ(StateHashes(replayed), StateHashes(played));
  EXPECT_EQ(replayed["rounds"][0]["frames"], played["rounds"][0]["frames"]);

  // Its instant replay as a clip: an animated WebP, small, in slow motion over the kept seconds.
  const std::string clipPath = dir.File("collapse.webp");
  ASSERT_EQ(RunGame("--replay " + record + " --export-clip " + clipPath, true), 0);
  std::string error;
  const std::optional<Clip> clip = ReadClip(clipPath, false, error);
  ASSERT_TRUE(clip.has_value()) << error;
  EXPECT_LE(std::max(clip->width, clip->height), 540);
  EXPECT_GT(clip->width, 0);
  // Every frame 66 ms, as many as the kept replay takes at half speed (at least a second of it).
  ASSERT_GE(clip->timestamps.size(), 30u);
  EXPECT_EQ(clip->timestamps.back(), static_cast<int>(clip->timestamps.size()) * 66);
}

TEST(ReplayRun, ARoundPlayedByKeysAloneReplaysToTheSameState) {
  TempDir dir;
  const std::string record = dir.File("keys.tdr");
  WriteKeyOnlyRound(dir.File("keys.txt"));
  ASSERT_EQ(
      RunGame("--frames " + std::to_string(kKeyOnlyRoundFrames) + " --offline --data-dir " + dir.File("played") +
              " --input " + dir.File("keys.txt") + " --record " + record + " --report " + dir.File("played.json")),
      0);
  // The replay's keys are the record's alone: the script it carries is not played a second time.
  ASSERT_EQ(RunGame("--replay " + record + " --report " + dir.File("replayed.json")), 0);
  const nlohmann::json played = ReadJson(dir.File("played.json"));
  const nlohmann::json replayed = ReadJson(dir.File("replayed.json"));
  ASSERT_EQ(played.at("rounds").size(), 1u);
  EXPECT_EQ(played["rounds"][0]["grade"], "won");
  EXPECT_EQ(StateHashes(replayed), StateHashes(played));
  for (const char* key : {"grade", "bombs_thrown", "frames", "pieces_broken"}) {
    EXPECT_EQ(replayed["rounds"][0][key], played["rounds"][0][key]) << key;
  }
}

TEST(ReplayRun, ADamagedShortOrForeignRecordIsRefusedAndNoReplayWritesThePlayersSave) {
  TempDir dir;
  const std::string record = dir.File("run.tdr");
  ASSERT_EQ(RunGame("--autoplay 1 --seed 3 --data-dir " + dir.File("played") + " --record " + record), 0);
  const std::string bytes = ReadBytes(record);
  ASSERT_GT(bytes.size(), 200u);
  // The player's own data directory, where a replay must never write.
  const fs::path home = fs::path(dir.path()) / "home";
  fs::create_directories(home / "tumbledown");
  fs::copy_file(dir.File("played/save.db"), home / "tumbledown" / "save.db");
  const std::string playersSave = ReadBytes((home / "tumbledown" / "save.db").string());
  const std::string asPlayer = "XDG_DATA_HOME=" + home.string() + " ";

  // Other content: the test content with one settings file changed.
  const fs::path other = fs::path(dir.path()) / "other-content";
  fs::copy(TD_TEST_CONTENT, other, fs::copy_options::recursive);
  for (const auto& entry : fs::recursive_directory_iterator(other)) {
    if (entry.is_regular_file()) {
      std::ofstream(entry.path(), std::ios::app) << ' ';
      break;
    }
  }
  struct Case {
    const char* name;
    std::string file;
    std::string content;
  };
  auto flipped = [&](size_t at) {
    std::string changed = bytes;
    changed[at] = static_cast<char>(changed[at] ^ 0x10);
    return changed;
  };
  const std::vector<Case> cases = {
      {"a byte of the header changed", flipped(12), TD_TEST_CONTENT},
      {"a byte of a frame changed", flipped(bytes.size() / 2), TD_TEST_CONTENT},
      {"the checksum's last byte changed", flipped(bytes.size() - 1), TD_TEST_CONTENT},
      {"cut short", bytes.substr(0, bytes.size() * 3 / 4), TD_TEST_CONTENT},
      {"not a record at all", "{}\n", TD_TEST_CONTENT},
      {"recorded with other content", bytes, other.string()},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File("case.tdr");
    WriteBytes(path, c.file);
    const int code =
        RunGameBinary(asPlayer + TD_GAME_BINARY, "--headless --content " + c.content + " --replay " + path);
    EXPECT_EQ(code, 2) << c.name;
  }
  // A good replay as the player runs it: on a copy, in a directory of its own.
  EXPECT_EQ(RunGameBinary(asPlayer + TD_GAME_BINARY,
                          std::string("--headless --content ") + TD_TEST_CONTENT + " --replay " + record),
            0);
  EXPECT_EQ(ReadBytes((home / "tumbledown" / "save.db").string()), playersSave);
  EXPECT_FALSE(fs::exists(home / "tumbledown" / "tumbledown.log")) << "no replay ran in the player's directory";
}

}  // namespace
}  // namespace td::test
