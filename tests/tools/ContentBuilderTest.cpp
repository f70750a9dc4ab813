// The content builder: the same recipes give the same bytes; a bad recipe stops it with the
// file and line; bomb lists follow the unlock thresholds the game uses; the office's rooms
// can be reached by the office view and hold their furniture; the skin catalogue fills every
// type's grid with skins that all look different; the chest is a closed box of wood and metal
// whose lid turns back off it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <glm/common.hpp>
#include <glm/trigonometric.hpp>
#include <iterator>
#include <map>
#include <set>

#include "content_builder/ContentBuilder.h"
#include "content_builder/RecipeDocument.h"
#include "control/CameraFollow.h"
#include "core/StaticValues.h"
#include "meta/OfficeRoom.h"
#include "platform/resources/ResourceCodec.h"
#include "support/TempDir.h"

namespace td {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::vector<uint8_t>> ReadTree(const std::string& root) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".tdr") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[fs::relative(entry.path(), root).string()] = {std::istreambuf_iterator<char>(in),
                                                        std::istreambuf_iterator<char>()};
  }
  return files;
}

TEST(ContentBuilder, TheSameRecipesGiveTheSameBytes) {
  TempDir a, b;
  ContentBuilder::Build({TD_RECIPES, a.path(), true});
  ContentBuilder::Build({TD_RECIPES, b.path(), true});
  const auto first = ReadTree(a.path());
  // Layers, three worlds, their levels and meshes (four in the first, three in the others), the
  // office, the skins, the map, the chest.
  EXPECT_EQ(first.size(), 1u + 3u + (4u + 3u + 3u) * 2u + 1u + 1u + 1u + 1u);
  EXPECT_EQ(first, ReadTree(b.path()));
  EXPECT_EQ(first, ReadTree(TD_TEST_CONTENT));
  // A second build into the same tree rewrites nothing.
  EXPECT_EQ(ContentBuilder::Build({TD_RECIPES, a.path(), true}).filesWritten, 0);

  // The whole tree too, against the one the build made.
  TempDir full;
  const BuildReport report = ContentBuilder::Build({TD_RECIPES, full.path(), false});
  EXPECT_EQ(report.worlds, 4);
  EXPECT_EQ(report.levels, 140);
  EXPECT_LE(report.largestLevelPieces, 600);
  EXPECT_EQ(ReadTree(full.path()), ReadTree(TD_FULL_CONTENT));
}

TEST(ContentBuilder, ABadRecipeStopsTheBuildWithFileAndLineAndWritesNothing) {
  struct Case {
    const char* name;
    const char* file;
    std::string from, to;
    const char* expect;
  };
  const Case cases[] = {
      {"archetype", "test/country00.json", "\"archetype\": \"tower\"", "\"archetype\": \"igloo\"",
       "unknown archetype 'igloo'"},
      {"material", "materials.json", "\"health\": 14", "\"health\": -3", "/brick/health: value -3"},
      {"layer", "layers.json", "\"bombs\": [\"bombs\"]", "\"bombs\": [\"bomb\"]", "unknown layer 'bomb'"},
      {"threshold", "bombs.json", "[0, 120", "[5, 120", "threshold must be 0"},
      {"syntax", "test/country01.json", "\"seed\": 202,", "\"seed\": 202", "expected '}'"},
      {"furniture", "test/office.json", "\"plant\"", "\"throne\"", "unknown furniture 'throne'"},
      {"room order", "test/office.json", "\"stars\": 20", "\"stars\": 5", "no fewer stars than the one before"},
      // The save holds 64 skins a type: a catalogue with more is refused, with the count.
      {"skin count", "test/skins.json", "\"count\": 6", "\"count\": 65",
       "65 skins of type gen: the save holds at most 64"},
      {"skin pattern", "test/skins.json", "\"pattern\": \"stripes\"", "\"pattern\": \"paisley\"",
       "unknown pattern 'paisley'"},
      {"skin twins", "test/skins.json", "\"lookStep\": 1", "\"lookStep\": 7", "looks like an earlier one"},
      {"skin anchor", "test/skins.json", "\"decors\": [\"antenna\"", "\"decors\": [\"watch\"",
       "sits on the anchor 'wrist'"},
      // A country without levels never gets a spot on the map; spots and thresholds keep board order.
      {"map content", "test/map.json", "\"spots\": []",
       "\"spots\": [{\"country\": 3, \"at\": [58, -52], \"look\": \"city\", \"price\": 300}]",
       "country 3 has no levels in the content"},
      {"map order", "test/map.json", "\"country\": 2,", "\"country\": 1,", "country 2 comes here"},
      {"map stars", "test/map.json", "\"stars\": 80", "\"stars\": 40", "at least the 50 stars of the one before"},
      // The chest's types keep the game's order; its bands stay clear of the lock and the corners.
      {"chest order", "chest.json", "\"name\": \"rare\"", "\"name\": \"golden\"", "chest type 1 is 'rare'"},
      {"chest bands", "chest.json", "\"at\": 0.62", "\"at\": 0.95", "between the lock plate and the corner caps"},
      {"chest lid", "chest.json", "\"openDegrees\": 112", "\"openDegrees\": 200", "/lid/openDegrees: value 200"},
  };
  for (const Case& c : cases) {
    TempDir recipes, out;
    fs::copy(TD_RECIPES, recipes.path(), fs::copy_options::recursive);
    const std::string file = recipes.File(c.file);
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.name;
    text.replace(at, c.from.size(), c.to);
    std::ofstream(file, std::ios::trunc) << text;
    const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
    std::string error;
    try {
      ContentBuilder::Build({recipes.path(), out.path(), true});
    } catch (const RecipeError& e) {
      error = e.what();
    }
    EXPECT_NE(error.find(c.expect), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find(std::string(c.file).substr(std::string(c.file).find('/') + 1)), std::string::npos)
        << c.name << ": " << error;
    if (std::string(c.name) != "syntax") {
      EXPECT_NE(error.find(":" + std::to_string(line) + ":"), std::string::npos) << c.name << ": " << error;
    }
    EXPECT_TRUE(fs::is_empty(out.path())) << c.name << ": nothing is written before everything is checked";
  }
}

TEST(ContentBuilder, BombListsFollowTheGamesUnlockThresholds) {
  const RecipeDocument bombs = RecipeDocument::Load(std::string(TD_RECIPES) + "/bombs.json");
  for (int i = 0; i < kUnlockableBombKindCount; ++i) {
    EXPECT_EQ(bombs.root()["unlockStars"][static_cast<size_t>(i)].Int(0, 1 << 30),
              static_cast<int>(StaticValues::bombs_unlock[static_cast<size_t>(i)]))
        << "the builder's thresholds must be the game's, kind " << i;
  }
  // Kinds open one after another: in play order none appears before the kinds below it (a
  // kind opened in one country comes back in the next from its first levels on).
  int highestSeen = 0;
  for (int c = 0; c < 4; ++c) {
    for (int k = 0; k < 35; ++k) {
      const std::string file =
          std::string(TD_FULL_CONTENT) + "/Levels/cntr0" + std::to_string(c) + "/lvl" + std::to_string(k) + ".tdr";
      std::ifstream in(file, std::ios::binary);
      const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      std::string problem;
      const auto level = ResourceCodec::DecodeLevel(bytes.data(), bytes.size(), problem);
      ASSERT_TRUE(level) << file << ": " << problem;
      int total = 0;
      for (const BombStackData& stack : level->bombs) {
        if (stack.bombType >= kUnlockableBombKindCount) continue;  // bonus bombs: a gift on top, needing no unlock
        total += stack.bombCount;
        EXPECT_LE(stack.bombType, highestSeen + 1) << file << ": kind " << stack.bombType << " before its predecessor";
        highestSeen = std::max(highestSeen, stack.bombType);
      }
      EXPECT_EQ(level->bombs[0].bombType, 0) << file;
      EXPECT_GE(total, 4) << file;
      EXPECT_LE(total, 4 + static_cast<int>(level->pieces.size()) / 15) << file << ": counts scale with the building";
    }
  }
}

TEST(ContentBuilder, TheOfficesRoomsLieWhereTheViewReachesAndHoldTheirFurniture) {
  std::ifstream in(std::string(TD_FULL_CONTENT) + "/Office/office.tdr", std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string problem;
  const auto office = ResourceCodec::DecodeOffice(bytes.data(), bytes.size(), problem);
  ASSERT_TRUE(office) << problem;
  ASSERT_EQ(office->rooms.size(), 16u);
  int previous = -1;
  for (size_t i = 0; i < office->rooms.size(); ++i) {
    const OfficeRoomData& room = office->rooms[i];
    EXPECT_GE(room.unlockScore, previous) << "room " << i << ": rooms open in order";
    previous = room.unlockScore;
    EXPECT_GE(room.furniture.size(), 6u) << "room " << i;
    // The camera target (the label lowered by 16) is inside the office view's sliding bounds,
    // and over the room, so a drag that ends there picks it.
    const glm::vec3 target = room.labelPosition - glm::vec3(0.0f, OfficeRoom::kLabelRise, 0.0f);
    EXPECT_GE(target.x, CameraFollow::kSlideMinX) << i;
    EXPECT_LE(target.x, CameraFollow::kSlideMaxX) << i;
    EXPECT_GE(target.z, CameraFollow::kSlideMinZ) << i;
    EXPECT_LE(target.z, CameraFollow::kSlideMaxZ) << i;
    const glm::vec3 lo = room.pickCenter - room.pickHalfExtents, hi = room.pickCenter + room.pickHalfExtents;
    EXPECT_TRUE(target.x > lo.x && target.x < hi.x && target.z > lo.z && target.z < hi.z) << i;
    for (size_t k = 0; k < room.furniture.size(); ++k) {
      const OfficeFurnitureData& piece = room.furniture[k];
      const bool inside =
          std::all_of(piece.mesh.positions.begin(), piece.mesh.positions.end(), [&](const glm::vec3& p) {
            const glm::vec3 at = piece.position + p;
            return at.x > lo.x && at.x < hi.x && at.z > lo.z && at.z < hi.z && at.y >= lo.y;
          });
      EXPECT_TRUE(inside) << "room " << i << " piece " << k << " stands outside its room or under its floor";
    }
    for (size_t j = 0; j < i; ++j) {
      const OfficeRoomData& other = office->rooms[j];
      const glm::vec3 d = glm::abs(room.pickCenter - other.pickCenter);
      const glm::vec3 reach = room.pickHalfExtents + other.pickHalfExtents - glm::vec3(1e-3f);
      EXPECT_FALSE(d.x < reach.x && d.z < reach.z) << "rooms " << j << " and " << i << " overlap";
    }
  }
}

TEST(ContentBuilder, EverySkinTypeFillsItsGridWithSkinsThatLookDifferent) {
  std::ifstream in(std::string(TD_FULL_CONTENT) + "/Skins/catalogue.tdr", std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string problem;
  const std::optional<SkinCatalogueData> catalogue = ResourceCodec::DecodeSkins(bytes.data(), bytes.size(), problem);
  ASSERT_TRUE(catalogue) << problem;
  for (int t = 0; t < kSkinTypeCount; ++t) {
    const std::vector<SkinData>& skins = catalogue->types[static_cast<size_t>(t)];
    // Eight rows of three tiles: more than a screen, so the grid scrolls.
    EXPECT_EQ(skins.size(), 24u) << "type " << t;
    EXPECT_EQ(skins[0].price, 0) << "type " << t << ": skin 0 is the look every player starts with";
    EXPECT_EQ(skins[0].patternSize, 0) << "type " << t;
    std::set<std::vector<uint32_t>> looks;
    int withModelChange = 0, free = 0, lastPrice = 0;
    for (size_t i = 1; i < skins.size(); ++i) {
      const SkinData& skin = skins[i];
      std::vector<uint32_t> look = skin.pattern;
      look.insert(look.end(), skin.decor.colors.begin(), skin.decor.colors.end());
      look.push_back(static_cast<uint32_t>(skin.decor.positions.size()));
      EXPECT_TRUE(looks.insert(look).second)
          << "type " << t << " skin " << i << " (" << skin.name << ") repeats a look";
      withModelChange += skin.decor.positions.empty() ? 0 : 1;
      if (skin.unlock == SkinUnlock::ads) {
        ++free;
        continue;
      }
      // The grid reads from cheap to dear.
      EXPECT_GE(skin.price, lastPrice) << "type " << t << " skin " << i;
      EXPECT_GT(skin.price, 0) << "type " << t << " skin " << i;
      lastPrice = skin.price;
    }
    EXPECT_GE(withModelChange, 10) << "type " << t;
    EXPECT_GE(free, 2) << "type " << t;
  }
}

// The cooked chest: wood then metal in both parts, the body a box open at the top standing on
// the ground, the lid sitting on the body's top when closed and turned back behind the hinge
// when open, and five types that each look their own.
TEST(ContentBuilder, TheChestIsAClosedBoxOfWoodAndMetalWhoseLidTurnsBackOffIt) {
  std::ifstream in(std::string(TD_FULL_CONTENT) + "/Chests/chest.tdr", std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string problem;
  const std::optional<ChestData> chest = ResourceCodec::DecodeChest(bytes.data(), bytes.size(), problem);
  ASSERT_TRUE(chest) << problem;
  const glm::vec3 half = 0.5f * chest->size;
  for (const ChestPartData* part : {&chest->body, &chest->lid}) {
    EXPECT_GT(part->metalFirstIndex, 0u) << "wood first";
    EXPECT_LT(part->metalFirstIndex, part->mesh.indices.size()) << "then metal";
  }
  glm::vec3 lo(1e9f), hi(-1e9f);
  for (uint32_t i = 0; i < chest->body.metalFirstIndex; ++i) {
    lo = glm::min(lo, chest->body.mesh.positions[chest->body.mesh.indices[i]]);
    hi = glm::max(hi, chest->body.mesh.positions[chest->body.mesh.indices[i]]);
  }
  EXPECT_NEAR(lo.y, 0.0f, 1e-4f) << "the body stands on the ground";
  EXPECT_NEAR(hi.y, chest->hinge.y, 1e-4f) << "the wood reaches the hinge";
  EXPECT_NEAR(hi.x, half.x, 1e-4f);
  EXPECT_NEAR(lo.z, -half.z - 0.13f, 1e-3f) << "the keyhole stands out of the front";
  // Closed, the lid spans the body's top and arches up to the chest's height; open (turned
  // about +x, its front edge rising and going back), its wood lies behind the hinge, off the
  // chest's mouth.
  const float open = glm::radians(chest->lidOpenDegrees);
  float top = -1e9f, front = 1e9f, openFront = 1e9f;
  for (uint32_t i = 0; i < chest->lid.metalFirstIndex; ++i) {
    const glm::vec3 p = chest->lid.mesh.positions[chest->lid.mesh.indices[i]];
    top = std::max(top, chest->hinge.y + p.y);
    front = std::min(front, chest->hinge.z + p.z);
    openFront = std::min(openFront, p.y * std::sin(open) + p.z * std::cos(open));
  }
  EXPECT_NEAR(top, chest->size.y, 1e-3f);
  EXPECT_NEAR(front, -half.z, 1e-3f);
  EXPECT_GT(openFront, -1e-3f) << "the open lid leaves the mouth";
  std::set<std::pair<uint32_t, uint32_t>> looks;
  for (const ChestLookData& look : chest->looks) looks.insert({look.wood, look.trim});
  EXPECT_EQ(looks.size(), static_cast<size_t>(kChestLookCount));
}

}  // namespace
}  // namespace td
