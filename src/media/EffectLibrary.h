// EffectLibrary: the game's particle effects, built in code: the dust of a breaking
// structure, a gas barrel's fireball, an explosion for each bomb kind, and the fragments of a
// breaking cell. Each is an effect template for ParticleManager; the meshes and materials
// they draw with are made once and shared by every copy.
#pragma once

#include "media/ParticleManager.h"

namespace td {

class EffectLibrary {
 public:
  /// Explosion effects, by the bomb's effect id (gen, black, mul, ball, rocket, bonus).
  static constexpr int kBoomEffects = 6;

  /// Sets MANAGER's templates (general effects, explosions, fragments) before it wakes.
  static void Fill(ParticleManager& manager);

  /// Copies of the rubble dust: the cells the budget may take away within one puff's life.
  static constexpr int kRubbleDustCopies = 48;

  static EffectTemplate Dust();
  /// A small puff for a cell of one unit crumbling away (the copy is scaled by the cell).
  static EffectTemplate RubbleDust();
  static EffectTemplate GasExplosion();
  /// The explosion of effect id ID (0..kBoomEffects-1; the office upgrade uses 0).
  static EffectTemplate Boom(int id);
  static EffectTemplate Fragments();
  /// A bomb's trail or burning fuse: a looping stream of sparks and smoke left behind in the
  /// world, started at the throw and stopped when the bomb goes.
  static EffectTemplate Trail();
};

}  // namespace td
