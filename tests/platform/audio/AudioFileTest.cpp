// Reading sound files: WAV layouts converted to 16 bits, malformed files warned about by
// path and refused, music tracks read piece by piece, and the sound index.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "AudioTestSignals.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/MusicTrack.h"
#include "platform/audio/SoundIndex.h"
#include "platform/audio/WavFile.h"
#include "support/LogCapture.h"

namespace td {
namespace {

namespace fs = std::filesystem;

// Writes small sound files into a scratch folder and reads them back through AudioClip, MusicTrack
// and SoundIndex. MakeWav assembles a WAV byte by byte from a WavLayout, so a test can bend one
// header field at a time, and WriteBytes puts the result on disk for the loaders to open by path.
// Good layouts must give exact 16-bit samples, while bad files must be refused with a warning that
// names them. SetUp makes the folder and TearDown removes it with everything inside.
class AudioFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("td-audio-files-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = (dir_ / name).string();
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be read as soon as the path is returned. An existing file of that name is replaced.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  fs::path dir_;
};

// WAV numbers are little-endian, low byte first: 0x1234 goes out as 34 12. Bits above the lowest
// 16 are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
// Low half first, so 22050 (0x5622) becomes 22 56 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// Writes exactly four characters and no terminator, so a shorter name needs its padding, as in
// "fmt ".
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// The defaults describe a valid mono 16-bit PCM file, so a case names only the fields it changes.
struct WavLayout {
  uint16_t formatTag = 1;
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint16_t bits = 16;
  // Added to the correct block align, to make the header contradict itself.
  int blockAlignDelta = 0;
  uint32_t declaredDataBytes = 0;  ///< 0: the real size
  bool oddListChunkFirst = false;
};

// A WAV file whose data is DATA, laid out as LAYOUT says.
std::vector<uint8_t> MakeWav(const WavLayout& layout, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  // Room for the headers: 44 bytes, or 56 with the LIST chunk.
  out.reserve(64 + data.size());
  PutTag(out, "RIFF");
  // The RIFF size stays 0 in these files, so the good cases also show that loading does not depend
  // on it.
  Put32(out, 0);
  PutTag(out, "WAVE");
  if (layout.oddListChunkFirst) {
    PutTag(out, "LIST");
    // The declared size leaves out the pad byte. A reader that skipped only three bytes would land
    // on the pad and miss the fmt chunk.
    Put32(out, 3);
    out.insert(out.end(), {'a', 'b', 'c', 0});  // three bytes and the pad byte
  }
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, layout.formatTag);
  Put16(out, layout.channels);
  Put32(out, layout.rate);
  Put32(out, layout.rate * layout.channels * layout.bits / 8);
  // Bytes in one frame: mono 16-bit gives 2, and a delta of 2 turns that into a false 4.
  Put16(out, static_cast<uint16_t>(layout.channels * layout.bits / 8 + layout.blockAlignDelta));
  Put16(out, layout.bits);
  PutTag(out, "data");
  Put32(out, layout.declaredDataBytes != 0 ? layout.declaredDataBytes : static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

TEST_F(AudioFileTest, WavLayoutsConvertToSixteenBits) {
  struct Case {
    const char* name;
    WavLayout layout;
    std::vector<uint8_t> data;
    std::vector<int16_t> expected;
  };
  float half = 0.5f;
  uint8_t halfBytes[4];
  std::memcpy(halfBytes, &half, 4);
  // Each expected value is the input scaled to 16 bits. 8-bit data is unsigned around 128, so 0xC0
  // gives (192 - 128) * 256 = 16384; 24-bit data drops its low byte, so 0x400000 gives 0x4000;
  // float 0.5 gives 0.5 * 32768. The file cut short has five bytes, and the odd last one is not a
  // whole sample.
  const Case cases[] = {
      {"16-bit", {}, {0x00, 0x40, 0x00, 0xC0}, {16384, -16384}},
      {"8-bit", {.bits = 8}, {0xC0, 0x40, 0x80}, {16384, -16384, 0}},
      {"24-bit", {.bits = 24}, {0x00, 0x00, 0x40, 0xFF, 0xFF, 0xFF}, {16384, -1}},
      {"float", {.formatTag = 3, .bits = 32}, {halfBytes[0], halfBytes[1], halfBytes[2], halfBytes[3]}, {16384}},
      {"stereo", {.channels = 2}, {1, 0, 2, 0, 3, 0, 4, 0}, {1, 2, 3, 4}},
      {"odd chunk before fmt", {.oddListChunkFirst = true}, {5, 0}, {5}},
      // A data size larger than the file (a file cut short) reads what is there.
      {"cut short", {.declaredDataBytes = 1000}, {7, 0, 8, 0, 9}, {7, 8}},
  };
  for (const Case& c : cases) {
    const std::string path = WriteBytes("layout.wav", MakeWav(c.layout, c.data));
    std::optional<AudioClip> clip = AudioClip::Load(path);
    ASSERT_TRUE(clip) << c.name;
    EXPECT_EQ(clip->samples(), c.expected) << c.name;
    EXPECT_EQ(clip->channels(), c.layout.channels) << c.name;
    EXPECT_EQ(clip->sampleRate(), static_cast<int>(c.layout.rate)) << c.name;
  }
}

TEST_F(AudioFileTest, MalformedFilesAreRefusedWithAWarningNamingThePath) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // Valid data for the cases with a bad header, so the header alone is the reason for refusal.
  const std::vector<uint8_t> sample = {1, 0, 2, 0};
  const Case cases[] = {
      {"empty", {}},
      {"not riff", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}},
      {"compressed", MakeWav({.formatTag = 2}, sample)},
      {"no channels", MakeWav({.channels = 0}, sample)},
      {"absurd rate", MakeWav({.rate = 5}, sample)},
      {"12 bits", MakeWav({.bits = 12}, sample)},
      {"block align lies", MakeWav({.blockAlignDelta = 2}, sample)},
      {"no data", MakeWav({}, {})},
      {"bad ogg", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so the count below belongs to one file.
    LogCapture log;
    std::vector<uint8_t> bytes = c.bytes;
    // Even with no samples MakeWav writes the tag and size of the data chunk, 8 bytes. Cutting
    // them off leaves a file that ends after fmt.
    if (std::string(c.name) == "no data") bytes.resize(bytes.size() - 8);  // drop the data chunk header
    const std::string path = WriteBytes(std::string("bad-") + c.name + ".wav", bytes);
    EXPECT_FALSE(AudioClip::Load(path)) << c.name;
    // Checked before MusicTrack::Open gets the same path, so its messages cannot change the count.
    EXPECT_EQ(log.Count(LogLevel::warning, path), 1) << c.name;
    EXPECT_EQ(MusicTrack::Open(path), nullptr) << c.name;
  }
  LogCapture log;
  EXPECT_FALSE(AudioClip::Load((dir_ / "missing.wav").string()));
  EXPECT_TRUE(log.Contains("missing.wav"));
}

TEST_F(AudioFileTest, WrittenFilesReadBackAndMusicTracksReadInPieces) {
  // 0.25 s at 22050 Hz is cut to 5512 whole frames, or 11024 samples in stereo.
  const std::vector<int16_t> tone = test::Tone(440.0, 0.25, 22050, 0.5, 2);
  const std::string path = (dir_ / "tone.wav").string();
  // The count passed is samples over both channels, not frames.
  ASSERT_TRUE(WavFile::Write(path, tone.data(), static_cast<int64_t>(tone.size()), 2, 22050));
  std::optional<AudioClip> clip = AudioClip::Load(path);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->samples(), tone);
  EXPECT_NEAR(clip->length(), 0.25f, 1e-3f);

  std::unique_ptr<MusicTrack> track = MusicTrack::Open(path);
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->frames(), static_cast<int64_t>(tone.size() / 2));
  std::vector<int16_t> read(tone.size());
  int64_t at = 0;
  while (true) {
    // Positions are in frames and the buffer is in samples, hence at * 2. With full pieces before
    // it, the sixth read asks for 1000 frames where 512 are left, and the buffer has room for just
    // those, so Read must stop at the end of the track.
    const int got = track->Read(at, read.data() + at * 2, 1000);
    // Zero frames means the end and is the loop's only way out.
    if (got == 0) break;
    at += got;
  }
  EXPECT_EQ(at, track->frames());
  EXPECT_EQ(read, tone);
  // A position before the start reads nothing.
  EXPECT_EQ(track->Read(-5, read.data(), 10), 0);
}

TEST_F(AudioFileTest, SoundIndexListsGroupsAndSkipsMalformedOnes) {
  fs::create_directories(dir_ / "Sounds");
  std::ofstream(dir_ / "Sounds/index.json")
      << R"({"groups": {"music": ["Sounds/Music/a.wav", {"file": "Sounds/Music/b.wav"}, 5],
                        "whoosh": "not a list"}})";
  LogCapture log;
  std::optional<SoundIndex> index = SoundIndex::Load(dir_.string());
  ASSERT_TRUE(index);
  const std::vector<std::string>& music = index->Group("music");
  ASSERT_EQ(music.size(), 2u);
  // An entry may be a plain string or an object with a file; either way the path comes back with
  // the root folder in front.
  EXPECT_EQ(music[1], dir_.string() + "/Sounds/Music/b.wav");
  EXPECT_TRUE(index->Group("whoosh").empty());
  // One warning for the entry 5 and one for the group that is not a list; the rest of the index
  // still loads.
  EXPECT_EQ(log.Count(LogLevel::warning), 2);

  // Text that does not parse gives no index at all, unlike a bad entry, which is only skipped.
  std::ofstream(dir_ / "Sounds/index.json") << "{ not json";
  LogCapture malformed;
  EXPECT_FALSE(SoundIndex::Load(dir_.string()));
  EXPECT_TRUE(malformed.Contains("Sounds/index.json"));
}

}  // namespace
}  // namespace td
