// ServiceManager: the game's analytics events: the start and the finish of every level, and
// the custom events that show how the economy moves (payouts, unlocks, purchases, chests).
// They are written as JSON lines to "analytics.jsonl" in the data directory, one line an
// event, each in one write as it happens: a crash loses at most the event in flight and never
// leaves half a line. Nothing leaves the machine.
#pragma once

#include <string>
#include <string_view>

#include "platform/scene/Component.h"
#include "platform/system/EventLog.h"

namespace td {

class CustomEvent;

class ServiceManager : public Component {
 public:
  /// The live manager of the game scene, or nullptr. Main thread only.
  static ServiceManager* Instance;

  static constexpr const char* kEventFileName = "analytics.jsonl";

  /// Opens the event file in GameData's storage directory (a file that cannot be opened is a
  /// warning naming the path; the events are then only counted).
  void Awake() override;
  void OnDestroy() override;

  /// A level has started: "game_start" with the levels played before it as five-digit text.
  void GameStart();
  /// The results flow entered the menu: "game_finish" with level_complete (progress >= 100),
  /// score (the progress, percent) and the already counted level number.
  void GameFinish();
  /// Writes EVENT_DATA, one JSON object on one line ({"event":"name",...}), as an event. Text
  /// that is not a single-line object is refused with a warning. Allocates nothing.
  void GameCustom(std::string_view event_data);
  void GameCustom(const CustomEvent& event);

  /// The level number as the events carry it: decimal, zero-padded to five digits ("00042");
  /// six or more digits are written in full. Writes into OUT (at least 16 chars).
  static void LevelNumberText(int number, char* out, size_t size);

  const std::string& eventPath() const { return events_.path(); }

  int gameStarts = 0;
  int gameFinishes = 0;
  int customEvents = 0;  ///< custom events accepted (written, or counted when the file is closed)

 private:
  EventLog events_;
};

}  // namespace td
