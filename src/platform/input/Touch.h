// Touch records as the game reads them: finger id, position in pixels (origin bottom-left),
// movement since the last frame and phase; and the events the sources feed in.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>

namespace td {

enum class TouchPhase { began, moved, stationary, ended, cancelled };

struct Touch {
  int fingerId = 0;  ///< small, stable while the finger is down; reused after it lifts
  glm::vec2 position{0.0f};
  glm::vec2 deltaPosition{0.0f};  ///< since the last frame
  TouchPhase phase = TouchPhase::began;
};

enum class TouchEventKind { down, move, up, cancel };

/// One change reported by a source. SOURCE tells fingers apart (an SDL finger id, or one of
/// the reserved ids below); positions are pixels from the bottom-left.
struct TouchEvent {
  TouchEventKind kind = TouchEventKind::down;
  int64_t source = 0;
  glm::vec2 position{0.0f};
};

inline constexpr int64_t kMouseTouchSource = INT64_MIN;       ///< the left mouse button as a finger
inline constexpr int64_t kScriptTouchSource = INT64_MIN + 1;  ///< scripted input (tests, the bot, --input)

}  // namespace td
