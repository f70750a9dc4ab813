// The whole game scene (the loop tests' fixture) with the upgrades and offices at hand: their
// widgets by path, a click on a button as a tap gives it, and the save file read back as a
// restarted game would find it.
#pragma once

#include <string>
#include <vector>

#include "flow/MetaFlow.h"
#include "meta/OfficeManager.h"
#include "meta/UpgradeManager.h"
#include "platform/scene/Node.h"
#include "platform/storage/SaveStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "ui/LoopFixture.h"

namespace td::test {

class MetaGame : public LoopGame {
 public:
  explicit MetaGame(const std::string& dataDir = "", bool startUp = false) : LoopGame(dataDir, startUp) {
    upgrades = UpgradeManager::Instance;
    office = OfficeManager::Instance;
    Step();  // the office building loads
  }

  static Node* ScreenNode(UIManager::id screen) { return &UIManager::Screen(screen)->node(); }
  /// The row of bomb kind KIND on the upgrades screen.
  static Node& Row(int kind) {
    return *ScreenNode(UIManager::id::GameUpgrades)->Find("Panel/Card/Bombs/Bomb" + std::to_string(kind));
  }
  static std::string Text(Node& root, const std::string& path) {
    Node* node = root.Find(path);
    return node != nullptr ? node->GetComponent<Label>()->text() : std::string("<no node " + path + ">");
  }
  /// Clicks the button at PATH as a finger on it would (nothing when it is hidden or inactive).
  void Click(Node& root, const std::string& path) {
    root.Find(path)->GetComponent<Button>()->Click();
    Step();
  }

  /// An int array of the save file, as the next start would load it.
  std::vector<int32_t> SavedArray(const char* key, size_t size) const {
    SaveStore store(data->saveStore().path());
    std::vector<int32_t> values(size, -1);
    store.LoadArray(key, values);
    return values;
  }
  int SavedInt(const char* key) const {
    SaveStore store(data->saveStore().path());
    return store.LoadInt(key, -1);
  }

  UpgradeManager* upgrades = nullptr;
  OfficeManager* office = nullptr;
};

}  // namespace td::test
