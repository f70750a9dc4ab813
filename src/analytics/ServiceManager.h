// ServiceManager: the game-start and game-finish events of the publisher's analytics. The
// events are written as JSON lines to "analytics.jsonl" in the data directory, one line an
// event, appended and flushed as they happen, so a crash loses at most the event in flight.
#pragma once

#include <cstdio>
#include <string>

#include "platform/scene/Component.h"

namespace td {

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
  /// Does nothing: no custom events are sent.
  void GameCustom(const std::string&) {}

  /// The level number as the events carry it: decimal, zero-padded to five digits ("00042");
  /// six or more digits are written in full. Writes into OUT (at least 16 chars).
  static void LevelNumberText(int number, char* out, size_t size);

  const std::string& eventPath() const { return path_; }

  int gameStarts = 0;
  int gameFinishes = 0;

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
  char buffer_[4096];  ///< the event file's stdio buffer
};

}  // namespace td
