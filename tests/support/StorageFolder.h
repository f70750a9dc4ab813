// The game state's save files in a fresh temp folder for one test or fixture.
#pragma once

#include <string>

#include "core/GameData.h"
#include "support/TempDir.h"

namespace td {

/// Points the game state at a fresh folder while it lives and back at "." afterwards.
class StorageFolder {
 public:
  StorageFolder() { GameData::SetStorageDirectory(dir.path()); }
  ~StorageFolder() { GameData::SetStorageDirectory("."); }
  std::string SavePath() const { return dir.File(GameData::kSaveFileName); }
  std::string PreferencePath() const { return dir.File(GameData::kPreferenceFileName); }
  TempDir dir;
};

}  // namespace td
