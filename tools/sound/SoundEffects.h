// Recipes of the game's sound effects: explosions by bomb kind, breaks by material, bomb
// placing, gas, water, interface, currency, map, result jingles, whooshes and voice stand-ins.
// Each takes a variation number; the same number gives the same sound.
#pragma once

#include <string_view>

#include "tools/sound/Synth.h"

namespace td::sound {

/// KIND: "gen", "black", "mul", "ball", "rocket", "bonus".
Buffer Explosion(std::string_view kind, int variation);
Buffer PutBomb(std::string_view kind, int variation);
/// MATERIAL: "brick", "concrete", "generic", "glass", "metal", "wood".
Buffer Break(std::string_view material, int variation);
Buffer GasExplosion();
Buffer WaterSplash(int variation);
/// Interface sound ID 0..8.
Buffer Interface(int id);
/// Currency sound 0..5: coins added (0, 1), coins spent, gems added, gems spent, not enough.
Buffer Currency(int index);
/// Map sound 0..3: opened (0, 1), closed (2, 3).
Buffer MapSound(int index);
Buffer SuccessJingle();
Buffer FailureJingle();
/// A sung-vowel stand-in for a voice line, used when no speech synthesizer is installed.
Buffer VoiceStandIn(bool success, int variation);
Buffer Whoosh(int variation);

}  // namespace td::sound
