// IngameScreen: the in-game screen's widgets. The round controller keeps what its screen shows
// (the progress bar and label, the bomb-stack buttons with their kinds' icons and the row's
// layout); this copies that onto the IngameHUD layout after each frame's updates and sends the
// stack buttons' presses back to the round.
#pragma once

#include <array>

#include "platform/scene/Component.h"
#include "round/IngameLogic.h"

namespace td {

class ActionRegistry;
class Animator;
class Label;
class Slider;
class UIImage;

class IngameScreen : public Component {
 public:
  /// The stack buttons' actions ("IngameLogic.SelectBomb0" ...), registered before layouts load.
  static void RegisterActions(ActionRegistry& actions);

  void Awake() override;
  /// Copies the round's view onto the widgets; only what changed is written, so a round frame
  /// allocates nothing.
  void LateUpdate() override;

 private:
  struct StackWidgets {
    Node* node = nullptr;
    UIImage* icon = nullptr;
    Label* count = nullptr;
    Animator* anim = nullptr;
    std::string_view trigger;
    std::array<char, 12> count_shown{};
    bool active = false;
    bool bound = false;
  };
  Slider* progress_ = nullptr;
  Label* progressText_ = nullptr;
  Animator* stackRow_ = nullptr;  ///< the row's layout states "1", "2", "3"
  uint32_t roundShown_ = 0;       ///< the round whose icons and layout the widgets show
  std::array<StackWidgets, IngameLogic::kStackWidgets> stacks_{};
  std::array<char, 16> progressShown_{};
  float maxShown_ = -1.0f;
  float valueShown_ = -1.0f;
};

}  // namespace td
