/*
 * Composes looping songs from a SongStyle and renders them to an interleaved stereo buffer.
 * ComposeSong walks the form section by section and bar by bar, turning chords and random motifs
 * into calls to PlayTone and PlayDrum, which add samples to a shared SongMix. That mix also
 * collects mono sends, and reverb and echo are run over them once all the notes are in. The tail
 * past the end is then folded back onto the start before the level is set. One seeded Noise
 * supplies the random choices, so the order of draws is part of how a song sounds.
 */
#include "tools/sound/MusicComposer.h"

#include <algorithm>

namespace td::sound {
namespace {

// Semitones above the tonic for the seven degrees of the major scale.
constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kStepsPerBar = 16;    // sixteenth notes
constexpr double kTailSeconds = 4;  // rendered past the end, then folded into the start
constexpr int kLowestDegree = -3;   // melody range, in scale degrees from the tonic
constexpr int kHighestDegree = 10;

// Turns a scale degree into a note number, rounding the octave down so the table index stays
// within 0..6. With key 60, degree 9 is octave 1, index 2, giving 76; degree -1 is octave -1,
// index 6, giving 59. Plain integer division would leave -1 in octave 0 and index before the
// table.
int ScaleNote(int key, int degree) {
  const int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
  return key + 12 * octave + kMajor[degree - 7 * octave];
}

// Both lengths are multiples of four, so the four-chord progression always completes within a
// section. The form "IABAC" comes to 4 + 8 + 8 + 8 + 4 = 32 bars.
int SectionBars(char section) { return section == 'I' || section == 'C' ? 4 : 8; }

struct Note {
  int step;    ///< sixteenth within the phrase
  int length;  ///< sixteenths
  int degree;  ///< scale degree above the chord root
};

// A two-bar melodic idea: a rhythm from a set of singable ones and a contour in scale steps.
std::vector<Note> MakeMotif(Noise& noise) {
  static const std::vector<std::vector<int>> kRhythms = {
      {0, 2, 4, 6, 8, 11, 14, 16, 18, 20, 24},  // (onsets in sixteenths of two bars)
      {0, 3, 6, 8, 10, 12, 16, 19, 22, 24},     {0, 2, 3, 4, 8, 10, 12, 16, 18, 19, 20, 24, 28},
      {0, 4, 6, 8, 12, 14, 16, 20, 22, 24, 26}, {2, 4, 6, 8, 10, 14, 18, 20, 22, 24},
  };
  // The size is passed as the upper bound, so this relies on Int excluding it.
  const std::vector<int>& rhythm = kRhythms[static_cast<size_t>(noise.Int(0, static_cast<int>(kRhythms.size())))];
  std::vector<Note> motif;
  // Gives degree 0, 2 or 4: root, third or fifth.
  int degree = noise.Int(0, 3) * 2;  // start on a chord tone
  for (size_t i = 0; i < rhythm.size(); ++i) {
    // The last note may run to step 32, the end of the two bars.
    const int next = i + 1 < rhythm.size() ? rhythm[i + 1] : 32;
    // Notes last at most 6 steps, and about one in four is a step shorter for articulation. An
    // onset at 24 has 8 steps left and gets 6 or 5.
    const int length = std::max(1, std::min(next - rhythm[i], 6) - (noise.Int(0, 4) == 0 ? 1 : 0));
    motif.push_back({rhythm[i], length, degree});
    // Mostly steps, sometimes a leap of a third, drifting back toward the middle.
    const int move = noise.Int(0, 10) < 7 ? (noise.Int(0, 2) ? 1 : -1) : (noise.Int(0, 2) ? 2 : -2);
    // Above 6 the line is pulled down by one and below -1 pushed up by one, on top of the random
    // move, and the clamp is the hard limit. From 7, a step up therefore stays at 7 and a step
    // down lands on 5.
    degree = std::clamp(degree + move - (degree > 6 ? 1 : 0) + (degree < -1 ? 1 : 0), -2, 9);
  }
  return motif;
}

struct Voice {
  enum class Kind { lead, chord, arpeggio, bass };
  Kind kind;
};

// A stereo mix being built, with a send to the room and an echo.
struct SongMix {
  Buffer stereo;
  Buffer send;  ///< mono, to reverb
  Buffer echo;  ///< mono, to the tempo echo
  // Only ever grows the buffers, and keeps the stereo one at two samples per frame of the mono
  // ones. Add does no bounds check, so a voice must call this for its last frame before it writes.
  void Ensure(size_t frames) {
    if (stereo.size() < frames * 2) {
      stereo.resize(frames * 2, 0.0f);
      send.resize(frames, 0.0f);
      echo.resize(frames, 0.0f);
    }
  }
  // The sends are taken before panning, so a voice's place in the stereo field does not change how
  // much of it reaches the room or the echo. A centred voice gets about 0.71 on both sides.
  void Add(size_t frame, float x, float pan, float sendLevel, float echoLevel) {
    const float left = std::sqrt(0.5f * (1.0f - pan));  // equal-power pan, -1 left .. 1 right
    const float right = std::sqrt(0.5f * (1.0f + pan));
    stereo[frame * 2] += x * left;
    stereo[frame * 2 + 1] += x * right;
    send[frame] += x * sendLevel;
    echo[frame] += x * echoLevel;
  }
};

struct Envelope {
  double attack, decay;
  float sustain;
  double release;
  // Gives the level t seconds into a note held for HELD seconds. The release multiplies the
  // running attack, decay or sustain level instead of starting a separate stage, so a note let go
  // during its attack fades without a jump.
  float At(double t, double held) const {
    float level;
    if (t < attack) {
      level = static_cast<float>(t / attack);
    } else if (t < attack + decay) {
      level = 1.0f - (1.0f - sustain) * static_cast<float>((t - attack) / decay);
    } else {
      level = sustain;
    }
    if (t > held) level *= Decay(t - held, release / 3.0);
    return level;
  }
};

// Adds one note to the mix. SECONDS is how long the note is held; the release is rendered after
// it, so the sound overlaps whatever follows. The kind picks envelope, filter and send levels,
// while DUTY goes to the main oscillator.
void PlayTone(SongMix& mix, size_t start, double seconds, float hz, Voice::Kind kind, float gain, float pan,
              float duty) {
  Envelope env{};
  Oscillator::Shape shape = Oscillator::Shape::square;
  float cutoff = 3000.0f;
  float send = 0.2f;
  float echo = 0.0f;
  switch (kind) {
    case Voice::Kind::lead:
      env = {0.006, 0.09, 0.65f, 0.08};
      cutoff = 3400.0f;
      send = 0.25f;
      echo = 0.3f;
      break;
    case Voice::Kind::chord:
      env = {0.012, 0.12, 0.45f, 0.09};
      cutoff = 1900.0f;
      send = 0.35f;
      break;
    case Voice::Kind::arpeggio:
      env = {0.003, 0.06, 0.2f, 0.05};
      shape = Oscillator::Shape::triangle;
      cutoff = 5000.0f;
      send = 0.3f;
      echo = 0.2f;
      break;
    case Voice::Kind::bass:
      env = {0.004, 0.1, 0.75f, 0.04};
      shape = Oscillator::Shape::triangle;
      cutoff = 900.0f;
      send = 0.03f;
      break;
  }
  Oscillator osc(shape, duty);
  Oscillator sub(Oscillator::Shape::square, 0.5f);  // the bass's growl, and a chord's detuned twin
  Svf tone;
  tone.Set(cutoff, 0.75f);
  const size_t frames = static_cast<size_t>((seconds + env.release) * kRate);
  mix.Ensure(start + frames + 1);
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    float pitch = hz;
    // A slow vibrato of 0.4 % sets in after 0.12 s, so quick notes stay steady and held ones sing.
    if (kind == Voice::Kind::lead && t > 0.12) pitch *= 1.0f + 0.004f * static_cast<float>(std::sin(kTwoPi * 5.5 * t));
    float x = osc.Run(pitch);
    if (kind == Voice::Kind::bass) x = x * 0.8f + sub.Run(hz) * 0.18f;
    // The twin runs 0.4 % sharp, for example 441.76 Hz against 440 Hz, and the slow beating
    // between them thickens the chord.
    if (kind == Voice::Kind::chord) x = 0.6f * x + 0.4f * sub.Run(hz * 1.004f);
    tone.Run(x);
    // The envelope is applied after the filter, which therefore always works on the full-strength
    // wave.
    mix.Add(start + i, tone.low * gain * env.At(t, seconds), pan, send, echo);
  }
}

enum class Drum { kick, snare, closedHat, openHat };

// Adds one drum hit built from a sine body, filtered noise or both. White noise is drawn for every
// frame whatever the drum, so changing a length or a pattern shifts the noise of all later hits.
void PlayDrum(SongMix& mix, size_t start, Drum drum, float gain, Noise& noise) {
  const double length = drum == Drum::kick ? 0.35 : drum == Drum::snare ? 0.22 : drum == Drum::openHat ? 0.2 : 0.05;
  const size_t frames = static_cast<size_t>(length * kRate);
  mix.Ensure(start + frames + 1);
  Oscillator body(Oscillator::Shape::sine);
  Svf band;
  band.Set(drum == Drum::snare ? 1800.0f : 8000.0f, drum == Drum::snare ? 0.8f : 0.9f);
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    float x = 0.0f;
    const float white = noise.White();
    switch (drum) {
      case Drum::kick:
        // The pitch drops quickly toward 45 Hz as the first Decay dies away, which gives the
        // thump; the short noise burst below adds the click.
        x = body.Run(45.0f + 110.0f * Decay(t, 0.03)) * Decay(t, 0.14) * 1.1f;
        x += white * 0.15f * Decay(t, 0.003);
        break;
      case Drum::snare:
        band.Run(white);
        x = band.band * 1.3f * Decay(t, 0.055) + body.Run(185.0f) * 0.5f * Decay(t, 0.04);
        break;
      case Drum::closedHat:
      // Both hats use the same filtered noise and differ in how long it rings.
      case Drum::openHat:
        band.Run(white);
        x = band.high * 0.5f * Decay(t, drum == Drum::openHat ? 0.06 : 0.012);
        break;
    }
    const float pan = drum == Drum::closedHat || drum == Drum::openHat ? 0.25f : 0.0f;
    mix.Add(start + i, x * gain, pan, drum == Drum::snare ? 0.25f : 0.05f, 0.0f);
  }
}

// Which drums play on step STEP (0..15) of a bar, by style; FILL on the last bar of a phrase.
void DrumStep(SongMix& mix, size_t frame, int step, DrumStyle style, bool fill, bool light, Noise& noise) {
  const bool beat = step % 4 == 0;
  bool kick = false, snare = false, hat = false, open = false;
  switch (style) {
    case DrumStyle::pop:
      kick = step == 0 || step == 8 || step == 6 || (step == 14 && fill);
      snare = step == 4 || step == 12;
      hat = step % 2 == 0;
      break;
    case DrumStyle::dance:
      kick = beat;
      snare = step == 4 || step == 12;
      open = step % 4 == 2;
      hat = step % 2 == 1;
      break;
    case DrumStyle::laidBack:
      kick = step == 0 || step == 7 || step == 10;
      snare = step == 4 || step == 12;
      hat = true;
      break;
    case DrumStyle::driving:
      kick = step == 0 || step == 4 || step == 8 || step == 10 || step == 12;
      snare = step == 4 || step == 12;
      hat = true;
      break;
  }
  // A fill adds snare hits on steps 12, 14 and 15, leaving 13 empty as a breath before the last
  // two.
  if (fill && step >= 12) snare = snare || step % 2 == 0 || step == 15;
  // Has to follow the style and the fill, since it overrides both: a plain kick on 1 and 3, no
  // snare and no open hat. The closed hat keeps the pattern of the style.
  if (light) {
    kick = step == 0 || step == 8;
    snare = false;
    open = false;
  }
  if (kick) PlayDrum(mix, frame, Drum::kick, 0.7f, noise);
  // The extra fill hits after step 12 are softer than the backbeat.
  if (snare) PlayDrum(mix, frame, Drum::snare, fill && step >= 12 && step != 12 ? 0.35f : 0.55f, noise);
  // Off-beat eighths are accented.
  if (hat) PlayDrum(mix, frame, Drum::closedHat, (step % 4 == 2 ? 0.45f : 0.3f) * (light ? 0.7f : 1.0f), noise);
  if (open) PlayDrum(mix, frame, Drum::openHat, 0.3f, noise);
}

// Nearest chord tone (in scale degrees: root, third, fifth of the chord) to DEGREE.
int SnapToChord(int degree) {
  const int within = ((degree % 7) + 7) % 7;
  if (within == 0 || within == 2 || within == 4) return degree;
  return within == 6 ? degree + 1 : degree - 1;
}

}  // namespace

// The entries are filled by position, so they must follow the order of SongStyle's members. The
// letters of a form are read by SectionBars and ComposeSong; one they do not know would be eight
// bars of the verse chords without a melody.
std::vector<SongStyle> GameSongs() {
  return {
      {"sunny_streets",
       120,
       60,
       {0, 3, 0, 4},
       {0, 4, 5, 3},
       {3, 4, 2, 5},
       {5, 3, 4, 4},
       "IABAC",
       ChordStyle::offbeatStabs,
       DrumStyle::pop,
       0.25f,
       11},
      {"brick_hop",
       128,
       55,
       {0, 5, 3, 4},
       {0, 5, 3, 4},
       {1, 4, 0, 5},
       {3, 4, 3, 4},
       "IABDBC",
       ChordStyle::padsAndArpeggio,
       DrumStyle::dance,
       0.125f,
       23},
      {"crane_groove",
       100,
       53,
       {0, 2, 3, 4},
       {5, 1, 4, 0},
       {3, 4, 2, 5},
       {1, 4, 0, 0},
       "IABA",
       ChordStyle::syncopated,
       DrumStyle::laidBack,
       0.5f,
       37},
      {"dust_party",
       140,
       62,
       {0, 4, 3, 4},
       {0, 4, 3, 4},
       {5, 4, 3, 4},
       {5, 3, 0, 4},
       "IABDBC",
       ChordStyle::offbeatStabs,
       DrumStyle::driving,
       0.25f,
       41},
  };
}

int SongBars(const SongStyle& song) {
  int bars = 0;
  for (char section : song.form) bars += SectionBars(section);
  return bars;
}

// Four beats to the bar: 32 bars at 120 bpm last 64 seconds. ComposeSong rounds its step to whole
// frames, so the rendered length can differ very slightly.
double SongSeconds(const SongStyle& song) { return SongBars(song) * 4.0 * 60.0 / song.bpm; }

Buffer ComposeSong(const SongStyle& song) {
  Noise noise(song.seed);
  // A whole number of frames per sixteenth keeps the steps evenly spaced, and all later positions
  // are multiples of it.
  const size_t stepFrames = static_cast<size_t>(std::lround(kRate * 60.0 / song.bpm / 4.0));
  const double stepSeconds = static_cast<double>(stepFrames) / kRate;
  const size_t loopFrames = stepFrames * kStepsPerBar * static_cast<size_t>(SongBars(song));
  SongMix mix;
  mix.Ensure(loopFrames + static_cast<size_t>(kTailSeconds * kRate));
  // The three motifs are drawn before any drum uses the generator, so changing a drum pattern
  // leaves the melody alone.
  const std::vector<Note> verseMotif = MakeMotif(noise);
  const std::vector<Note> chorusMotif = MakeMotif(noise);
  const std::vector<Note> answerMotif = MakeMotif(noise);
  const int melodyKey = song.key < 60 ? song.key + 12 : song.key;  // the lead sits above middle C
  // The bass sits two octaves under the key, or one for keys below 57, so low songs do not sink
  // too deep: key 60 gives 36 and key 53 gives 41.
  const int bassKey = song.key - 24 + (song.key < 57 ? 12 : 0);

  int bar = 0;
  for (char section : song.form) {
    // The verse progression also serves 'D', which has no chords of its own.
    const int* progression = section == 'I'   ? song.intro
                             : section == 'B' ? song.chorus
                             : section == 'C' ? song.bridge
                                              : song.verse;
    const int bars = SectionBars(section);
    for (int b = 0; b < bars; ++b, ++bar) {
      // Four chords, one to a bar, so eight-bar sections play them twice.
      const int chord = progression[b % 4];
      const size_t barFrame = static_cast<size_t>(bar) * kStepsPerBar * stepFrames;
      const bool phraseEnd = b % 4 == 3;
      const bool light = section == 'I' && b < 2;  // the loop re-enters gently
      // Drums.
      for (int step = 0; step < kStepsPerBar; ++step) {
        // The bridge gets the light pattern throughout and no fill.
        DrumStep(mix, barFrame + static_cast<size_t>(step) * stepFrames, step, song.drums, phraseEnd && section != 'C',
                 light || section == 'C', noise);
      }
      // Bass: the root on the beat, the fifth and octave around it.
      static constexpr int kBassSteps[3][8] = {
          {0, 3, 6, 8, 10, 12, 14, -1}, {0, 2, 4, 6, 8, 10, 12, 14}, {0, 3, 7, 10, 12, -1, -1, -1}};
      const int bassPattern = song.drums == DrumStyle::laidBack ? 2 : song.drums == DrumStyle::pop ? 0 : 1;
      for (int n = 0; n < 8; ++n) {
        const int step = kBassSteps[bassPattern][n];
        // A -1 marks the end of a shorter pattern.
        if (step < 0) break;
        // Chosen by the note's place in the pattern, not by its step. The laid-back pattern has
        // five notes, so it gets a fifth on its fourth note, at step 10, and never reaches the
        // octave.
        const int offset = (n == 3 || n == 6) ? 4 : (n == 5 ? 7 : 0);  // fifth and octave now and then
        const int pitch = ScaleNote(bassKey, chord + offset);
        PlayTone(mix, barFrame + static_cast<size_t>(step) * stepFrames, stepSeconds * 1.7, NoteHz(pitch),
                 Voice::Kind::bass, 0.42f, 0.0f, 0.5f);
      }
      // Chords.
      const int chordKey = song.key;
      for (int tone = 0; tone < 3; ++tone) {
        // Stacks every other scale degree on the root, so the scale decides whether the chord is
        // major or minor. In key 60, chord 3 uses degrees 3, 5 and 7: notes 65, 69 and 72.
        const float hz = NoteHz(ScaleNote(chordKey, chord + tone * 2));
        const float pan = -0.35f + 0.15f * static_cast<float>(tone);
        switch (song.chords) {
          case ChordStyle::offbeatStabs:
            for (int beat = 0; beat < 4; ++beat) {
              PlayTone(mix, barFrame + static_cast<size_t>(beat * 4 + 2) * stepFrames, stepSeconds * 1.2, hz,
                       Voice::Kind::chord, 0.11f, pan, 0.5f);
            }
            break;
          case ChordStyle::padsAndArpeggio:
            // Held for 15 of the 16 steps, so the release falls before the next bar's chord.
            PlayTone(mix, barFrame, stepSeconds * 15.0, hz, Voice::Kind::chord, 0.07f, pan, 0.5f);
            break;
          case ChordStyle::syncopated:
            for (int step : {0, 3, 6, 10, 12}) {
              PlayTone(mix, barFrame + static_cast<size_t>(step) * stepFrames, stepSeconds * 1.6, hz,
                       Voice::Kind::chord, 0.1f, pan, 0.5f);
            }
            break;
        }
      }
      // Arpeggio: in the pad style throughout, and to lift the last verse.
      if (song.chords == ChordStyle::padsAndArpeggio || section == 'D') {
        static constexpr int kArp[8] = {0, 2, 4, 7, 4, 2, 4, 7};
        for (int step = 0; step < kStepsPerBar; step += song.chords == ChordStyle::padsAndArpeggio ? 1 : 2) {
          const float hz = NoteHz(ScaleNote(melodyKey + 12, chord + kArp[step % 8]));
          PlayTone(mix, barFrame + static_cast<size_t>(step) * stepFrames, stepSeconds * 0.8, hz, Voice::Kind::arpeggio,
                   0.07f, 0.45f, 0.5f);
        }
      }
      // Melody over two-bar motifs: statement, answer, statement, cadence.
      if (section == 'A' || section == 'B' || section == 'D') {
        // A motif spans two bars and is placed from the even one. The continue skips the rest of
        // the bar, so anything added below the melody would be missed on odd bars.
        if (b % 2 != 0) continue;
        const std::vector<Note>& motif = section == 'B' ? chorusMotif : ((b / 2) % 2 == 1 ? answerMotif : verseMotif);
        const int lift = section == 'D' ? 7 : 0;  // the lifted verse sings a fifth higher
        for (size_t i = 0; i < motif.size(); ++i) {
          const Note& note = motif[i];
          const int noteBar = note.step / kStepsPerBar;
          // Notes in the motif's second bar follow that bar's chord.
          const int noteChord = progression[(b + noteBar) % 4];
          int degree = note.degree + noteChord + lift;
          const bool strong = note.step % 4 == 0;
          // Notes on a beat are moved to a chord tone, measured from the chord's root. A motif
          // degree of 1 over chord 3 becomes 0 and then 3, the root; notes off the beat may clash
          // in passing.
          if (strong) degree = SnapToChord(degree - noteChord) + noteChord;
          const bool cadence = b == bars - 2 && i + 1 == motif.size();
          // Rounds to the nearest tonic: 3 goes down to 0, while 4 goes up to 7.
          if (cadence) degree = 7 * ((degree + 3) / 7);  // phrase ends home, on the tonic
          // Kept in a singing range (a fifth under the tonic to an octave and a fourth over):
          // chord roots and the lift would otherwise climb into shrill octaves.
          while (degree > kHighestDegree) degree -= 7;
          while (degree < kLowestDegree) degree += 7;
          const size_t frame = barFrame + static_cast<size_t>(note.step) * stepFrames;
          // The factor 0.92 leaves a small gap between notes, and the final note of a section is
          // held for at least a beat.
          const double length = stepSeconds * (cadence ? std::max(note.length, 4) : note.length) * 0.92;
          PlayTone(mix, frame, length, NoteHz(ScaleNote(melodyKey, degree)), Voice::Kind::lead, 0.24f, 0.15f,
                   song.leadDuty);
        }
      }
    }
  }

  // The room and a dotted-eighth echo, added from the sends.
  const size_t total = mix.send.size();
  Reverb room(0.9f, 0.45f);
  // Three sixteenths, which is 0.375 s at 120 bpm.
  const size_t echoDelay = stepFrames * 3;
  Buffer echoLine(total, 0.0f);
  for (size_t i = 0; i < total; ++i) {
    float left, right;
    room.Run(mix.send[i], left, right);
    const float echoed = i >= echoDelay ? echoLine[i - echoDelay] : 0.0f;
    // Each repeat returns at 0.35 of the one before, so the echo dies out.
    echoLine[i] = mix.echo[i] + echoed * 0.35f;
    // The echo is louder on the right.
    mix.stereo[i * 2] += left * 0.5f + echoed * 0.3f;
    mix.stereo[i * 2 + 1] += right * 0.5f + echoed * 0.5f;
  }
  // Fold whatever rings past the loop's end into its start: played in a loop, the seam vanishes.
  Buffer out(mix.stereo.begin(), mix.stereo.begin() + static_cast<long>(loopFrames * 2));
  // The modulo wraps a tail longer than the loop round again. This must come before the clipping
  // and the normalising, because the added tail raises the level at the start.
  for (size_t i = loopFrames * 2; i < mix.stereo.size(); ++i) out[(i - loopFrames * 2) % out.size()] += mix.stereo[i];
  for (float& s : out) s = SoftClip(s * 0.9f);
  Normalize(out, 0.8f, 0.0f, 2);
  return out;
}

}  // namespace td::sound
