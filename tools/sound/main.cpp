// The sound builder: synthesizes every sound effect and music track of the game into
// OUTDIR/Sounds and writes OUTDIR/Sounds/index.json, which lists the files by group.
// Usage: td_sound_builder OUTDIR [--no-music] [--no-speech]
// The output depends only on the recipes (and on espeak-ng for the voice lines, when it is
// installed; without it the voices are sung stand-ins), so every build makes the same files.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "tools/sound/MusicComposer.h"
#include "tools/sound/SoundEffects.h"

namespace fs = std::filesystem;
using td::sound::Buffer;

namespace {

constexpr int kVariations = 3;
// These strings choose the recipe and also end up in file names, group names and the index.
// Explosion and PutBomb send a kind they don't know to their generic branch, so a misspelt one
// raises no error. Reordering them changes the ids in the index.
constexpr const char* kBombKinds[6] = {"gen", "black", "mul", "ball", "rocket", "bonus"};  // by sound group
constexpr const char* kMaterials[6] = {"brick", "concrete", "generic", "glass", "metal", "wood"};

// Collects what the index needs while the sounds are written. Files in a group stay in the order
// of the Write calls, and ok, once false, stays false.
struct Builder {
  fs::path root;  ///< OUTDIR
  std::map<std::string, std::vector<std::string>> groups;
  bool ok = true;

  // A failed WAV write doesn't stop the build: the file is still listed, and main reports the
  // failure at the end. A folder that can't be created throws instead. The group map has no lock,
  // so call this from one thread.
  void Write(const std::string& group, const std::string& relative, const Buffer& buffer, int channels = 1) {
    const fs::path path = root / relative;
    fs::create_directories(path.parent_path());
    if (!td::sound::WriteWav(path.string(), buffer, channels)) ok = false;
    groups[group].push_back(relative);
  }
};

// Asks the shell to look the program up without running it; an exit status of 0 means it was
// found.
bool HasEspeak() { return std::system("command -v espeak-ng >/dev/null 2>&1") == 0; }

// Speaks TEXT with espeak-ng into a buffer at the builder's rate; empty when it fails.
Buffer Speak(const std::string& text, const fs::path& scratch, int pitch) {
  // A scratch file with a fixed name, removed once loaded, so two Speak calls must not run at the
  // same time with the same folder.
  const fs::path raw = scratch / "voice.wav";
  const std::string command = "espeak-ng -v en-us -s 145 -p " + std::to_string(pitch) + " -a 160 -w '" + raw.string() +
                              "' '" + text + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  std::optional<td::AudioClip> clip = td::AudioClip::Load(raw.string());
  fs::remove(raw);
  // The resampling below reads the samples as a single channel, so anything but mono is turned
  // down and the caller gets an empty buffer.
  if (!clip || clip->channels() != 1) return {};
  // Linear resampling to the builder's rate (espeak-ng speaks at 22 050 Hz).
  const double ratio = static_cast<double>(clip->sampleRate()) / td::sound::kRate;
  const std::vector<int16_t>& in = clip->samples();
  // At 22050 Hz the ratio is 0.5, so 1000 input samples become 2000. Output sample 3 sits at 1.5
  // in the input: halfway between in[1] and in[2].
  Buffer out(static_cast<size_t>(static_cast<double>(in.size()) / ratio));
  for (size_t i = 0; i < out.size(); ++i) {
    const double at = static_cast<double>(i) * ratio;
    const size_t j = static_cast<size_t>(at);
    const double f = at - static_cast<double>(j);
    const float a = in[j] / 32768.0f;
    // Past the last input sample the line runs towards silence, which avoids reading beyond the
    // end.
    const float b = j + 1 < in.size() ? in[j + 1] / 32768.0f : 0.0f;
    out[i] = static_cast<float>(a + (b - a) * f);
  }
  td::sound::Normalize(out, 0.8f, 0.02f);
  return out;
}

}  // namespace

// Parses the flags, writes the effects, the result sounds and then the music, and saves the index
// last, when the groups are complete. Returns 2 for bad arguments, 1 when a WAV or the index could
// not be written, 0 otherwise.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: td_sound_builder OUTDIR [--no-music] [--no-speech]\n");
    return 2;
  }
  bool music = true;
  bool speech = true;
  // Flags are checked before anything is created, so an unknown one leaves the disk untouched.
  for (int i = 2; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--no-music") {
      music = false;
    } else if (flag == "--no-speech") {
      speech = false;
    } else {
      std::fprintf(stderr, "td_sound_builder: unknown flag %s\n", flag.c_str());
      return 2;
    }
  }
  Builder builder;
  builder.root = argv[1];
  const fs::path sounds = builder.root / "Sounds";
  // An error here goes unreported; Write creates each file's parent folder itself, and that call
  // throws on failure.
  std::error_code ignored;
  fs::create_directories(sounds, ignored);

  for (const char* kind : kBombKinds) {
    for (int v = 0; v < kVariations; ++v) {
      const std::string n = std::to_string(v);
      builder.Write(std::string("explosion.") + kind,
                    std::string("Sounds/Explosions/explosion_") + kind + "_" + n + ".wav",
                    td::sound::Explosion(kind, v));
      builder.Write(std::string("putbomb.") + kind, std::string("Sounds/PutBomb/put_") + kind + "_" + n + ".wav",
                    td::sound::PutBomb(kind, v));
    }
  }
  for (const char* material : kMaterials) {
    for (int v = 0; v < kVariations; ++v) {
      builder.Write(std::string("break.") + material,
                    std::string("Sounds/Breaks/break_") + material + "_" + std::to_string(v) + ".wav",
                    td::sound::Break(material, v));
    }
  }
  builder.Write("gas", "Sounds/World/gas_explosion.wav", td::sound::GasExplosion());
  for (int v = 0; v < kVariations; ++v) {
    builder.Write("water", "Sounds/World/water_splash_" + std::to_string(v) + ".wav", td::sound::WaterSplash(v));
    builder.Write("whoosh", "Sounds/Interface/whoosh_" + std::to_string(v) + ".wav", td::sound::Whoosh(v));
  }
  // The names only label the files. Their positions must match the cases in Interface; ids 4 to 6
  // take its default branch, a click at MIDI note 70 + id.
  static constexpr const char* kInterfaceNames[9] = {
      "success", "close", "back", "press", "extra4", "extra5", "extra6", "feature_taken", "feature_announced"};
  for (int id = 0; id < 9; ++id) {
    builder.Write("interface", "Sounds/Interface/interface_" + std::to_string(id) + "_" + kInterfaceNames[id] + ".wav",
                  td::sound::Interface(id));
  }
  // In the order of the cases in Currency, where index 5 is the default branch.
  static constexpr const char* kCurrencyNames[6] = {"coins_add_a", "coins_add_b", "coins_spend",
                                                    "gems_add",    "gems_spend",  "not_enough"};
  for (int i = 0; i < 6; ++i) {
    builder.Write("currency", "Sounds/Currency/currency_" + std::to_string(i) + "_" + kCurrencyNames[i] + ".wav",
                  td::sound::Currency(i));
  }
  // MapSound treats indices below 2 as opening, so the two open names come first.
  static constexpr const char* kMapNames[4] = {"open_a", "open_b", "close_a", "close_b"};
  for (int i = 0; i < 4; ++i) {
    builder.Write("map", "Sounds/Map/map_" + std::to_string(i) + "_" + kMapNames[i] + ".wav", td::sound::MapSound(i));
  }

  // Results: failed voices (0, 1), failed jingle (2), success voices (3, 4), success jingle (5).
  const bool espeak = speech && HasEspeak();
  struct Line {
    const char* text;
    bool success;
    int pitch;
  };
  // Speak puts each text between single quotes in a shell command, so a text must not contain one.
  static constexpr Line kLines[4] = {
      {"Oh no!", false, 40}, {"Try again!", false, 45}, {"Awesome!", true, 60}, {"Great job!", true, 65}};
  auto voice = [&](int line) {
    Buffer spoken = espeak ? Speak(kLines[line].text, sounds, kLines[line].pitch) : Buffer{};
    return spoken.empty() ? td::sound::VoiceStandIn(kLines[line].success, line % 2) : spoken;
  };
  builder.Write("result", "Sounds/Results/result_0_failed_voice_a.wav", voice(0));
  builder.Write("result", "Sounds/Results/result_1_failed_voice_b.wav", voice(1));
  builder.Write("result", "Sounds/Results/result_2_failed_jingle.wav", td::sound::FailureJingle());
  builder.Write("result", "Sounds/Results/result_3_success_voice_a.wav", voice(2));
  builder.Write("result", "Sounds/Results/result_4_success_voice_b.wav", voice(3));
  builder.Write("result", "Sounds/Results/result_5_success_jingle.wav", td::sound::SuccessJingle());

  // Starts as an array so that --no-music gives an empty list in the index, not null.
  nlohmann::json songs = nlohmann::json::array();
  if (music) {
    // The songs take most of the time: each is composed on its own thread (they share nothing).
    const std::vector<td::sound::SongStyle> styles = td::sound::GameSongs();
    // Sized before the threads start: each one fills its own element and the vector never moves,
    // so no lock is needed. The index i is captured by value because the loop goes on changing it.
    std::vector<Buffer> rendered(styles.size());
    std::vector<std::thread> composers;
    for (size_t i = 0; i < styles.size(); ++i) {
      composers.emplace_back([&, i] { rendered[i] = td::sound::ComposeSong(styles[i]); });
    }
    // Joining must come before rendered is read, and before the threads are destroyed, since
    // destroying a joinable std::thread ends the program.
    for (std::thread& composer : composers) composer.join();
    // Writing happens back on the main thread, which keeps the files in the order of GameSongs
    // however the threads finished.
    for (size_t i = 0; i < styles.size(); ++i) {
      const td::sound::SongStyle& song = styles[i];
      const std::string file = "Sounds/Music/music_" + std::to_string(i) + "_" + song.name + ".wav";
      builder.Write("music", file, rendered[i], 2);
      songs.push_back(
          {{"file", file}, {"name", song.name}, {"bpm", song.bpm}, {"seconds", td::sound::SongSeconds(song)}});
    }
  }

  nlohmann::json index;
  index["version"] = 1;
  index["sampleRate"] = td::sound::kRate;
  // Tells whether espeak-ng was found and allowed, not how each single line was made.
  index["voices"] = espeak ? "espeak-ng" : "synthesized";
  index["explosionGroups"] = kBombKinds;  // explosion and put-bomb sound group ids, in order
  index["breakKinds"] = kMaterials;       // break sound kinds, in order
  index["songs"] = songs;
  index["groups"] = builder.groups;
  std::ofstream out(sounds / "index.json");
  out << index.dump(2) << "\n";
  // The index is written even when a sound failed, so a listed file is only certain to exist after
  // exit code 0.
  if (!out || !builder.ok) {
    std::fprintf(stderr, "td_sound_builder: could not write every file under %s\n", sounds.string().c_str());
    return 1;
  }
  return 0;
}
