/*
 * Keeps the analytics event file open for the component's life and writes events to it. Start and
 * finish events are built here and go directly to the file; custom ones pass a shape check and are
 * counted only when accepted. Awake has to run before anything is written, as it opens the file
 * and publishes the instance others look up.
 */
#include "analytics/ServiceManager.h"

#include <algorithm>
#include <cstdio>

#include "analytics/CustomEvent.h"
#include "core/GameData.h"
#include "platform/system/Log.h"
#include "round/IngameLogic.h"

namespace td {
namespace {

constexpr size_t kNumberText = 16;

int LevelNumber() { return GameData::data != nullptr ? GameData::data->cur_lvl_number.Get() : 0; }

}  // namespace

ServiceManager* ServiceManager::Instance = nullptr;

void ServiceManager::Awake() {
  Instance = this;
  // The directory is read once, here, so it must be set before Awake; an empty one means the
  // working directory.
  const std::string& dir = GameData::storageDirectory();
  events_.Open((dir.empty() ? std::string(".") : dir) + "/" + kEventFileName);
}

void ServiceManager::OnDestroy() {
  events_.Close();
  // A newer service may have taken the instance over, and must not be cleared by the old one's
  // end.
  if (Instance == this) Instance = nullptr;
}

// Pads with zeros but does not shorten: 7 gives 00007, 123456 keeps its six digits.
void ServiceManager::LevelNumberText(int number, char* out, size_t size) { std::snprintf(out, size, "%05d", number); }

void ServiceManager::GameStart() {
  ++gameStarts;
  char level[kNumberText];
  LevelNumberText(LevelNumber(), level, sizeof(level));
  events_.Write(CustomEvent("game_start").Add("level_number", std::string_view(level)).text());
}

void ServiceManager::GameFinish() {
  ++gameFinishes;
  const float progress = IngameLogic::Instance != nullptr ? IngameLogic::Instance->GetProgress() : 0.0f;
  char level[kNumberText];
  LevelNumberText(LevelNumber(), level, sizeof(level));
  // The view from text() lasts until the end of this statement, as the temporary event does. A
  // progress of 99.9 is not complete.
  events_.Write(CustomEvent("game_finish")
                    .Add("level_complete", progress >= 100.0f)
                    .Add("score", progress)
                    .Add("level_number", std::string_view(level))
                    .text());
}

void ServiceManager::GameCustom(std::string_view event_data) {
  // One object on one line: a reader takes the file line by line.
  const bool object = event_data.size() >= 2 && event_data.front() == '{' && event_data.back() == '}' &&
                      event_data.find('\n') == std::string_view::npos;
  if (!object) {
    constexpr size_t kShown = 80;  // the start of its first line names it well enough
    // With no newline, find gives the largest size_t, so the other two limits decide.
    const size_t shown = std::min({event_data.size(), event_data.find('\n'), kShown});
    Log::Warning("analytics: a custom event that is not one JSON object on one line is dropped (%.*s)",
                 static_cast<int>(shown), event_data.data());
    return;
  }
  ++customEvents;
  events_.Write(event_data);
}

void ServiceManager::GameCustom(const CustomEvent& event) {
  // A cut event is still a whole object, so it is reported and then written all the same.
  if (event.cut()) {
    const std::string_view text = event.text();
    Log::Warning("analytics: event %.*s... was cut short", static_cast<int>(text.size() > 40 ? 40 : text.size()),
                 text.data());
  }
  GameCustom(event.text());
}

}  // namespace td
