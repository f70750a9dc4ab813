// The real sound builder, run into a temporary content tree: every group the game asks for
// is there, every file decodes and is heard, world sounds are mono (OpenAL places only mono
// sounds), the songs are a minute or more and loop without a seam, and a rebuild is identical.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/audio/SoundIndex.h"

namespace td {
namespace {

namespace fs = std::filesystem;

// Runs the sound builder as a separate program and judges it by the files it leaves behind. The
// suite's setup builds one full tree under a temporary folder, which the tests share and teardown
// deletes. Two tests load clips through the sound index and measure them on raw 16-bit samples,
// with loudness taken as a root mean square where 1.0 is full scale. The last test builds a second
// tree beside the first and compares the two byte by byte.
double Rms(const std::vector<int16_t>& samples, size_t from, size_t to) {
  double sum = 0.0;
  for (size_t i = from; i < to; ++i) sum += (samples[i] / 32768.0) * (samples[i] / 32768.0);
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

// Binary mode keeps the bytes as they are on disk. A file that can't be opened reads as an empty
// string, so a sound missing from one tree shows up as a difference from its non-empty twin.
std::string ReadAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class SoundBuilderTest : public testing::Test {
 protected:
  // Runs once for the suite, not before each test, since a full build includes the songs. The
  // tests must therefore leave the "full" tree unchanged.
  static void SetUpTestSuite() {
    // The process id keeps test runs going on at the same time out of each other's folders; the
    // removal below clears what an earlier run with the same id may have left.
    root_ = fs::temp_directory_path() / ("td-sound-builder-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    // The single quotes let the shell take paths with spaces as one argument each.
    const std::string command = std::string("'") + TD_SOUND_BUILDER + "' '" + (root_ / "full").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }
  static fs::path root_;
};

fs::path SoundBuilderTest::root_;

TEST_F(SoundBuilderTest, EveryGroupIsThereAndEveryFileIsHeard) {
  std::optional<SoundIndex> index = SoundIndex::Load((root_ / "full").string());
  ASSERT_TRUE(index);
  // The least number of files per group; more are accepted.
  const std::map<std::string, size_t> wanted = {{"explosion.gen", 3},
                                                {"explosion.black", 3},
                                                {"explosion.mul", 3},
                                                {"explosion.ball", 3},
                                                {"explosion.rocket", 3},
                                                {"explosion.bonus", 3},
                                                {"putbomb.gen", 3},
                                                {"putbomb.black", 3},
                                                {"putbomb.mul", 3},
                                                {"putbomb.ball", 3},
                                                {"putbomb.rocket", 3},
                                                {"putbomb.bonus", 3},
                                                {"break.brick", 3},
                                                {"break.concrete", 3},
                                                {"break.generic", 3},
                                                {"break.glass", 3},
                                                {"break.metal", 3},
                                                {"break.wood", 3},
                                                {"gas", 1},
                                                {"water", 3},
                                                {"interface", 9},
                                                {"currency", 6},
                                                {"map", 4},
                                                {"result", 6},
                                                {"whoosh", 3},
                                                {"music", 4}};
  for (const auto& [group, count] : wanted) {
    const std::vector<std::string>& files = index->Group(group);
    ASSERT_GE(files.size(), count) << group;
    if (group == "music") continue;  // checked on their own below
    // Finding the prefix at position 0 picks whole families, such as break.brick and break.glass.
    // The other groups may have any channel count.
    const bool world = group.rfind("explosion", 0) == 0 || group.rfind("putbomb", 0) == 0 ||
                       group.rfind("break", 0) == 0 || group == "gas" || group == "water";
    for (const std::string& file : files) {
      std::optional<AudioClip> clip = AudioClip::Load(file);
      ASSERT_TRUE(clip) << file;
      if (world) {
        EXPECT_EQ(clip->channels(), 1) << file << ": positional sounds must be mono";
      }
      EXPECT_GT(clip->length(), 0.05f) << file;
      EXPECT_LT(clip->length(), 4.0f) << file;
      // 0.02 of full scale is a sample value of about 655.
      EXPECT_GT(Rms(clip->samples(), 0, clip->samples().size()), 0.02) << file << " is (nearly) silent";
      const int16_t loudest = *std::max_element(clip->samples().begin(), clip->samples().end());
      EXPECT_LT(loudest, 32000) << file << " clips";
      EXPECT_EQ(clip->samples().back(), 0) << file << " does not end in silence (a click when it stops)";
    }
  }
}

TEST_F(SoundBuilderTest, SongsLastAMinuteAndLoopWithoutASeam) {
  std::optional<SoundIndex> index = SoundIndex::Load((root_ / "full").string());
  ASSERT_TRUE(index);
  for (const std::string& file : index->Group("music")) {
    std::optional<AudioClip> clip = AudioClip::Load(file);
    ASSERT_TRUE(clip) << file;
    ASSERT_EQ(clip->channels(), 2) << file;
    EXPECT_GE(clip->length(), 60.0f) << file;
    const std::vector<int16_t>& s = clip->samples();
    // Stereo samples are interleaved left, right, so one second takes twice the sample rate: at
    // 44100 Hz, 88200 entries.
    const size_t second = static_cast<size_t>(clip->sampleRate()) * 2;
    // No fade at either end: the loop carries straight on.
    EXPECT_GT(Rms(s, 0, second), 0.05) << file;
    EXPECT_GT(Rms(s, s.size() - second, s.size()), 0.05) << file;
    // The step from the last frame to the first is no bigger than steps inside the song.
    int biggestStep = 0;
    // Two entries back is the same channel one frame earlier; comparing neighbours would measure
    // left against right. The subtraction is done in int, so even a swing from -32768 to 32767
    // doesn't overflow.
    for (size_t i = 2; i < s.size(); ++i) biggestStep = std::max(biggestStep, std::abs(s[i] - s[i - 2]));
    for (int channel = 0; channel < 2; ++channel) {
      // Channel 0 compares the first entry with the one at size - 2, channel 1 the second with the
      // one at size - 1.
      const int seam = std::abs(s[static_cast<size_t>(channel)] - s[s.size() - 2 + static_cast<size_t>(channel)]);
      // The limit is half the song's biggest step: if that is 3000, a seam of 1500 passes and 1501
      // fails.
      EXPECT_LE(seam, biggestStep / 2) << file << " jumps at the loop point";
    }
  }
}

TEST_F(SoundBuilderTest, RebuildingGivesTheSameFiles) {
  const fs::path again = root_ / "again";
  // This folder lies inside the shared root, so the suite's teardown removes it too. Songs are
  // left out of the second build.
  const std::string command = std::string("'") + TD_SOUND_BUILDER + "' '" + again.string() + "' --no-music";
  ASSERT_EQ(std::system(command.c_str()), 0);
  int compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(again / "Sounds")) {
    if (entry.path().extension() != ".wav") continue;
    // The path relative to the second tree keeps its Sounds folder, so it leads to the same file
    // in the first. Walking the second tree means the first one's songs are never looked up.
    const fs::path first = root_ / "full" / fs::relative(entry.path(), again);
    EXPECT_EQ(ReadAll(first), ReadAll(entry.path())) << first;
    ++compared;
  }
  // Without this count, a second build that wrote no sounds would pass with nothing compared.
  EXPECT_GT(compared, 80);
  const nlohmann::json index = nlohmann::json::parse(ReadAll(root_ / "full/Sounds/index.json"));
  EXPECT_EQ(index["explosionGroups"][2], "mul");
  EXPECT_EQ(index["breakKinds"][3], "glass");
}

}  // namespace
}  // namespace td
