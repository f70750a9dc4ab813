// The built content tree: every level of every country loads through the loader and keeps
// the content rules; the checks themselves catch what they are meant to; the game's
// --check-content reports a clean tree and a damaged one.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <numeric>

#include "core/StaticValues.h"
#include "platform/resources/ContentChecker.h"
#include "platform/resources/ResourceLoader.h"
#include "support/TempDir.h"

namespace td {
namespace {

namespace fs = std::filesystem;

// Two digits at least ("03"); snprintf rather than string addition, which GCC 12 misreads at -O3.
std::string Two(int n) {
  // Sixteen bytes hold any 32-bit int with its sign and terminator. The width is a minimum: 3
  // gives "03", while 120 would stay "120".
  char text[16];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// Blocks until the request has been answered, so the tests can read as straight-line code. A
// failed load leaves the result null, and a Finish that gives up is recorded as a failure without
// ending the test.
std::shared_ptr<const Resource> Load(ResourceLoader& loader, const std::string& path) {
  std::shared_ptr<const Resource> out;
  loader.Request(path, [&](std::shared_ptr<const Resource> r) { out = std::move(r); });
  EXPECT_TRUE(loader.Finish());
  return out;
}

// Problems from all the checks collect in one list and are reported together at the end, so a
// single run shows every broken level. A failed ASSERT leaves the test early, before that list is
// printed.
TEST(ContentTree, EveryLevelOfEveryCountryLoadsAndPassesItsChecks) {
  ResourceLoader loader(TD_FULL_CONTENT);
  ContentRules rules;
  // Stricter than a default-built ContentRules needs to be: this applies to the full tree, while
  // the tests on the small test content keep the checker's defaults.
  rules.minPieces = 60;
  const ContentChecker checker(rules);
  std::vector<std::string> problems;
  const auto layers = Load(loader, "Config/layers");
  ASSERT_TRUE(layers && layers->layers());
  checker.CheckLayers(*layers->layers(), "layers", problems);
  // The table drives the walk: its size is the number of countries and each entry the number of
  // levels, so a level it promises but the tree lacks fails here.
  for (size_t c = 0; c < StaticValues::CountryLevelMax.size(); ++c) {
    const auto world = Load(loader, "Worlds/world" + Two(static_cast<int>(c)));
    ASSERT_TRUE(world && world->world()) << c;
    checker.CheckWorld(*world->world(), *layers->layers(), "world", problems);
    std::vector<int> counts;
    for (int k = 0; k < StaticValues::CountryLevelMax[c]; ++k) {
      // The country is padded and the level is not: country 1, level 4 is "Levels/cntr01/lvl4",
      // and its mesh adds "_mesh".
      const std::string path = "Levels/cntr" + Two(static_cast<int>(c)) + "/lvl" + std::to_string(k);
      const auto level = Load(loader, path);
      const auto mesh = Load(loader, path + "_mesh");
      ASSERT_TRUE(level && level->level()) << path;
      ASSERT_TRUE(mesh && mesh->levelMesh()) << path;
      checker.CheckLevel(*level->level(), world->world(), path, problems);
      checker.CheckLevelMesh(*mesh->levelMesh(), level->level(), *layers->layers(), path, problems);
      counts.push_back(static_cast<int>(level->level()->pieces.size()));
      // Early levels teach with the generic bomb alone, and more of them than the three slots
      // hold, so a player with no kind unlocked always has a level to be offered.
      if (k < 4) {
        // Must stop the test when it fails, since the next line reads the first stack.
        ASSERT_EQ(level->level()->bombs.size(), 1u) << path;
        EXPECT_EQ(level->level()->bombs[0].bombType, 0) << path;
      }
      // The current level and mesh are still held by the locals above, so this drops the pair of
      // the previous round. Without it the cache would grow with each level loaded.
      loader.ReleaseUnused();
    }
    // Buildings grow through the country: its last ten levels are far bigger than its first ten.
    ASSERT_GE(counts.size(), 20u);
    // At least twenty levels were just required, so the first and last ten cannot overlap. If the
    // first ten hold 700 pieces in all, the last ten need more than 1260.
    const double first = std::accumulate(counts.begin(), counts.begin() + 10, 0.0);
    const double last = std::accumulate(counts.end() - 10, counts.end(), 0.0);
    EXPECT_GT(last, 1.8 * first) << "country " << c;
  }
  for (const std::string& problem : problems) ADD_FAILURE() << problem;
}

// Each case breaks one thing in a level that passes, then requires both a refusal and a message
// about that very fault.
TEST(ContentTree, TheChecksCatchBrokenLevels) {
  ResourceLoader loader(TD_TEST_CONTENT);
  const auto resource = Load(loader, "Levels/cntr00/lvl2");
  ASSERT_TRUE(resource);
  const LevelData& good = *resource->level();
  const ContentChecker checker;
  std::vector<std::string> problems;
  // The untouched level has to pass first; otherwise a refusal below would prove nothing about the
  // damage.
  ASSERT_TRUE(checker.CheckLevel(good, nullptr, "good", problems)) << problems.front();

  // The lambdas capture nothing, so they convert to the plain function pointer. The last field is
  // a fragment of the expected message, not the whole text.
  struct Case {
    const char* name;
    void (*spoil)(LevelData&);
    const char* finds;
  };
  // Halving all three half extents leaves a box cell an eighth of its volume, hence the complaint
  // about filling. The camera path is scaled towards the origin, which pulls it into the building.
  const Case cases[] = {
      {"cell outside", [](LevelData& l) { l.cells[l.pieces[0].firstCell].position.y += 50.0f; }, "stands out of piece 0"},
      {"cells short", [](LevelData& l) { l.cells[l.pieces[0].firstCell].shape.halfExtents *= 0.5f; }, "its cells fill"},
      {"too few cells", [](LevelData& l) { l.pieces[0].cellCount = 2; }, "has 2 cells"},
      {"path inside", [](LevelData& l) { for (auto& p : l.cameraPath) p *= 0.1f; }, "does not enclose"},
      {"kind twice", [](LevelData& l) { l.bombs = {{0, 3}, {0, 2}}; }, "listed twice"},
      {"no kill zone", [](LevelData& l) { l.killZones.clear(); }, "no kill zone"},
      {"under ground", [](LevelData& l) { l.pieces[0].position.y = -5.0f; }, "below the ground"},
      {"overlap", [](LevelData& l) { l.pieces[1].position = l.pieces[0].position + glm::vec3(0.3f, 0, 0); }, "overlap"},
      {"floating", [](LevelData& l) { l.pieces[0].position.y += 100.0f; }, "floats"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one case's damage out of the next.
    LevelData level = good;
    c.spoil(level);
    // Old messages must go, or a previous case's text could satisfy the search below.
    problems.clear();
    EXPECT_FALSE(checker.CheckLevel(level, nullptr, c.name, problems)) << c.name;
    bool found = false;
    // One change can break several rules at once, so the expected message may stand anywhere in
    // the list.
    for (const std::string& p : problems) found |= p.find(c.finds) != std::string::npos;
    EXPECT_TRUE(found) << c.name << ": " << (problems.empty() ? "no problem" : problems.front());
  }
}

TEST(ContentTree, TheChecksCatchInconsistentMasks) {
  ResourceLoader loader(TD_TEST_CONTENT);
  const auto resource = Load(loader, "Config/layers");
  ASSERT_TRUE(resource);
  const ContentChecker checker;
  std::vector<std::string> problems;
  // The loaded resource is const, so the masks are altered in a copy.
  LayerTable layers = *resource->layers();
  ASSERT_TRUE(checker.CheckLayers(layers, "good", problems));
  // Two separate faults: a layer is taken out of one mask and a foreign one is added to another.
  // With a layer index of 3, the bit cleared would be 8.
  layers.layerMaskObject &= ~(1u << layers.Find("objects"));
  layers.layerMaskDamage |= 1u << layers.Find("menu");
  EXPECT_FALSE(checker.CheckLayers(layers, "spoilt", problems));
  // One message for each spoilt mask at the least, so the checker may not stop at the first.
  EXPECT_GE(problems.size(), 2u);
}

// Runs the game through the shell and appends its standard output to the string; standard error is
// discarded. Since it appends, a caller that reuses a string has to clear it first.
int RunGame(const std::string& args, std::string& output) {
  const std::string command = std::string(TD_GAME_BINARY) + " " + args + " 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const int status = pclose(pipe);
  // Only a normal exit has an exit code. Anything else becomes -1, which matches neither result
  // the tests expect.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ContentTree, CheckContentReportsACleanAndADamagedTree) {
  std::string output;
  EXPECT_EQ(RunGame("--check-content", output), 0) << output;
  EXPECT_NE(output.find("content worlds=4 levels=140 failures=0"), std::string::npos) << output;

  TempDir dir;
  // The damage is done to a copy, so the built tree stays intact for the other tests.
  fs::copy(TD_FULL_CONTENT, dir.path(), fs::copy_options::recursive);
  fs::remove(dir.File("Levels/cntr03/lvl34.tdr"));
  // The header takes 24 bytes, so 30 leave it whole with six bytes of payload: the file is present
  // and recognisable, yet cannot be decoded.
  fs::resize_file(dir.File("Levels/cntr01/lvl4_mesh.tdr"), 30);
  output.clear();
  EXPECT_EQ(RunGame("--check-content --content " + dir.path(), output), 1);
  EXPECT_NE(output.find("Levels/cntr03/lvl34: missing"), std::string::npos) << output;
  EXPECT_NE(output.find("Levels/cntr01/lvl4_mesh: resource"), std::string::npos) << output;
  // Only the removed level lowers the count, from 140 to 139. The cut mesh is a failure but its
  // level still counts, and the mesh left behind by the removed level adds no failure of its own.
  EXPECT_NE(output.find("content worlds=4 levels=139 failures=2"), std::string::npos) << output;
}

}  // namespace
}  // namespace td
