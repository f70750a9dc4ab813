#include "analytics/ServiceManager.h"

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
  const std::string& dir = GameData::storageDirectory();
  path_ = (dir.empty() ? std::string(".") : dir) + "/" + kEventFileName;
  file_ = std::fopen(path_.c_str(), "a");
  // Its buffer is the manager's own: the first event, a round's start, allocates nothing.
  if (file_ != nullptr) std::setvbuf(file_, buffer_, _IOFBF, sizeof buffer_);
  if (file_ == nullptr) Log::Warning("analytics: cannot open '%s'; events are not recorded", path_.c_str());
}

void ServiceManager::OnDestroy() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (Instance == this) Instance = nullptr;
}

void ServiceManager::LevelNumberText(int number, char* out, size_t size) { std::snprintf(out, size, "%05d", number); }

void ServiceManager::GameStart() {
  ++gameStarts;
  if (file_ == nullptr) return;
  char level[kNumberText];
  LevelNumberText(LevelNumber(), level, sizeof(level));
  std::fprintf(file_, "{\"event\":\"game_start\",\"level_number\":\"%s\"}\n", level);
  std::fflush(file_);
}

void ServiceManager::GameFinish() {
  ++gameFinishes;
  if (file_ == nullptr) return;
  const float progress = IngameLogic::Instance != nullptr ? IngameLogic::Instance->GetProgress() : 0.0f;
  char level[kNumberText];
  LevelNumberText(LevelNumber(), level, sizeof(level));
  std::fprintf(file_, "{\"event\":\"game_finish\",\"level_complete\":%s,\"score\":%.3f,\"level_number\":\"%s\"}\n",
               progress >= 100.0f ? "true" : "false", static_cast<double>(progress), level);
  std::fflush(file_);
}

}  // namespace td
