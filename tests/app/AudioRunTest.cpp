// Runs the game binary headless with --audio-wave on a scripted round: the recording stays
// quiet until the explosion and then holds the blast and the breaks.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/audio/AudioClip.h"

namespace td {
namespace {

namespace fs = std::filesystem;

double Rms(const AudioClip& clip, double from, double to) {
  const int channels = clip.channels();
  const int64_t first = static_cast<int64_t>(from * clip.sampleRate());
  const int64_t last = std::min<int64_t>(static_cast<int64_t>(to * clip.sampleRate()), clip.frames());
  double sum = 0.0;
  int64_t count = 0;
  for (int64_t f = first; f < last; ++f) {
    for (int c = 0; c < channels; ++c) {
      const double s = clip.samples()[static_cast<size_t>(f * channels + c)] / 32768.0;
      sum += s * s;
      ++count;
    }
  }
  return count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

TEST(AudioRunTest, HeadlessRecordingHoldsTheExplosionAndTheBreaks) {
  const fs::path dir = fs::temp_directory_path() / ("td_audio_run_" + std::to_string(::getpid()));
  fs::create_directories(dir / "content" / "Sounds");
  // The game's own content, without its music, so that only the effects are heard.
  const fs::path content = fs::path(TD_GAME_BINARY).parent_path() / "content";
  ASSERT_TRUE(fs::exists(content / "Sounds" / "index.json"));
  for (const auto& entry : fs::directory_iterator(content)) {
    if (entry.path().filename() != "Sounds")
      fs::create_directory_symlink(entry.path(), dir / "content" / entry.path().filename());
  }
  for (const auto& entry : fs::directory_iterator(content / "Sounds")) {
    if (entry.path().filename() == "index.json") continue;
    fs::create_directory_symlink(entry.path(), dir / "content" / "Sounds" / entry.path().filename());
  }
  nlohmann::json index = nlohmann::json::parse(std::ifstream(content / "Sounds" / "index.json"));
  index["groups"].erase("music");
  std::ofstream(dir / "content" / "Sounds" / "index.json") << index.dump();

  const fs::path wave = dir / "fx.wav";
  const std::string command = std::string(TD_GAME_BINARY) + " --headless --scene round:0:0 --explode 0,20,0:30:60" +
                              " --frames 240 --audio-wave " + wave.string() + " --content " +
                              (dir / "content").string() + " --data-dir " + (dir / "data").string() + " 2>/dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  std::optional<AudioClip> recorded = AudioClip::Load(wave.string());
  ASSERT_TRUE(recorded);
  // The run keeps to the clock: 240 frames are about four seconds of sound.
  EXPECT_GT(recorded->length(), 3.5f);
  EXPECT_LT(Rms(*recorded, 0.0, 1.0), 0.005) << "nothing sounds before the round starts";
  // The level slides in, the round starts, and 1.5 s later the blast goes off and the
  // building comes down.
  double loudest = 0.0;
  for (double t = 2.0; t < recorded->length() - 0.1; t += 0.1) loudest = std::max(loudest, Rms(*recorded, t, t + 0.1));
  EXPECT_GT(loudest, 0.05) << "the explosion and the breaks are in the recording";
  EXPECT_GT(Rms(*recorded, recorded->length() - 1.2, recorded->length() - 0.2), 0.01) << "breaks go on after the blast";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace td

namespace td {
namespace {

// With no sound device the game says so in one line of its own, and the audio libraries say
// nothing (OpenAL Soft's log and ALSA's error printing are turned off before the device opens).
TEST(QuietStart, NoSoundDeviceIsOneLineOfTheGamesOwn) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  const fs::path dir = fs::temp_directory_path() / ("td_quiet_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path errors = dir / "errors.txt";
  // No ALSOFT_DRIVERS: OpenAL Soft tries the machine's real back ends, as on a player's machine.
  const std::string command = "env -u ALSOFT_DRIVERS ASAN_OPTIONS=detect_leaks=0 " + std::string(TD_GAME_BINARY) +
                              " --frames 5 --offline --data-dir " + dir.string() + " 2>" + errors.string();
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(errors);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text.find("ALSA lib"), std::string::npos) << text;
  EXPECT_EQ(text.find("AL lib"), std::string::npos) << text;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace td
