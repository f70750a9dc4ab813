#include "tools/sound/SoundEffects.h"

#include <algorithm>

namespace td::sound {
namespace {

constexpr float kEffectPeak = 0.89f;  // -1 dBFS: loud, with room for the mix

size_t Frames(double seconds) { return static_cast<size_t>(seconds * kRate); }
double Seconds(size_t frame) { return static_cast<double>(frame) / kRate; }

uint32_t Seed(std::string_view name, int variation) {
  uint32_t hash = 2166136261u;  // FNV-1a: a stable seed per recipe name
  for (char c : name) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  return hash ^ static_cast<uint32_t>(variation * 7919 + 1);
}

struct BoomShape {
  double length;  ///< seconds
  float thumpHz;  ///< starting pitch of the low thump
  float thumpGain;
  float bodyStartHz;  ///< the noise body's low-pass sweeps down from here...
  float bodyEndHz;    ///< ...to here
  double bodyTau;     ///< seconds
  float crackGain;    ///< bright attack
  float crackles;     ///< debris crackles a second
  float reverb;
};

// An explosion: a crack, a falling low thump, a noise body whose brightness falls with its
// loudness, rumbling tail and crackling debris, all in a touch of room.
Buffer Boom(const BoomShape& shape, uint32_t seed) {
  Noise noise(seed);
  Buffer out(Frames(shape.length));
  Svf body;
  Svf crack;
  crack.Set(3500.0f, 0.7f);
  OnePole brown;
  brown.Set(300.0f);
  Oscillator thump(Oscillator::Shape::sine);
  Reverb room(0.6f, 0.4f);
  const float jitter = noise.Uniform(0.88f, 1.12f);
  float crackle = 0.0f;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = Seconds(i);
    const float attack = static_cast<float>(std::min(1.0, t / 0.004));
    const float white = noise.White();
    const float bodyHz = shape.bodyEndHz + (shape.bodyStartHz - shape.bodyEndHz) * Decay(t, shape.bodyTau * 0.6);
    body.Set(bodyHz * jitter, 0.8f);
    body.Run(white + brown.Run(white) * 3.0f);
    crack.Run(white);
    const float thumpHz = (shape.thumpHz * jitter - 28.0f) * Decay(t, 0.12) + 28.0f;
    float x = body.low * 1.6f * Decay(t, shape.bodyTau) * attack;
    x += thump.Run(thumpHz) * shape.thumpGain * Decay(t, 0.35) * attack;
    x += crack.high * shape.crackGain * Decay(t, 0.02);
    // Debris: sparse random clicks, fading with the blast.
    if (noise.Uniform(0.0f, 1.0f) < shape.crackles / kRate * Decay(t, shape.length * 0.35))
      crackle = noise.Uniform(0.3f, 1.0f);
    crackle *= 0.992f;
    x += crackle * white * 0.35f;
    float left, right;
    room.Run(x, left, right);
    out[i] = SoftClip((x + (left + right) * 0.5f * shape.reverb) * 1.3f);
  }
  Normalize(out, kEffectPeak, 0.15f);
  return out;
}

// A bright bell-like note: a few inharmonic partials.
void AddBell(Buffer& out, size_t at, float hz, float gain, double tau) {
  static constexpr float kPartials[4] = {1.0f, 2.0f, 3.01f, 4.2f};
  static constexpr float kLevels[4] = {1.0f, 0.45f, 0.25f, 0.12f};
  const size_t frames = Frames(tau * 6.0);
  if (out.size() < at + frames) out.resize(at + frames, 0.0f);
  for (size_t i = 0; i < frames; ++i) {
    const double t = Seconds(i);
    float x = 0.0f;
    for (int p = 0; p < 4; ++p)
      x += kLevels[p] * static_cast<float>(std::sin(kTwoPi * hz * kPartials[p] * t)) * Decay(t, tau / (1.0 + p * 0.6));
    out[at + i] += x * gain * static_cast<float>(std::min(1.0, t / 0.002));
  }
}

// A soft square-ish note with a quick attack and an exponential tail (interface sounds).
void AddBlip(Buffer& out, size_t at, float hz, float gain, double length, float duty = 0.5f, float glide = 0.0f) {
  Oscillator osc(Oscillator::Shape::square, duty);
  Svf tone;
  tone.Set(std::min(hz * 4.0f, 9000.0f), 0.7f);
  const size_t frames = Frames(length);
  if (out.size() < at + frames) out.resize(at + frames, 0.0f);
  for (size_t i = 0; i < frames; ++i) {
    const double t = Seconds(i);
    const float pitch = hz * (1.0f + glide * static_cast<float>(t / length));
    tone.Run(osc.Run(pitch));
    const float env = static_cast<float>(std::min(1.0, t / 0.003)) * Decay(t, length * 0.35);
    out[at + i] += tone.low * gain * env;
  }
}

// Band-passed noise swept between two frequencies, with a rise and fall of loudness.
void AddSweep(Buffer& out, size_t at, Noise& noise, double length, float fromHz, float toHz, float gain,
              float q = 1.2f) {
  Svf band;
  const size_t frames = Frames(length);
  if (out.size() < at + frames) out.resize(at + frames, 0.0f);
  for (size_t i = 0; i < frames; ++i) {
    const double p = static_cast<double>(i) / static_cast<double>(frames);
    band.Set(fromHz * static_cast<float>(std::pow(toHz / fromHz, p)), q);
    band.Run(noise.White());
    const float env = static_cast<float>(std::sin(kPi * std::pow(p, 0.7)));
    out[at + i] += band.band * gain * env * env;
  }
}

// Short percussive noise bursts: the grains of something crumbling.
void AddGrains(Buffer& out, Noise& noise, int count, double spread, float lowHz, float highHz, double grainTau,
               float gain) {
  for (int g = 0; g < count; ++g) {
    const double start = spread * std::pow(noise.Uniform(0.0f, 1.0f), 1.6);
    const size_t at = Frames(start);
    Svf band;
    band.Set(noise.Uniform(lowHz, highHz), noise.Uniform(0.8f, 2.5f));
    const float level = gain * noise.Uniform(0.3f, 1.0f) * Decay(start, spread * 0.6);
    const size_t frames = Frames(grainTau * 6.0);
    if (out.size() < at + frames) out.resize(at + frames, 0.0f);
    for (size_t i = 0; i < frames; ++i) {
      band.Run(noise.White());
      out[at + i] += band.band * level * Decay(Seconds(i), grainTau);
    }
  }
}

// A struck resonance (modal synthesis): partials at RATIOS of HZ, each with its own decay.
void AddModes(Buffer& out, size_t at, float hz, const float* ratios, int count, double tau, float gain, Noise& noise) {
  const size_t frames = Frames(tau * 5.0);
  if (out.size() < at + frames) out.resize(at + frames, 0.0f);
  for (int m = 0; m < count; ++m) {
    const float f = hz * ratios[m] * noise.Uniform(0.985f, 1.015f);
    if (f > kRate * 0.45f) continue;
    const float level = gain / (1.0f + m * 0.7f);
    const double modeTau = tau / (1.0 + m * 0.5);
    const double phase = noise.Uniform(0.0f, 1.0f);
    for (size_t i = 0; i < frames; ++i) {
      const double t = Seconds(i);
      out[at + i] += level * static_cast<float>(std::sin(kTwoPi * (f * t + phase))) * Decay(t, modeTau);
    }
  }
}

void Thud(Buffer& out, size_t at, float hz, double tau, float gain) {
  Oscillator osc(Oscillator::Shape::sine);
  const size_t frames = Frames(tau * 6.0);
  if (out.size() < at + frames) out.resize(at + frames, 0.0f);
  for (size_t i = 0; i < frames; ++i) {
    const double t = Seconds(i);
    out[at + i] += osc.Run(hz * (0.6f + 0.4f * Decay(t, 0.05))) * gain * Decay(t, tau) *
                   static_cast<float>(std::min(1.0, t / 0.002));
  }
}

Buffer WithRoom(Buffer dry, float wet, float roomSeconds = 0.4f) {
  Reverb room(roomSeconds, 0.5f);
  dry.resize(dry.size() + Frames(0.35), 0.0f);
  for (float& s : dry) {
    float left, right;
    room.Run(s, left, right);
    s += (left + right) * 0.5f * wet;
  }
  return dry;
}

}  // namespace

Buffer Explosion(std::string_view kind, int variation) {
  const uint32_t seed = Seed(kind, variation);
  const float v = static_cast<float>(variation);
  if (kind == "black") return Boom({2.4, 75.0f, 0.9f, 5000.0f, 160.0f, 0.55, 0.9f, 40.0f, 0.35f}, seed);
  if (kind == "mul") return Boom({1.1, 110.0f + 10.0f * v, 0.6f, 6000.0f, 300.0f, 0.22, 0.7f, 25.0f, 0.25f}, seed);
  if (kind == "ball") {
    // A heavy ball smashing in: a thick thud with a crunch, little fire.
    Noise noise(seed);
    Buffer out(Frames(0.2));
    Thud(out, 0, 95.0f + 8.0f * v, 0.16, 0.9f);
    AddGrains(out, noise, 26, 0.35, 300.0f, 2500.0f, 0.012, 0.7f);
    Buffer boom = Boom({0.9, 80.0f, 0.4f, 2500.0f, 200.0f, 0.15, 0.3f, 10.0f, 0.2f}, seed + 1);
    Mix(out, boom, 0, 0.45f);
    for (float& s : out) s = SoftClip(s * 1.4f);
    Normalize(out, kEffectPeak, 0.1f);
    return out;
  }
  if (kind == "rocket") {
    // A hiss of exhaust into a sharp blast.
    Noise noise(seed);
    Buffer out;
    AddSweep(out, 0, noise, 0.22, 1500.0f, 5000.0f, 0.5f, 0.9f);
    Buffer boom = Boom({1.6, 90.0f, 0.8f, 7000.0f, 220.0f, 0.35, 1.0f, 30.0f, 0.3f}, seed);
    Mix(out, boom, Frames(0.12), 1.0f);
    Normalize(out, kEffectPeak, 0.15f);
    return out;
  }
  if (kind == "bonus") {
    // A bright pop with a rising sparkle: the bomb that rewards.
    Buffer out = Boom({1.3, 100.0f, 0.7f, 6500.0f, 260.0f, 0.3, 0.8f, 20.0f, 0.3f}, seed);
    static constexpr float kSparkle[4] = {76.0f, 79.0f, 83.0f, 88.0f};  // E5 G5 B5 E6
    for (int n = 0; n < 4; ++n)
      AddBell(out, Frames(0.05 + 0.07 * n), NoteHz(kSparkle[n] + (variation % 2) * 2), 0.22f, 0.18);
    Normalize(out, kEffectPeak, 0.15f);
    return out;
  }
  // The generic bomb: a full, round blast.
  return Boom({1.9, 70.0f + 6.0f * v, 0.85f, 4200.0f, 140.0f, 0.45, 0.6f, 30.0f, 0.3f}, seed);
}

Buffer PutBomb(std::string_view kind, int variation) {
  Noise noise(Seed(kind, variation + 100));
  Buffer out(Frames(0.25));
  const float v = static_cast<float>(variation);
  static constexpr float kModes[3] = {1.0f, 2.3f, 4.1f};
  if (kind == "ball") {
    Thud(out, 0, 140.0f + 10.0f * v, 0.06, 0.9f);
    AddGrains(out, noise, 4, 0.02, 800.0f, 2000.0f, 0.004, 0.4f);
  } else if (kind == "black") {
    Thud(out, 0, 110.0f + 8.0f * v, 0.05, 0.8f);
    AddModes(out, 0, 900.0f + 60.0f * v, kModes, 3, 0.03, 0.35f, noise);
    AddGrains(out, noise, 3, 0.01, 2000.0f, 5000.0f, 0.002, 0.5f);
  } else {
    // A sticky metal click: a tick, a small ring and a soft thump.
    const float ring = kind == "bonus" ? 1800.0f : kind == "rocket" ? 1300.0f : kind == "mul" ? 1500.0f : 1150.0f;
    AddGrains(out, noise, 2, 0.004, 3000.0f, 6000.0f, 0.0015, 0.8f);
    AddModes(out, Frames(0.002), ring + 70.0f * v, kModes, 3, 0.045, 0.4f, noise);
    Thud(out, 0, 180.0f, 0.03, 0.5f);
    if (kind == "mul") AddModes(out, Frames(0.06), ring * 1.2f, kModes, 3, 0.035, 0.3f, noise);
    if (kind == "bonus") AddBell(out, Frames(0.03), NoteHz(88.0f), 0.15f, 0.08);
    if (kind == "rocket") AddSweep(out, Frames(0.02), noise, 0.12, 3000.0f, 6000.0f, 0.12f);
  }
  Normalize(out, 0.7f, 0.02f);
  return out;
}

Buffer Break(std::string_view material, int variation) {
  Noise noise(Seed(material, variation + 200));
  Buffer out(Frames(0.3));
  const float v = static_cast<float>(variation);
  if (material == "glass") {
    AddGrains(out, noise, 10, 0.05, 4000.0f, 9000.0f, 0.004, 0.6f);
    for (int p = 0; p < 28; ++p) {  // shards ringing
      const size_t at = Frames(0.4 * std::pow(noise.Uniform(0.0f, 1.0f), 1.8));
      AddBell(out, at, noise.Uniform(2200.0f, 6500.0f), noise.Uniform(0.05f, 0.2f), noise.Uniform(0.02f, 0.09f));
    }
  } else if (material == "metal") {
    static constexpr float kClang[6] = {1.0f, 2.76f, 5.40f, 8.93f, 13.3f, 1.51f};
    AddModes(out, 0, 320.0f + 45.0f * v, kClang, 6, 0.35, 0.5f, noise);
    AddModes(out, Frames(0.09), 470.0f + 30.0f * v, kClang, 5, 0.22, 0.3f, noise);
    AddGrains(out, noise, 12, 0.3, 1500.0f, 5000.0f, 0.006, 0.35f);
    Thud(out, 0, 90.0f, 0.08, 0.4f);
  } else if (material == "wood") {
    static constexpr float kHollow[3] = {1.0f, 1.58f, 2.43f};
    AddGrains(out, noise, 3, 0.01, 1200.0f, 3500.0f, 0.004, 0.9f);  // the crack
    AddModes(out, 0, 210.0f + 25.0f * v, kHollow, 3, 0.06, 0.6f, noise);
    AddModes(out, Frames(0.07), 260.0f + 20.0f * v, kHollow, 3, 0.05, 0.35f, noise);
    AddGrains(out, noise, 16, 0.35, 500.0f, 2200.0f, 0.008, 0.4f);  // splinters
  } else if (material == "concrete") {
    Thud(out, 0, 70.0f + 5.0f * v, 0.14, 0.8f);
    AddGrains(out, noise, 40, 0.6, 150.0f, 1400.0f, 0.018, 0.6f);
    AddGrains(out, noise, 25, 0.5, 1500.0f, 4000.0f, 0.005, 0.25f);
  } else if (material == "brick") {
    Thud(out, 0, 95.0f + 6.0f * v, 0.09, 0.6f);
    AddGrains(out, noise, 30, 0.45, 400.0f, 2400.0f, 0.012, 0.65f);
    static constexpr float kClay[3] = {1.0f, 2.2f, 3.7f};
    for (int k = 0; k < 5; ++k)
      AddModes(out, Frames(noise.Uniform(0.0f, 0.3f)), noise.Uniform(500.0f, 900.0f), kClay, 3, 0.025, 0.2f, noise);
  } else {  // generic
    Thud(out, 0, 85.0f + 6.0f * v, 0.1, 0.6f);
    AddGrains(out, noise, 30, 0.45, 300.0f, 3000.0f, 0.01, 0.6f);
  }
  out = WithRoom(std::move(out), 0.25f);
  for (float& s : out) s = SoftClip(s * 1.2f);
  Normalize(out, kEffectPeak, 0.08f);
  return out;
}

Buffer GasExplosion() {
  // A fireball: a breath-in of flame, then a deep whoomp and a long roar.
  Noise noise(Seed("gas", 0));
  Buffer out;
  AddSweep(out, 0, noise, 0.12, 400.0f, 2500.0f, 0.6f, 0.8f);
  Buffer boom = Boom({2.6, 60.0f, 1.0f, 2600.0f, 110.0f, 0.8, 0.4f, 15.0f, 0.4f}, Seed("gas", 1));
  Mix(out, boom, Frames(0.07), 1.0f);
  Normalize(out, kEffectPeak, 0.2f);
  return out;
}

Buffer WaterSplash(int variation) {
  Noise noise(Seed("water", variation));
  Buffer out(Frames(0.2));
  AddGrains(out, noise, 14, 0.15, 1500.0f, 6000.0f, 0.01, 0.5f);
  AddSweep(out, 0, noise, 0.35, 2500.0f, 700.0f, 0.5f, 0.7f);
  for (int b = 0; b < 12; ++b) {  // bubbles: quick rising chirps
    const size_t at = Frames(noise.Uniform(0.05f, 0.6f));
    const float hz = noise.Uniform(350.0f, 1100.0f);
    const size_t frames = Frames(0.04);
    if (out.size() < at + frames) out.resize(at + frames, 0.0f);
    double phase = 0.0;
    for (size_t i = 0; i < frames; ++i) {
      const double t = Seconds(i);
      phase += hz * (1.0 + t * 25.0) / kRate;
      out[at + i] += 0.25f * static_cast<float>(std::sin(kTwoPi * phase)) * Decay(t, 0.012);
    }
  }
  out = WithRoom(std::move(out), 0.2f);
  Normalize(out, 0.8f, 0.05f);
  return out;
}

Buffer Interface(int id) {
  Buffer out;
  switch (id) {
    case 0:  // success: a bright rising pair
      AddBell(out, 0, NoteHz(79), 0.5f, 0.12);
      AddBell(out, Frames(0.08), NoteHz(86), 0.5f, 0.2);
      break;
    case 1:  // closed: a soft falling blip
      AddBlip(out, 0, NoteHz(76), 0.6f, 0.12, 0.5f, -0.25f);
      break;
    case 2:  // back / refused: low and round
      AddBlip(out, 0, NoteHz(62), 0.6f, 0.09, 0.5f);
      AddBlip(out, Frames(0.07), NoteHz(57), 0.5f, 0.12, 0.5f);
      break;
    case 3:  // an ordinary press: a short pop
      AddBlip(out, 0, NoteHz(81), 0.7f, 0.06, 0.25f, 0.2f);
      break;
    case 7:  // a new feature taken: a sparkling run up
      for (int n = 0; n < 5; ++n) AddBell(out, Frames(0.06 * n), NoteHz(72 + 4.0 * n - (n > 2 ? 1 : 0)), 0.4f, 0.18);
      break;
    case 8: {  // a new feature announced: a small fanfare
      static constexpr float kFanfare[4] = {67, 72, 76, 79};
      for (int n = 0; n < 4; ++n) AddBlip(out, Frames(0.11 * n), NoteHz(kFanfare[n]), 0.5f, n == 3 ? 0.5 : 0.16, 0.3f);
      AddBell(out, Frames(0.33), NoteHz(91), 0.25f, 0.3);
      break;
    }
    default:  // the ids left free get gentle clicks of their own pitch
      AddBlip(out, 0, NoteHz(70 + id), 0.6f, 0.07, 0.35f);
      break;
  }
  out = WithRoom(std::move(out), 0.15f, 0.2f);
  Normalize(out, 0.7f, 0.02f);
  return out;
}

Buffer Currency(int index) {
  Buffer out;
  switch (index) {
    case 0:
    case 1: {  // coins: a bright two-note "ka-ching", two tunings
      const float base = index == 0 ? 83.0f : 84.0f;
      AddBlip(out, 0, NoteHz(base), 0.45f, 0.08, 0.25f);
      AddBell(out, Frames(0.07), NoteHz(base + 5), 0.55f, 0.22);
      AddBell(out, Frames(0.07), NoteHz(base + 12), 0.15f, 0.15);
      break;
    }
    case 2:  // coins spent: a falling pair of coin notes
      AddBell(out, 0, NoteHz(88), 0.45f, 0.08);
      AddBell(out, Frames(0.08), NoteHz(81), 0.45f, 0.14);
      break;
    case 3:  // gems: a glassy shimmer up an arpeggio
      for (int n = 0; n < 4; ++n)
        AddBell(out, Frames(0.045 * n), NoteHz(84 + (n % 2 ? 7 : 4) + 12.0 * (n / 2)), 0.35f, 0.25);
      break;
    case 4:  // gems spent: the shimmer falling
      for (int n = 0; n < 3; ++n) AddBell(out, Frames(0.05 * n), NoteHz(96 - 5.0 * n), 0.35f, 0.18);
      break;
    default:  // not enough: a muffled "uh-uh"
      AddBlip(out, 0, NoteHz(52), 0.6f, 0.12, 0.4f);
      AddBlip(out, Frames(0.15), NoteHz(49), 0.6f, 0.16, 0.4f);
      break;
  }
  out = WithRoom(std::move(out), 0.2f, 0.3f);
  Normalize(out, 0.7f, 0.03f);
  return out;
}

Buffer MapSound(int index) {
  Noise noise(Seed("map", index));
  Buffer out;
  const bool open = index < 2;
  // Paper unfolding (or folding) and a soft note.
  AddSweep(out, 0, noise, 0.3, open ? 800.0f : 3500.0f, open ? 3500.0f : 800.0f, 0.5f, 0.9f);
  AddGrains(out, noise, 8, 0.25, 2000.0f, 6000.0f, 0.004, 0.2f);
  AddBell(out, Frames(open ? 0.2 : 0.0), NoteHz(open ? 79.0f + index * 2 : 72.0f - (index - 2) * 2), 0.25f, 0.2);
  Normalize(out, 0.6f, 0.05f);
  return out;
}

Buffer SuccessJingle() {
  // A bouncy major fanfare: C E G C' with a sparkle on the last.
  Buffer out;
  static constexpr float kNotes[5] = {72, 76, 79, 84, 88};
  static constexpr double kTimes[5] = {0.0, 0.12, 0.24, 0.36, 0.42};
  for (int n = 0; n < 5; ++n) AddBlip(out, Frames(kTimes[n]), NoteHz(kNotes[n]), 0.45f, n >= 3 ? 0.7 : 0.16, 0.3f);
  for (int n = 0; n < 3; ++n) AddBlip(out, Frames(0.36), NoteHz(kNotes[n] - 12), 0.2f, 0.8, 0.5f);  // the chord under
  for (int n = 0; n < 4; ++n) AddBell(out, Frames(0.5 + 0.06 * n), NoteHz(91 + 3.0 * n), 0.18f, 0.2);
  out = WithRoom(std::move(out), 0.3f, 0.6f);
  Normalize(out, 0.8f, 0.1f);
  return out;
}

Buffer FailureJingle() {
  // A gentle "wah-wah-wah-waaah": sad but friendly, sliding down.
  Buffer out;
  static constexpr float kNotes[4] = {67, 66, 65, 64};
  for (int n = 0; n < 4; ++n)
    AddBlip(out, Frames(0.24 * n), NoteHz(kNotes[n]), 0.5f, n == 3 ? 0.8 : 0.22, 0.45f, n == 3 ? -0.06f : 0.0f);
  out = WithRoom(std::move(out), 0.3f, 0.5f);
  Normalize(out, 0.75f, 0.15f);
  return out;
}

Buffer VoiceStandIn(bool success, int variation) {
  // A sawtooth voice through two sliding formants: "yeah!" rising, "oh-oh" falling.
  Oscillator voice(Oscillator::Shape::saw);
  Svf first;
  Svf second;
  const double length = success ? 0.55 : 0.75;
  Buffer out(Frames(length));
  const float pitch = (success ? 220.0f : 180.0f) * (variation == 0 ? 1.0f : 1.12f);
  for (size_t i = 0; i < out.size(); ++i) {
    const double p = static_cast<double>(i) / static_cast<double>(out.size());
    const float glide = success ? static_cast<float>(1.0 + 0.35 * p) : static_cast<float>(1.0 - 0.25 * p);
    const float vibrato = 1.0f + 0.012f * static_cast<float>(std::sin(kTwoPi * 5.5 * Seconds(i)));
    const float x = voice.Run(pitch * glide * vibrato);
    // "ee-ah" for joy, "oh-oh" for the miss.
    first.Set(success ? static_cast<float>(300 + 500 * p) : 450.0f, 4.0f);
    second.Set(success ? static_cast<float>(2300 - 1100 * p) : 850.0f, 5.0f);
    first.Run(x);
    second.Run(x);
    float env = static_cast<float>(std::min(1.0, p * 12.0) * std::min(1.0, (1.0 - p) * 5.0));
    if (!success) env *= static_cast<float>(0.6 + 0.4 * std::fabs(std::cos(kPi * p * 2.0)));  // two syllables
    out[i] = (first.band + 0.6f * second.band) * env;
  }
  out = WithRoom(std::move(out), 0.2f);
  Normalize(out, 0.75f, 0.05f);
  return out;
}

Buffer Whoosh(int variation) {
  Noise noise(Seed("whoosh", variation));
  Buffer out;
  const double length = 0.35 + 0.05 * variation;
  AddSweep(out, 0, noise, length, 500.0f + 150.0f * variation, 3800.0f, 0.8f, 1.6f);
  AddSweep(out, Frames(0.02), noise, length * 0.9, 300.0f, 1500.0f, 0.4f, 0.8f);
  Normalize(out, 0.7f, 0.05f);
  return out;
}

}  // namespace td::sound
