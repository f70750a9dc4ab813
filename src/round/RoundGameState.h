// The game-state values and balance constants the round reads and writes, gathered in one
// place so the round code names them once. The values live here until the game state store
// provides them; the constants are the balance values the round is tuned with.
#pragma once

#include <array>
#include <glm/vec3.hpp>

namespace td {

struct RoundGameState {
  int difficulty = 0;        ///< adaptive difficulty, 0..9
  int CurrentBombStack = 0;  ///< index of the selected bomb stack
  int GameCoins = 0;         ///< the round's tallies, paid out by the results
  int GameGems = 0;
  int GameStars = 0;

  /// The one copy of these values. Main thread only.
  static RoundGameState& Current();
};

/// Share of the break total that need not be broken, at difficulty 0 and at kMaxDifficulty.
inline constexpr std::array<float, 2> kDiffWinRatio{0.35f, 0.15f};
/// The difficulty at which kDiffWinRatio[1] applies fully.
inline constexpr int kMaxDifficulty = 10;
/// Camera follow offset during a round.
inline constexpr glm::vec3 kCameraIngameOffset{0.0f, 8.0f, -50.0f};
/// Parking place, far below the scene, of objects not in use.
inline constexpr glm::vec3 kObjectHide{0.0f, -2048.0f, 0.0f};
/// Support rays of a breakable piece, in world axes: four horizontal, then straight down.
inline constexpr std::array<glm::vec3, 5> kRaycastDirections{glm::vec3{-1.0f, 0.0f, 0.0f}, glm::vec3{1.0f, 0.0f, 0.0f},
                                                             glm::vec3{0.0f, 0.0f, -1.0f}, glm::vec3{0.0f, 0.0f, 1.0f},
                                                             glm::vec3{0.0f, -1.0f, 0.0f}};
/// The same rays tilted 45 degrees down, for sloped pieces.
inline constexpr std::array<glm::vec3, 5> kRaycastSlopeDirections{
    glm::vec3{-1.0f, -1.0f, 0.0f}, glm::vec3{1.0f, -1.0f, 0.0f}, glm::vec3{0.0f, -1.0f, -1.0f},
    glm::vec3{0.0f, -1.0f, 1.0f}, glm::vec3{0.0f, -1.0f, 0.0f}};

}  // namespace td
