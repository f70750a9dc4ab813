// The game's background music, composed and played by rule: a chord progression per section,
// motifs fitted to the chords, chiptune lead, chords, bass and drums, mixed in stereo.
// Each song loops without a seam: whatever rings past its end is folded into its start.
#pragma once

#include <string>
#include <vector>

#include "tools/sound/Synth.h"

namespace td::sound {

enum class ChordStyle { offbeatStabs, padsAndArpeggio, syncopated };
enum class DrumStyle { pop, dance, laidBack, driving };

struct SongStyle {
  std::string name;
  int bpm = 120;
  int key = 60;  ///< MIDI note of the major key's tonic
  /// Chord roots as major-scale degrees (0 = I .. 5 = vi), four bars each: intro, A, B, C.
  int intro[4], verse[4], chorus[4], bridge[4];
  /// Sections in order: I intro (4 bars), A verse (8), B chorus (8), D verse lifted (8), C bridge (4).
  std::string form;
  ChordStyle chords = ChordStyle::offbeatStabs;
  DrumStyle drums = DrumStyle::pop;
  float leadDuty = 0.25f;
  uint32_t seed = 1;
};

/// The songs of the game, in the order of the sound index.
std::vector<SongStyle> GameSongs();

/// Renders SONG: interleaved stereo at kRate, exactly its bars long, looping cleanly.
Buffer ComposeSong(const SongStyle& song);

/// Bars of SONG (from its form) and its length in seconds.
int SongBars(const SongStyle& song);
double SongSeconds(const SongStyle& song);

}  // namespace td::sound
