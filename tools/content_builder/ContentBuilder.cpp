/*
 * Turns the recipe folder into encoded resource files held in memory, and writes them out only
 * once everything has been built and checked. Layers, materials and bomb rules are read first,
 * because building and checking the countries depends on them. The countries then run in order:
 * each hands a running star estimate to the next, and what their levels pay is collected for the
 * world map, which therefore comes after them. Office, chest and skins follow. A bad value or
 * failed check throws RecipeError, which leaves the output tree as it was.
 */
#include "content_builder/ContentBuilder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <glm/geometric.hpp>
#include <iterator>

#include "content_builder/Archetypes.h"
#include "content_builder/ChestBuilder.h"
#include "content_builder/LevelPlanner.h"
#include "content_builder/MapBuilder.h"
#include "content_builder/OfficeBuilder.h"
#include "content_builder/RecipeDocument.h"
#include "content_builder/SkinBuilder.h"
#include "content_builder/WorldBuilder.h"
#include "core/GameTypes.h"
#include "core/ResourcePaths.h"
#include "platform/resources/ContentChecker.h"
#include "platform/resources/ResourceCodec.h"

namespace td {
namespace {

namespace fs = std::filesystem;

// The full set needs the files country00.json to country03.json; the test set may stop earlier.
constexpr int kCountries = 4;
constexpr int kLevelsPerCountry = 35;  // the ids 0..34 each country's level list holds
constexpr int kMinOpenLevels = 4;      // levels open with no bomb kind unlocked: one more than the slots
// The order matters: a name's index here is cast straight to MaterialKind and also picks its slot
// in MaterialTable::looks. The same words are the keys of materials.json.
constexpr const char* kMaterialNames[kMaterialCount] = {"brick", "concrete", "generic", "glass", "metal", "wood"};

// Choice gives the position of the matching name, which is cast to the enum, so the six names must
// be passed in the order of the enum's values.
MaterialKind ReadMaterial(const RecipeValue& value) {
  return static_cast<MaterialKind>(value.Choice({kMaterialNames[0], kMaterialNames[1], kMaterialNames[2],
                                                 kMaterialNames[3], kMaterialNames[4], kMaterialNames[5]}));
}

// The result is never empty. ReadWorld takes front() and back() of it, and BuildCountry draws a
// random index below its size, so both rely on the failure here.
std::vector<uint32_t> ReadColors(const RecipeValue& list) {
  std::vector<uint32_t> colors;
  for (size_t i = 0; i < list.size(); ++i) colors.push_back(list[i].Color());
  if (colors.empty()) list.Fail("needs at least one colour");
  return colors;
}

// Works in three passes that can't be swapped: the layer names fill the table first, and the
// collision pairs and masks then look those names up in it.
LayerTable ReadLayers(const RecipeDocument& doc) {
  const RecipeValue root = doc.root();
  LayerTable table;
  const RecipeValue layers = root["layers"];
  for (auto it = layers.json().begin(); it != layers.json().end(); ++it) {
    // The loop walks the raw JSON for its keys but reads through RecipeValue, which checks the
    // range and can report the place of a bad entry.
    const int index = layers[it.key()].Int(0, kLayerCount - 1);
    // An empty name marks a free slot, so a second layer with the same number is caught here
    // instead of replacing the first.
    if (!table.names[static_cast<size_t>(index)].empty()) layers[it.key()].Fail("layer number used twice");
    table.names[static_cast<size_t>(index)] = it.key();
  }
  // Turns a layer name from a list into its number. Find gives a negative index for an unknown
  // name, and shifting by that would be undefined, so it has to fail first.
  auto bitOf = [&](const RecipeValue& name) {
    const int index = table.Find(name.String());
    if (index < 0) name.Fail("unknown layer '" + name.String() + "'");
    return index;
  };
  const RecipeValue collide = root["collide"];
  for (auto it = collide.json().begin(); it != collide.json().end(); ++it) {
    // The key is a plain string, not a RecipeValue, so bitOf can't take it; the same check is made
    // by hand and reported at the key's entry.
    const int a = table.Find(it.key());
    if (a < 0) collide[it.key()].Fail("unknown layer '" + it.key() + "'");
    const RecipeValue others = collide[it.key()];
    for (size_t i = 0; i < others.size(); ++i) {
      const int b = bitOf(others[i]);
      // The matrix is symmetric: listing a pair once is enough.
      table.collides[static_cast<size_t>(a)] |= 1u << b;
      // Both rows are set: if layer 2 lists layer 5, row 2 gains bit 5 (32) and row 5 gains bit 2
      // (4). Listing the pair again from the other side changes nothing.
      table.collides[static_cast<size_t>(b)] |= 1u << a;
    }
  }
  const RecipeValue masks = root["masks"];
  // Joins the listed layers into one bit set: layers 3 and 5 give 8 | 32 = 40. An empty list gives
  // 0.
  auto mask = [&](const char* name) {
    const RecipeValue list = masks[name];
    uint32_t bits = 0;
    for (size_t i = 0; i < list.size(); ++i) bits |= 1u << bitOf(list[i]);
    return bits;
  };
  table.layerMaskPutBomb = mask("layerMaskPutBomb");
  table.layerMaskObject = mask("layerMaskObject");
  table.layerMaskTerrain = mask("layerMaskTerrain");
  table.layerMaskDamage = mask("layerMaskDamage");
  // This mask must name at least one layer. Build takes its lowest bit as the layer for the office
  // and map, and throws if there is none.
  table.layerMenuItem = mask("layerMenuItem");
  table.layerDetonator = mask("layerDetonator");
  return table;
}

MaterialTable ReadMaterials(const RecipeDocument& doc) {
  MaterialTable table;
  const RecipeValue root = doc.root();
  for (int i = 0; i < kMaterialCount; ++i) {
    const RecipeValue m = root[kMaterialNames[i]];
    MaterialLook& look = table.looks[static_cast<size_t>(i)];
    look.palette = ReadColors(m["palette"]);
    // A material without a cellTint gets 0 here, the value that stands for no entry in the recipe.
    look.cellTint = m.Has("cellTint") ? m["cellTint"].Color() : 0;
    look.health = static_cast<float>(m["health"].Number(1, 1000));
    look.cellHealth = static_cast<float>(m["cellHealth"].Number(1, 1000));
    look.density = static_cast<float>(m["density"].Number(0.01, 20));
  }
  return table;
}

BombRules ReadBombRules(const RecipeDocument& doc) {
  const RecipeValue root = doc.root();
  BombRules rules;
  const RecipeValue unlock = root["unlockStars"];
  // The count is checked before the loop, which reads exactly kUnlockableBombKindCount entries by
  // index.
  if (unlock.size() != kUnlockableBombKindCount) unlock.Fail("needs one threshold per bomb kind (5)");
  for (int i = 0; i < kUnlockableBombKindCount; ++i)
    rules.unlockStars[static_cast<size_t>(i)] = unlock[static_cast<size_t>(i)].Int(0, 1000000);
  if (rules.unlockStars[0] != 0) unlock[0].Fail("the generic bomb is open from the start: its threshold must be 0");
  rules.typicalWinShare = static_cast<float>(root["typicalWinShare"].Number(0.01, 1));
  rules.coinsPerBreak = static_cast<float>(root["coinsPerBreak"].Number(0, 10));
  rules.starsPerCoin = static_cast<float>(root["starsPerCoin"].Number(0, 10));
  // The upper limit equals the number of levels, one past the last id of 34, so a value of 35 lies
  // beyond every level of a full country.
  rules.firstMixedLevel = root["firstMixedLevel"].Int(0, kLevelsPerCountry);
  rules.piecesPerBomb = static_cast<float>(root["piecesPerBomb"].Number(1, 1000));
  rules.minBombs = root["minBombs"].Int(1, 99);
  return rules;
}

// Reads a country's scenery settings for WorldBuilder::Build. Every number is range-checked here,
// so a bad one is reported at its own place in the recipe.
WorldRecipe ReadWorld(const RecipeValue& w, int country, uint64_t seed) {
  WorldRecipe recipe;
  recipe.country = country;
  recipe.seed = seed;
  // One colour list feeds two fields: a single colour serves as both, two give one each, and of a
  // longer list only the first and last are used.
  const std::vector<uint32_t> ground = ReadColors(w["ground"]);
  recipe.groundColor = ground.front();
  recipe.groundColor2 = ground.back();
  recipe.roadColor = w["road"].Color();
  recipe.seaColor = w.Has("sea") ? w["sea"].Color() : 0;
  recipe.skyColor = w["sky"].Color();
  recipe.equatorColor = w["equator"].Color();
  recipe.ambientGroundColor = w["ambientGround"].Color();
  recipe.fogColor = w["fog"].Color();
  recipe.fogDensity = static_cast<float>(w["fogDensity"].Number(0, 0.1));
  recipe.sunDirection = w["sun"].Vec3();
  // A y of exactly 0, a sun on the horizon, is refused as well.
  if (recipe.sunDirection.y >= 0) w["sun"].Fail("the sun must shine downward (y < 0)");
  recipe.sunColor = w["sunColor"].Color();
  recipe.clearRadius = static_cast<float>(w["clearRadius"].Number(50, 800));
  const RecipeValue scenery = w["scenery"];
  for (size_t i = 0; i < scenery.size(); ++i) {
    SceneryRecipe item;
    item.kind = scenery[i]["kind"].String();
    const auto& kinds = WorldBuilder::Kinds();
    // The kind is compared with WorldBuilder's own list, so a new kind has to be added there
    // before a recipe can use it.
    if (std::find(kinds.begin(), kinds.end(), item.kind) == kinds.end()) {
      scenery[i]["kind"].Fail("unknown scenery kind '" + item.kind + "'");
    }
    item.count = scenery[i]["count"].Int(0, 2000);
    // Without a colours entry the item's list stays empty; an entry that is present must hold at
    // least one colour, or ReadColors fails.
    if (scenery[i].Has("colors")) item.colors = ReadColors(scenery[i]["colors"]);
    recipe.scenery.push_back(item);
  }
  return recipe;
}

// Writes BYTES to FILE unless it already holds exactly them (keeps time stamps of unchanged files).
bool WriteIfChanged(const fs::path& file, const std::vector<uint8_t>& bytes) {
  {
    // A missing file leaves the stream unusable and falls through to the write. The block closes
    // the reader before the rename below replaces the same file.
    std::ifstream in(file, std::ios::binary);
    if (in) {
      std::vector<uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (old == bytes) return false;
    }
  }
  fs::create_directories(file.parent_path());
  // The temporary file lies beside its target, so the rename stays within one folder and need not
  // copy between file systems.
  const fs::path temp = file.string() + ".tmp";
  {
    // The block ends the stream's life, which closes the file before it is renamed.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw RecipeError(file.string() + ": cannot write");
  }
  fs::rename(temp, file);  // a reader never sees half a file
  return true;
}

// Pads to two digits for the country file names: 3 gives "03", hence country03.json.
std::string Two(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// What BuildCountry hands back to Build. The four vectors run in parallel, with index k meaning
// level k in each, so a level must add one entry to every one of them.
struct CountryOutput {
  WorldData world;
  std::vector<PlannedLevel> levels;
  std::vector<int> stars;        ///< what each level pays on a typical win
  std::vector<int> coins;        ///< the coins of those wins
  std::vector<int> starsBefore;  ///< a player's estimated stars when each level is first offered
};

/// A level's own bomb list, in place of the one the planner counts: stacks in widget order,
/// each a kind the levels hold and a count.
void ReadBombs(const RecipeValue& list, LevelData& level) {
  // This limit applies to lists written in a recipe; the stacks that AssignBombs chooses don't
  // pass through here.
  constexpr int kMostStacks = 3;  // the round's stack widgets
  if (!list.isArray() || list.size() == 0 || list.size() > kMostStacks) {
    list.Fail("a level names 1 to " + std::to_string(kMostStacks) + " bomb stacks");
  }
  // Drops the stacks AssignBombs chose, so the recipe's list replaces them instead of adding to
  // them.
  level.bombs.clear();
  for (size_t i = 0; i < list.size(); ++i) {
    const RecipeValue stack = list[i];
    const std::string kind = stack["kind"].String();
    int type = -1;
    // The position in kBombTypeNames is the number stored as the stack's type, so the order of
    // those names is part of the data format. A type still at -1 afterwards means no name matched.
    for (int k = 0; k < kBombKindCount; ++k) {
      if (kind == kBombTypeNames[k]) type = k;
    }
    if (type < 0) stack["kind"].Fail("unknown bomb kind '" + kind + "' (gen, black, mul, ball, rocket or bonus)");
    level.bombs.push_back({type, stack["count"].Int(1, 99)});
  }
}

// Builds the scenery, then the levels in order, since the star estimate of a level sums the pay of
// earlier ones. ENTRYSTARS is the estimate on arriving in this country. With TESTSET the fixed
// level count, the 60 to 600 piece limits and the minimum of generic-only levels don't apply.
CountryOutput BuildCountry(const RecipeDocument& doc, const MaterialTable& materials, const BombRules& rules,
                           int terrainLayer, bool testSet, int entryStars) {
  const RecipeValue root = doc.root();
  CountryOutput out;
  const int country = root["country"].Int(0, 29);
  const uint64_t seed = static_cast<uint64_t>(root["seed"].Int(0, 1 << 30));
  out.world = WorldBuilder::Build(ReadWorld(root["world"], country, seed), terrainLayer);
  out.world.name = root["name"].String();

  const RecipeValue style = root["style"];
  // The style shared by the country's levels. Each level starts from a copy and replaces what its
  // own entry names.
  ArchetypeStyle base;
  const RecipeValue wallsList = style["walls"];
  std::vector<MaterialKind> wallChoices;
  for (size_t i = 0; i < wallsList.size(); ++i) wallChoices.push_back(ReadMaterial(wallsList[i]));
  if (wallChoices.empty()) wallsList.Fail("needs at least one material");
  base.frame = ReadMaterial(style["frame"]);
  base.roof = ReadMaterial(style["roof"]);
  base.accent = ReadMaterial(style["accent"]);
  base.flatRoofs = style["flatRoofs"].Bool();
  base.glassColor = style["glass"].Color();
  const std::vector<uint32_t> roofColors = ReadColors(style["roofColors"]);
  const std::vector<uint32_t> accentColors = ReadColors(style["accentColors"]);
  const uint32_t pavement = style["pavement"].Color();
  const uint32_t propColor = style["props"].Color();

  const RecipeValue pieces = root["pieces"];
  const int firstPieces = pieces[0].Int(1, 600), lastPieces = pieces[1].Int(1, 600);
  const RecipeValue levels = root["levels"];
  if (!testSet && levels.size() != kLevelsPerCountry) {
    levels.Fail("a country needs " + std::to_string(kLevelsPerCountry) + " levels, found " +
                std::to_string(levels.size()));
  }
  // Matters for the test set, whose level count is otherwise free; the full set has already been
  // held to 35.
  if (levels.size() < 1) levels.Fail("a country needs at least one level");
  // One generator serves all the levels, so its draws form a single sequence. Adding, removing or
  // reordering a draw changes the materials and colours of everything drawn after it.
  Random pick(seed);
  for (size_t k = 0; k < levels.size(); ++k) {
    const RecipeValue entry = levels[k];
    LevelRecipe recipe;
    recipe.country = country;
    recipe.level = static_cast<int>(k);
    recipe.archetype = entry["archetype"].String();
    // Checked before planning, so that a misspelt name is reported at the archetype entry itself.
    if (!Archetypes::Known(recipe.archetype)) entry["archetype"].Fail("unknown archetype '" + recipe.archetype + "'");
    recipe.seed =
        static_cast<uint64_t>(entry.Int("seed", static_cast<int>(seed * 1000 + k), 0, 1 << 30)) * 2654435761ull + 17;
    // Pieces grow through the country: slowly at first, faster toward its big final levels.
    const float t = levels.size() > 1 ? static_cast<float>(k) / static_cast<float>(levels.size() - 1) : 0.0f;
    // With 100 to 400 pieces over 35 levels, level 17 has t = 0.5; 0.5 to the power 1.3 is about
    // 0.406, so it plans 100 + 121 = 221 pieces, where a straight line would give 250.
    const int planned = firstPieces + static_cast<int>((lastPieces - firstPieces) * std::pow(t, 1.3f));
    recipe.targetPieces = entry.Int("pieces", planned, 1, 600);
    // The same 60 is the lower limit in the size check below and in the content rules set up by
    // Build, so the three have to change together.
    recipe.minPieces = testSet ? 1 : 60;
    recipe.style = base;
    // The generator is used only when the level names no wall material. Giving one level its own
    // walls therefore shifts the random choices that follow, in this level and in later ones.
    recipe.style.walls = entry.Has("walls")
                             ? ReadMaterial(entry["walls"])
                             : wallChoices[static_cast<size_t>(pick.Range(0, static_cast<int>(wallChoices.size())))];
    if (entry.Has("frame")) recipe.style.frame = ReadMaterial(entry["frame"]);
    if (entry.Has("roof")) recipe.style.roof = ReadMaterial(entry["roof"]);
    if (entry.Has("accent")) recipe.style.accent = ReadMaterial(entry["accent"]);
    if (entry.Has("flatRoofs")) recipe.style.flatRoofs = entry["flatRoofs"].Bool();
    recipe.style.windowShare = static_cast<float>(entry.Number("windows", 0.8, 0, 1));
    // Draws a colour from the palette of material M. ReadColors refused empty palettes, so there
    // is always one to draw.
    const auto pickColor = [&](MaterialKind m) {
      const auto& palette = materials[m].palette;
      return palette[static_cast<size_t>(pick.Range(0, static_cast<int>(palette.size())))];
    };
    // Colours are drawn after the overrides above, so a level that changes its frame material also
    // gets a colour from that material's palette.
    recipe.style.wallColor = pickColor(recipe.style.walls);
    recipe.style.frameColor = pickColor(recipe.style.frame);
    recipe.style.roofColor = roofColors[static_cast<size_t>(pick.Range(0, static_cast<int>(roofColors.size())))];
    recipe.style.accentColor = accentColors[static_cast<size_t>(pick.Range(0, static_cast<int>(accentColors.size())))];
    recipe.barrels = entry.Int("barrels", 0, 0, 12);
    recipe.liquids = entry.Int("liquids", 0, 0, 8);
    // The default grows with size in whole steps: a target of 250 pieces gives 3 + 2 = 5 figures
    // and, on the next line, 2 + 1 = 3 props.
    recipe.figures = entry.Int("figures", 3 + recipe.targetPieces / 100, 0, 24);
    recipe.props = entry.Int("props", 2 + recipe.targetPieces / 150, 0, 16);
    recipe.pavementColor = pavement;
    recipe.propColor = propColor;

    std::string problem;
    PlannedLevel level = LevelPlanner::Plan(recipe, materials, terrainLayer, problem);
    // The planner reports failure through PROBLEM, so the level must not be used before this
    // check.
    if (!problem.empty()) entry.Fail(problem);
    // Level k is first offered once levels 0..k-3 are won (three slots, filled in order).
    int starsBefore = entryStars;
    // Levels 0 to 2 add nothing; level 5 adds the pay of levels 0, 1 and 2. The test is written as
    // j + 2 < k because k - 2 would wrap round for the unsigned k below 2.
    for (size_t j = 0; j + 2 < k; ++j) starsBefore += out.stars[j];
    out.starsBefore.push_back(starsBefore);
    LevelPlanner::AssignBombs(level.level, starsBefore, rules, recipe.seed);
    // The recipe's own bombs go in before the pay is worked out, so StarsFor and CoinsFor are
    // given the level with its final stacks.
    if (entry.Has("bombs")) ReadBombs(entry["bombs"], level.level);
    out.stars.push_back(LevelPlanner::StarsFor(level.level, rules));
    out.coins.push_back(LevelPlanner::CoinsFor(level.level, rules));
    // The target is only a request; this tests the number of pieces the archetype really produced.
    if (!testSet && (level.level.pieces.size() < 60 || level.level.pieces.size() > 600)) {
      entry.Fail("archetype '" + recipe.archetype + "' came out with " + std::to_string(level.level.pieces.size()) +
                 " pieces for a target of " + std::to_string(recipe.targetPieces) + " (60 to 600 allowed)");
    }
    out.levels.push_back(std::move(level));
  }
  // The level selection skips levels whose bombs are locked and, once every level is done or
  // skipped, draws at random among the rest: more levels that need nothing locked than the three
  // slots hold keep that draw from running forever for a player with no kind unlocked.
  const auto genOnly = std::count_if(out.levels.begin(), out.levels.end(), [](const PlannedLevel& l) {
    return std::all_of(l.level.bombs.begin(), l.level.bombs.end(),
                       [](const BombStackData& b) { return b.bombType == 0; });
  });
  if (!testSet && genOnly < kMinOpenLevels) {
    levels.Fail("only " + std::to_string(genOnly) + " levels use the generic bomb alone; a country needs " +
                std::to_string(kMinOpenLevels));
  }
  return out;
}

}  // namespace

BuildReport ContentBuilder::Build(const BuildOptions& options) {
  const fs::path recipes(options.recipes);
  const fs::path out(options.out);
  const RecipeDocument layersDoc = RecipeDocument::Load((recipes / "layers.json").string());
  const LayerTable layers = ReadLayers(layersDoc);
  ContentRules rules;
  // The test set keeps the default minimum of ContentRules, as its levels may be far smaller.
  if (!options.testSet) rules.minPieces = 60;
  const ContentChecker checker(rules);
  std::vector<std::string> problems;
  // The checker gathers problems in a list, but the build stops at the first failure and reports
  // the first message.
  if (!checker.CheckLayers(layers, layersDoc.file(), problems)) throw RecipeError(problems.front());
  const MaterialTable materials = ReadMaterials(RecipeDocument::Load((recipes / "materials.json").string()));
  const RecipeDocument bombsDoc = RecipeDocument::Load((recipes / "bombs.json").string());
  const BombRules bombRules = ReadBombRules(bombsDoc);
  const int terrain = layers.Find("terrain");

  BuildReport report;
  // Each target path with its finished bytes. Nothing goes to disk until this list is complete, so
  // a failure in the last recipe still leaves the old tree alone.
  std::vector<std::pair<fs::path, std::vector<uint8_t>>> files;
  files.emplace_back(out / (std::string(paths::kLayers) + ".tdr"), ResourceCodec::Encode(layers));
  const fs::path countryDir = options.testSet ? recipes / "test" : recipes / "countries";
  int entryStars = 0;
  FirstPass firstPass;  // what the countries' levels pay, for the map's economy
  for (int c = 0; c < kCountries; ++c) {
    const fs::path file = countryDir / ("country" + Two(c) + ".json");
    // The test set ends at its first missing country; the full set has no such way out and goes on
    // to load the file.
    if (options.testSet && !fs::exists(file)) break;
    const RecipeDocument doc = RecipeDocument::Load(file.string());
    if (doc.root()["country"].Int(0, 29) != c) doc.root()["country"].Fail("does not match the file name");
    const RecipeValue root = doc.root();
    // The total runs on from country to country. If the first carries three levels paying 10, 12
    // and 15 stars, the second starts from 37 plus its own entryStars.
    entryStars += root.Int("entryStars", 0, 0, 1000000);
    CountryOutput country = BuildCountry(doc, materials, bombRules, terrain, options.testSet, entryStars);
    // A player reaches the next country having won at least this many of this one's levels.
    const int carried = root.Int("levelsBeforeNext", 0, 0, kLevelsPerCountry);
    for (int k = 0; k < carried && k < static_cast<int>(country.stars.size()); ++k)
      entryStars += country.stars[static_cast<size_t>(k)];

    firstPass.coins.push_back(country.coins);
    firstPass.stars.push_back(country.stars);
    const std::string where = doc.file();
    // The country names each level's bombs, so choosing a level for a slot loads none.
    country.world.levelBombs.clear();
    for (const PlannedLevel& level : country.levels) country.world.levelBombs.push_back(level.level.bombs);
    if (!checker.CheckWorld(country.world, layers, where + " (world)", problems)) throw RecipeError(problems.front());
    files.emplace_back(out / (paths::Country(c) + ".tdr"), ResourceCodec::Encode(country.world));
    ++report.worlds;
    for (size_t k = 0; k < country.levels.size(); ++k) {
      const PlannedLevel& level = country.levels[k];
      const std::string levelWhere =
          where + ":" + std::to_string(root["levels"][k].line()) + ": level " + std::to_string(k);
      // The level is checked against its finished world, and the mesh against its level and the
      // layer table; the || skips the mesh check when the level has already failed.
      if (!checker.CheckLevel(level.level, &country.world, levelWhere, problems) ||
          !checker.CheckLevelMesh(level.mesh, &level.level, layers, levelWhere + " (mesh)", problems)) {
        throw RecipeError(problems.front());
      }
      files.emplace_back(out / (paths::Level(c, k) + ".tdr"), ResourceCodec::Encode(level.level));
      files.emplace_back(out / (paths::LevelMesh(c, k) + ".tdr"), ResourceCodec::Encode(level.mesh));
      ++report.levels;
      report.pieces += static_cast<long>(level.level.pieces.size());
      report.cells += static_cast<long>(level.level.cells.size());
      for (const PieceData& piece : level.level.pieces) {
        const glm::vec3& e = piece.shape.halfExtents;
        // Half extents of 10, 10 and 5 give a half-diagonal of exactly 15, which counts as big;
        // the longest side of that piece is 20.
        report.bigPieces += glm::length(e) >= 15.0f ? 1 : 0;
        const float longest = 2.0f * std::max({e.x, e.y, e.z});
        report.shortestPiece = std::min(report.shortestPiece, longest);
        report.longestPiece = std::max(report.longestPiece, longest);
      }
      LevelLine line;
      line.country = c;
      line.level = static_cast<int>(k);
      line.archetype = level.level.archetype;
      line.pieces = static_cast<int>(level.level.pieces.size());
      for (const PieceData& piece : level.level.pieces) line.bigPieces += glm::length(piece.shape.halfExtents) >= 15.0f;
      line.breakTotal = LevelPlanner::BreakTotal(level.level);
      line.starsBefore = country.starsBefore[k];
      line.stars = country.stars[k];
      for (const BombStackData& stack : level.level.bombs) {
        if (!line.bombs.empty()) line.bombs += ", ";
        line.bombs += std::string(kBombTypeNames[stack.bombType]) + " " + std::to_string(stack.bombCount);
      }
      report.lines.push_back(std::move(line));
      // Strictly greater, so of several equally large levels the first one built keeps its name in
      // the report.
      if (static_cast<int>(level.level.pieces.size()) > report.largestLevelPieces) {
        report.largestLevelPieces = static_cast<int>(level.level.pieces.size());
        report.largestLevel = paths::Level(c, k);
      }
    }
  }
  // Finds the lowest layer in the mask: for a mask of 96, bits 5 and 6, it stops at 5. An empty
  // mask runs up to kLayerCount, which the check below turns into an error.
  int menuLayer = 0;
  while (menuLayer < kLayerCount && ((layers.layerMenuItem >> menuLayer) & 1u) == 0) ++menuLayer;
  if (menuLayer == kLayerCount)
    throw RecipeError(layersDoc.file() +
                      ": the menu-item mask names no layer (the office rooms and map spots need one)");
  // The world map: only countries built above may have a spot on it.
  {
    const fs::path file = options.testSet ? recipes / "test" / "map.json" : recipes / "map.json";
    const RecipeDocument doc = RecipeDocument::Load(file.string());
    // Needs the pay of all the countries in firstPass, so it can't move above the country loop.
    // The report's mapEconomy is passed along as well.
    const MapData map = MapBuilder::Build(doc, menuLayer, firstPass, options.testSet, report.mapEconomy);
    files.emplace_back(out / (std::string(paths::kMap) + ".tdr"), ResourceCodec::Encode(map));
    report.mapContinents = static_cast<int>(map.continents.size());
    for (const MapContinentData& continent : map.continents)
      report.mapSpots += static_cast<int>(continent.spots.size());
  }
  // The office building; the test set has a small one of its own.
  {
    const fs::path file = options.testSet ? recipes / "test" / "office.json" : recipes / "office.json";
    const RecipeDocument doc = RecipeDocument::Load(file.string());
    const OfficeData office = OfficeBuilder::Build(doc, menuLayer);
    files.emplace_back(out / (std::string(paths::kOffice) + ".tdr"), ResourceCodec::Encode(office));
    report.officeRooms = static_cast<int>(office.rooms.size());
    for (const OfficeRoomData& room : office.rooms) report.officeFurniture += static_cast<int>(room.furniture.size());
  }
  // The reward chest, the same in the test set.
  {
    const RecipeDocument doc = RecipeDocument::Load((recipes / "chest.json").string());
    // The chest is checked by decoding its own encoded bytes, not by ContentChecker. The bytes are
    // moved into the file list only after that has succeeded.
    std::vector<uint8_t> bytes = ResourceCodec::Encode(ChestBuilder::Build(doc));
    std::string problem;
    if (!ResourceCodec::DecodeChest(bytes.data(), bytes.size(), problem))
      throw RecipeError(doc.file() + ": the chest fails its checks: " + problem);
    files.emplace_back(out / (std::string(paths::kChest) + ".tdr"), std::move(bytes));
  }
  const RecipeDocument skinsDoc =
      RecipeDocument::Load((options.testSet ? recipes / "test" / "skins.json" : recipes / "skins.json").string());
  const SkinCatalogueData skins = SkinBuilder::Build(skinsDoc);
  for (const std::vector<SkinData>& type : skins.types) report.skins += static_cast<int>(type.size());
  files.emplace_back(out / (std::string(paths::kSkinCatalogue) + ".tdr"), ResourceCodec::Encode(skins));
  // Everything built and checked: only now touch the tree.
  for (const auto& [file, bytes] : files) report.filesWritten += WriteIfChanged(file, bytes) ? 1 : 0;
  return report;
}

}  // namespace td
