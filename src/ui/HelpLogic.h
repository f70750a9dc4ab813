// HelpLogic: the two hints of a level's start on the Help screen: the aim hint ("drag to
// look around") until the player has dragged for a second, then the throw hint until the
// first bomb is thrown. They show in the first level ever and in the first two levels of each
// day. In the first level ever a full-screen image catches taps until the aim hint gives way,
// so the first thing a new player does is aim.
#pragma once

#include <array>
#include <glm/vec3.hpp>

#include "platform/scene/Component.h"

namespace td {

class Animator;
class TouchInput;
class UIImage;

class HelpLogic : public Component {
 public:
  /// The live tutorial of the game scene, or nullptr. Main thread only.
  static HelpLogic* Instance;

  /// Level starts a day that show the hints (after the first level ever).
  static constexpr int kHintsADay = 2;
  /// Seconds of moving the finger that end the aim hint.
  static constexpr float kHoldToAim = 1.0f;
  static constexpr int kAimHint = 0;
  static constexpr int kThrowHint = 1;

  void Awake() override;
  void OnDestroy() override;
  /// While the aim hint shows: counts the time the finger moves while held down.
  void Update() override;

  /// A level has started: the hints show if the player is in the first level ever, or has
  /// seen them fewer than twice today.
  void Show();
  /// A bomb was thrown: the hints go.
  void TrackTap();

  /// The hints are up; which one shows.
  bool isHelp = false;
  bool help1 = false;
  bool help2 = false;
  float timer_hold = 0.0f;
  glm::vec3 prevMousePos{0.0f};

  // Widgets (not owned; nullptr without the Help screen: the hints then only keep their state).
  std::array<Animator*, 2> anim_go{};
  UIImage* img_block_tap = nullptr;

  int showCount = 0;      ///< level starts that showed the hints (tests, the report)
  int trackTapCount = 0;  ///< throws told of

 private:
  void Bind();
  void ShowHelp1();
  void ShowHelp2();
  void Hide();
  void PlayWhoosh();
  bool PointerDown() const;
  glm::vec3 PointerPosition() const;

  TouchInput* input_ = nullptr;
  bool bound_ = false;
  bool wasDown_ = false;  ///< the finger was down last frame
};

}  // namespace td
