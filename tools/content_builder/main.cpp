// content_builder: turns the recipes in content/ into the game's resource tree.
//   content_builder --recipes DIR --out DIR [--test-set] [--stamp FILE] [--levels]
//   (--levels: a line per level with its pieces, break total, estimated stars and bombs)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "content_builder/Archetypes.h"
#include "content_builder/ContentBuilder.h"
#include "content_builder/RecipeDocument.h"

int main(int argc, char** argv) {
  td::BuildOptions options;
  std::string stamp;
  bool levelTable = false;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--recipes" && i + 1 < argc) {
      options.recipes = argv[++i];
    } else if (flag == "--out" && i + 1 < argc) {
      options.out = argv[++i];
    } else if (flag == "--stamp" && i + 1 < argc) {
      stamp = argv[++i];
    } else if (flag == "--survey") {
      // For recipe authors: how many pieces each archetype gives across its scales.
      td::MaterialTable materials;
      for (auto& look : materials.looks) look.palette = {0xffffffffu};
      for (const std::string& name : td::Archetypes::Names()) {
        std::printf("%-11s", name.c_str());
        for (float scale = 0.0f; scale <= td::Archetypes::kMaxScale + 1e-3f; scale += 0.5f) {
          td::StructureBuilder builder(materials, 1);
          td::ArchetypeSpots spots;
          td::Archetypes::Build(name, scale, td::ArchetypeStyle{}, builder, spots);
          std::printf(" %4d/%3.0f", builder.pieceCount(), builder.boundsMax().y);
        }
        std::printf("\n");
      }
      return 0;
    } else if (flag == "--levels") {
      levelTable = true;
    } else if (flag == "--test-set") {
      options.testSet = true;
    } else {
      std::fprintf(stderr, "usage: content_builder --recipes DIR --out DIR [--test-set] [--stamp FILE] [--levels]\n");
      return 2;
    }
  }
  if (options.recipes.empty() || options.out.empty()) {
    std::fprintf(stderr, "usage: content_builder --recipes DIR --out DIR [--test-set] [--stamp FILE] [--levels]\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  try {
    const td::BuildReport report = td::ContentBuilder::Build(options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "content_builder: %d worlds, %d levels, %ld pieces, %ld cells (largest %s: %d pieces), %d skins, %d files "
        "written in %.2f s\n",
        report.worlds, report.levels, report.pieces, report.cells, report.largestLevel.c_str(),
        report.largestLevelPieces, report.skins, report.filesWritten, seconds);
    std::printf("content_builder: the office has %d rooms and %d pieces of furniture\n", report.officeRooms,
                report.officeFurniture);
    std::printf(
        "content_builder: the map has %d continents and %d spots; a first pass through %d levels earns %d stars\n",
        report.mapContinents, report.mapSpots, report.mapEconomy.passLevels, report.mapEconomy.passStars);
    for (const td::MapEconomy::Price& price : report.mapEconomy.prices) {
      std::printf(
          "content_builder:   country %d costs %d coins: %.0f rounds at the %.0f coins a typical round of country %d "
          "pays\n",
          price.country, price.coins, price.rounds, price.coinsPerRound, std::max(price.country - 1, 0));
    }
    for (const td::MapEconomy::Threshold& threshold : report.mapEconomy.thresholds) {
      if (threshold.stars == 0) continue;
      if (threshold.country < 0) {
        std::printf("content_builder:   continent %d opens at %d stars: beyond the first pass\n", threshold.continent,
                    threshold.stars);
        continue;
      }
      std::printf(
          "content_builder:   continent %d opens at %d stars: after level %d of country %d (%d of the first pass)\n",
          threshold.continent, threshold.stars, threshold.level, threshold.country, threshold.passLevel);
    }
    if (levelTable) {
      std::printf("%-6s %-11s %6s %5s %8s %7s %5s  %s\n", "level", "archetype", "pieces", "big%", "break", "before",
                  "stars", "bombs");
      for (const td::LevelLine& l : report.lines) {
        std::printf("%d:%-4d %-11s %6d %4.0f%% %8.0f %7d %5d  %s\n", l.country, l.level, l.archetype.c_str(), l.pieces,
                    100.0 * l.bigPieces / std::max(l.pieces, 1), l.breakTotal, l.starsBefore, l.stars, l.bombs.c_str());
      }
    }
    if (report.pieces > 0) {
      std::printf("content_builder: %.0f %% of pieces have a half-diagonal of 15 or more; longest sides %.1f to %.1f\n",
                  100.0 * static_cast<double>(report.bigPieces) / static_cast<double>(report.pieces),
                  report.shortestPiece, report.longestPiece);
    }
  } catch (const td::RecipeError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "content_builder: %s\n", error.what());
    return 1;
  }
  if (!stamp.empty()) std::ofstream(stamp) << "built\n";
  return 0;
}
