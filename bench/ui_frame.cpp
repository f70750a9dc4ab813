// ui_frame: the 35 screens loaded, the menu, the currency bar and the in-game HUD shown, a
// label rewritten every frame (as a progress counter is), a screen sliding in and out.
// Prints milliseconds per frame for the UI's layout, draw-list fill and text layout, the quads
// drawn, and heap allocations per frame after a warm-up (the figure should be zero).
#include <cstdio>

#include "control/ControlManager.h"
#include "platform/anim/AnimationLibrary.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/system/CountingAllocator.h"
#include "platform/system/Localization.h"
#include "platform/ui/Label.h"
#include "platform/ui/UIComponents.h"
#include "platform/ui/UISystem.h"
#include "screens/UIAnimation.h"
#include "screens/UIManager.h"
#include "support/FrameTimes.h"
#include "ui/UIShowcase.h"

namespace {

constexpr int kWarmupFrames = 240;
constexpr int kFrames = 1200;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSlidePeriod = 90;  // frames between a screen's slide in and its slide out

}  // namespace

int main() {
  td::Scene scene;
  td::UISystem& ui = scene.AddSystem(std::make_unique<td::UISystem>(glm::vec2(1080.0f, 1920.0f)));
  td::BuildUIShowcase(scene, TD_CONTENT_DIR);
  td::UIManager::ShowUI(td::UIManager::id::IngameHUD, true);
  td::Node& hud = td::UIManager::Screen(td::UIManager::id::IngameHUD)->node();
  // The progress label over the bar: rich text with a size tag and a sprite, every frame.
  constexpr const char* kLabelPath = "Panel/Progress/Text";
  const td::Node* labelNode = hud.Find(kLabelPath);
  td::Label* progress = labelNode != nullptr ? labelNode->GetComponent<td::Label>() : nullptr;
  if (progress == nullptr) {
    std::fprintf(stderr, "ui_frame: the in-game screen has no label at %s\n", kLabelPath);
    return 1;
  }
  char text[64];

  auto frame = [&](int index) {
    std::snprintf(text, sizeof(text), "<size=90>%d%%</size> <sprite=3>", index % 101);
    progress->SetText(text);
    if (index % kSlidePeriod == 0) {
      td::UIAnimation& shop = *td::UIManager::Screen(td::UIManager::id::Shop);
      if ((index / kSlidePeriod) % 2 == 0) {
        shop.ShowUI_left();
      } else {
        shop.HideUI_right();
      }
    }
    scene.Frame(kFrame);
    return ui.BuildDrawList().quadCount();
  };

  for (int i = 0; i < kWarmupFrames; ++i) frame(i);
  const uint64_t allocationsBefore = td::allocations::Count();
  const auto start = td::bench::Clock::now();
  long quads = 0;
  for (int i = 0; i < kFrames; ++i) quads += frame(kWarmupFrames + i);
  const double ms = td::bench::MillisecondsSince(start);
  const uint64_t allocations = td::allocations::Count() - allocationsBefore;
  std::printf("ui_frame: 35 screens, 3 shown + 1 sliding, a label rewritten each frame\n");
  std::printf("  frame (scene, UI layouts, draw list): %.3f ms\n", ms / kFrames);
  std::printf("  quads per frame: %.1f\n", static_cast<double>(quads) / kFrames);
  std::printf("  allocations per frame: %.3f (%llu in %d frames)\n", static_cast<double>(allocations) / kFrames,
              static_cast<unsigned long long>(allocations), kFrames);
  std::printf("ui_frame ms_per_frame=%.4f quads_per_frame=%.1f allocs_per_frame=%.3f\n", ms / kFrames,
              static_cast<double>(quads) / kFrames, static_cast<double>(allocations) / kFrames);
  return 0;
}
