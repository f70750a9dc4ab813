/*
 * Requests resources by path, waits for the loader to finish, then judges what the callbacks
 * stored. A resource passes three gates in order: it arrived, it is of the expected kind, and its
 * contents satisfy the content checker. The full check carries on past failures and counts them,
 * while the first-level check returns at the first one. Both keep a log listener installed
 * throughout, because a failed load delivers no reason of its own and the text has to come from
 * the loader's warnings.
 */
#include "app/ContentCheck.h"

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "core/ResourcePaths.h"
#include "core/StaticValues.h"
#include "platform/resources/ContentChecker.h"
#include "platform/resources/ResourceLoader.h"
#include "platform/system/Log.h"

namespace td {
namespace {

constexpr double kLoadTimeoutSeconds = 120.0;
constexpr int kFullTreeMinPieces = 60;

// Keeps the loader's warnings, so a file that failed its checks is reported with its reason.
class WarningCollector : public LogListener {
 public:
  // Takes the log's listener slot for this object's lifetime. The destructor clears the slot
  // rather than restoring an earlier listener, so two collectors must not overlap.
  WarningCollector() { Log::SetListener(this); }
  ~WarningCollector() override { Log::SetListener(nullptr); }
  void OnLog(LogLevel level, const char* message) override {
    if (level != LogLevel::info) warnings.emplace_back(message);
  }
  // Returns the earliest warning that names the path. The quotes belong to the search, so 'a/1'
  // does not match a warning about 'a/10'. With no such warning, the file is reported as missing.
  std::string About(const std::string& path) const {
    const std::string quoted = "'" + path + "'";
    for (const std::string& w : warnings) {
      if (w.find(quoted) != std::string::npos) return w;
    }
    return "missing";
  }
  std::vector<std::string> warnings;
};

}  // namespace

int RunContentCheck(const std::string& root, std::FILE* out) {
  WarningCollector collector;
  ResourceLoader loader(root);
  std::map<std::string, std::shared_ptr<const Resource>> loaded;
  std::vector<std::string> wanted{paths::kLayers, paths::kSkinCatalogue, paths::kChest};
  // A country whose entry is 3 adds seven paths: its world, then levels 0 to 2 with a mesh for
  // each.
  for (size_t c = 0; c < StaticValues::CountryLevelMax.size(); ++c) {
    const int country = static_cast<int>(c);
    wanted.push_back(paths::Country(country));
    for (int k = 0; k < StaticValues::CountryLevelMax[c]; ++k) {
      wanted.push_back(paths::Level(country, k));
      wanted.push_back(paths::LevelMesh(country, k));
    }
  }
  for (const std::string& path : wanted) {
    // The path is captured by value, since the loop variable is gone by the time a later callback
    // runs.
    loader.Request(path,
                   [&loaded, path](std::shared_ptr<const Resource> resource) { loaded[path] = std::move(resource); });
  }
  int failures = 0;
  auto fail = [&](const std::string& text) {
    std::fprintf(out, "%s\n", text.c_str());
    ++failures;
  };
  // A timeout counts as one failure but does not end the check; resources that never arrived are
  // then reported one by one.
  if (!loader.Finish(kLoadTimeoutSeconds)) fail("content: loading did not finish in time");

  // Each resource must be there, of its kind, and keep the content rules.
  auto get = [&](const std::string& path, ResourceKind kind) -> const Resource* {
    // Indexing inserts a null entry for a path with no result, so unfinished and failed loads take
    // the same branch. The returned pointer stays valid because the map keeps its share.
    const std::shared_ptr<const Resource>& resource = loaded[path];
    if (!resource) {
      fail(path + ": " + collector.About(path));
      return nullptr;
    }
    if (resource->kind() != kind) {
      fail(path + ": holds the wrong kind of resource");
      return nullptr;
    }
    return resource.get();
  };
  ContentRules rules;
  rules.minPieces = kFullTreeMinPieces;
  const ContentChecker checker(rules);
  std::vector<std::string> problems;
  const Resource* layersResource = get(paths::kLayers, ResourceKind::layers);
  // Without layers the table is empty, and the world and mesh checks are skipped so that one bad
  // file does not cause a failure in each of them.
  const LayerTable layers = layersResource ? *layersResource->layers() : LayerTable{};
  if (layersResource) checker.CheckLayers(layers, paths::kLayers, problems);
  int worlds = 0, levels = 0;
  for (size_t c = 0; c < StaticValues::CountryLevelMax.size(); ++c) {
    const int country = static_cast<int>(c);
    const std::string worldPath = paths::Country(country);
    const Resource* world = get(worldPath, ResourceKind::world);
    if (world) {
      ++worlds;
      if (layersResource) checker.CheckWorld(*world->world(), layers, worldPath, problems);
    }
    for (int k = 0; k < StaticValues::CountryLevelMax[c]; ++k) {
      const std::string path = paths::Level(country, k);
      const Resource* level = get(path, ResourceKind::level);
      const Resource* mesh = get(paths::LevelMesh(country, k), ResourceKind::levelMesh);
      if (level) {
        ++levels;
        checker.CheckLevel(*level->level(), world ? world->world() : nullptr, path, problems);
        // A valid level stored under the wrong path is caught here: one at country 2, level 5 that
        // says level 4 is a problem.
        if (level->level()->country != country || level->level()->level != k) {
          problems.push_back(path + ": says it is country " + std::to_string(level->level()->country) + " level " +
                             std::to_string(level->level()->level));
        }
      }
      if (mesh && layersResource) {
        checker.CheckLevelMesh(*mesh->levelMesh(), level ? level->level() : nullptr, layers,
                               paths::LevelMesh(country, k), problems);
      }
    }
  }
  // The catalogue's and the chest's own checks ran as they were decoded; a missing or broken
  // one fails here.
  get(paths::kSkinCatalogue, ResourceKind::skins);
  get(paths::kChest, ResourceKind::chest);
  // Rule violations were only gathered until now; passing them through fail adds each to the total
  // that decides the return value.
  for (const std::string& problem : problems) fail(problem);
  std::fprintf(out, "content worlds=%d levels=%d failures=%d\n", worlds, levels, failures);
  return failures == 0 ? 0 : 1;
}

std::optional<std::string> CheckFirstLevel(const std::string& root) {
  WarningCollector collector;
  ResourceLoader loader(root);
  const std::string first[] = {paths::kLayers, paths::Level(0, 0)};
  std::shared_ptr<const Resource> resources[2];
  for (int i = 0; i < 2; ++i) {
    loader.Request(first[i],
                   [&resources, i](std::shared_ptr<const Resource> resource) { resources[i] = std::move(resource); });
  }
  if (!loader.Finish(kLoadTimeoutSeconds)) return "the content under '" + root + "' did not load in time";
  const ResourceKind kinds[] = {ResourceKind::layers, ResourceKind::level};
  // Layers come first, so their error wins when both files are bad. The kind is confirmed here
  // before level() is used below.
  for (int i = 0; i < 2; ++i) {
    const std::string where = root + "/" + first[i];
    if (!resources[i]) return where + ": " + collector.About(first[i]);
    if (resources[i]->kind() != kinds[i]) return where + ": holds the wrong kind of resource";
  }
  std::vector<std::string> problems;
  const ContentChecker checker;
  // Uses the checker's default rules, not the full tree's piece minimum, and passes no world
  // because none was loaded.
  checker.CheckLevel(*resources[1]->level(), nullptr, root + "/" + first[1], problems);
  if (!problems.empty()) return problems.front();
  return std::nullopt;
}

}  // namespace td
