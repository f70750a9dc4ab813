/*
 * Shows a short praise or near-miss phrase on a label and times how long it stays. The two static
 * tests only judge numbers, and ShowPerfect and ShowNearMiss do not call them, so the caller
 * decides when a phrase is due. Both go through the Show template, which draws a phrase, sets the
 * label and starts the animator; Update then counts the time down to rest. The flag showing_ links
 * the two and turns away requests made in between.
 */
#include "round/PerfectLogic.h"

#include <cstdio>

#include "core/GameData.h"
#include "platform/anim/Animator.h"
#include "platform/scene/Node.h"
#include "platform/scene/Time.h"
#include "platform/system/Localization.h"
#include "platform/ui/Label.h"

namespace td {
namespace {

constexpr const char* kShowState = "show";
constexpr const char* kStayState = "stay";

// Builds the key from prefix and index, so "done_" and 3 look up "done_3". With no localization
// table the key itself becomes the phrase.
std::string Term(const char* prefix, int index) {
  char term[16];
  std::snprintf(term, sizeof(term), "%s%d", prefix, index);
  Localization* table = Localization::Current();
  return table != nullptr ? table->Get(term) : std::string(term);
}

}  // namespace

PerfectLogic* PerfectLogic::Instance = nullptr;

bool PerfectLogic::IsPraise(float breaks, float target, bool finished) {
  if (finished) return true;
  // With a target of 200, 80 broken is the least that earns praise: 80 * 100 = 40 * 200. Without
  // the target check, a zero target would pass with nothing broken.
  return target > 0.0f && breaks * 100.0f >= kPraiseShare * target;
}

bool PerfectLogic::IsNearMiss(float progress, bool won) { return !won && progress >= kNearMissProgress; }

void PerfectLogic::Awake() {
  Instance = this;
  anim_perfect = node().GetComponent<Animator>();
  text_perfect = node().GetComponent<Label>();
  if (text_perfect == nullptr) {
    if (Node* text = node().Find("Text")) text_perfect = text->GetComponent<Label>();
  }
}

void PerfectLogic::OnEnable() {
  if (filled_) return;
  filled_ = true;
  // A run of the same save and seed draws the same phrases; the next session, further on, others.
  const int played = GameData::data != nullptr ? GameData::data->cur_lvl_number.Get() : 0;
  phraseRandom_.InitState(kPhraseSeed + static_cast<uint64_t>(played));
  RefreshPerfectLang();
  if (anim_perfect != nullptr) {
    anim_perfect->Play(kStayState, 0, 0.0f);
    anim_perfect->SetEnabled(false);
  }
}

void PerfectLogic::OnDestroy() {
  // Another widget may have taken over Instance in its own Awake, so only the current holder
  // clears it.
  if (Instance == this) Instance = nullptr;
}

// Refills the tables only; a phrase already on the label keeps its old text until the next Show.
void PerfectLogic::RefreshPerfectLang() {
  for (int i = 0; i < kPerfects; ++i) perfects[static_cast<size_t>(i)] = Term("done_", i);
  for (int j = 0; j < kNearMisses; ++j) nearmiss[static_cast<size_t>(j)] = Term("near_", j);
}

void PerfectLogic::ShowPerfect() { Show(perfects, praiseShown); }

void PerfectLogic::ShowNearMiss() { Show(nearmiss, nearMissShown); }

template <size_t N>
void PerfectLogic::Show(const std::array<std::string, N>& phrases, int& count) {
  if (showing_) return;
  showing_ = true;
  timer = 0.0f;
  lastPhrase = phraseRandom_.Range(0, static_cast<int>(N));
  ++count;
  if (text_perfect != nullptr) text_perfect->SetText(phrases[static_cast<size_t>(lastPhrase)]);
  if (anim_perfect != nullptr) {
    anim_perfect->SetEnabled(true);
    anim_perfect->Play(kShowState, 0, 0.0f);
  }
}

void PerfectLogic::Update() {
  if (!showing_) return;
  timer += Time::deltaTime();
  if (timer <= kShowTime) return;
  showing_ = false;
  if (anim_perfect != nullptr) {
    anim_perfect->Play(kStayState, 0, 0.0f);
    anim_perfect->SetEnabled(false);
  }
}

}  // namespace td
