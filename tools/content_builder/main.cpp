// content_builder: turns the recipes in content/ into the game's resource tree.
//   content_builder --recipes DIR --out DIR [--test-set] [--stamp FILE]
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
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    // A flag that takes a value matches only when another argument follows it. A trailing --out
    // therefore falls through to the usage message and exit code 2 instead of reading past argv.
    if (flag == "--recipes" && i + 1 < argc) {
      options.recipes = argv[++i];
    } else if (flag == "--out" && i + 1 < argc) {
      options.out = argv[++i];
    } else if (flag == "--stamp" && i + 1 < argc) {
      stamp = argv[++i];
    } else if (flag == "--survey") {
      // For recipe authors: how many pieces each archetype gives across its scales.
      td::MaterialTable materials;
      // The survey reads no recipes, so each look gets a one-entry opaque white palette to build
      // with.
      for (auto& look : materials.looks) look.palette = {0xffffffffu};
      for (const std::string& name : td::Archetypes::Names()) {
        std::printf("%-11s", name.c_str());
        // The small margin keeps kMaxScale itself in the loop when it is a multiple of the 0.5
        // step.
        for (float scale = 0.0f; scale <= td::Archetypes::kMaxScale + 1e-3f; scale += 0.5f) {
          // A new builder and new spots for each scale keep the printed count and height to that
          // one structure.
          td::StructureBuilder builder(materials, 1);
          td::ArchetypeSpots spots;
          td::Archetypes::Build(name, scale, td::ArchetypeStyle{}, builder, spots);
          std::printf(" %4d/%3.0f", builder.pieceCount(), builder.boundsMax().y);
        }
        std::printf("\n");
      }
      // The survey ends the run here, so --recipes and --out are not needed with it and later
      // arguments are not looked at.
      return 0;
    } else if (flag == "--test-set") {
      options.testSet = true;
    } else {
      std::fprintf(stderr, "usage: content_builder --recipes DIR --out DIR [--test-set] [--stamp FILE]\n");
      return 2;
    }
  }
  if (options.recipes.empty() || options.out.empty()) {
    std::fprintf(stderr, "usage: content_builder --recipes DIR --out DIR [--test-set] [--stamp FILE]\n");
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
    // Guards the percentage below against dividing by zero when the build produced no pieces.
    if (report.pieces > 0) {
      std::printf("content_builder: %.0f %% of pieces have a half-diagonal of 15 or more; longest sides %.1f to %.1f\n",
                  100.0 * static_cast<double>(report.bigPieces) / static_cast<double>(report.pieces),
                  report.shortestPiece, report.longestPiece);
    }
  } catch (const td::RecipeError& error) {
    // A recipe error prints its own message without the program's prefix, unlike other exceptions.
    // Both end with exit code 1.
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "content_builder: %s\n", error.what());
    return 1;
  }
  // Reached only when Build has not thrown, so a failed build leaves the stamp as it was and a
  // build step that depends on it stays out of date.
  if (!stamp.empty()) std::ofstream(stamp) << "built\n";
  return 0;
}
