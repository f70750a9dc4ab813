// RoundScene: the --scene round:C:L check. Builds the game scene without its screens, has level
// loading load country C's scenery and level L as the game does (on a copy of the progress that
// is never saved), starts the round once the level is shown, fires the scripted explosions and
// starts the scripted throws once the structure is live, and records the outcome for the report.
// It is done once the round has finished and its results are in.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Report.h"
#include "platform/scene/Component.h"

namespace td {

class BombScript;
class LevelBuilder;
class ResourceLoader;
class Scene;
struct Resource;

/// Parses "round:C:L"; nothing when NAME is another scene.
std::optional<std::pair<int, int>> RoundSceneLevel(const std::string& name);

class RoundDirector : public Component {
 public:
  /// Seconds after the round starts at which the explosions go off: the structure goes live
  /// one second after the start and finds its supports 0.15 s later.
  static constexpr float kExplodeAfter = 1.5f;
  /// Impulse of a scripted explosion's push, per unit of damage.
  static constexpr float kForcePerDamage = 1.0f;

  /// SCRIPT (may be null; owned by the scene) throws the --throw bombs once the structure is live.
  /// SCRIPTEDTOUCHES: an --input script plays the round, which then ends as in play.
  RoundDirector(int country, int level, std::vector<ExplodeOption> explosions, BombScript* script = nullptr,
                bool scriptedTouches = false);
  ~RoundDirector() override;

  void Start() override;
  void Update() override;

  /// The round as it stands (or as it ended).
  RoundReport Report() const;
  /// The level was loaded and its round started.
  bool started() const { return started_; }
  /// The round has finished and its results are in (or the level could not be loaded): the
  /// scene has nothing more to show.
  bool done() const;

 private:
  void Explode();

  int country_;
  int level_;
  std::vector<ExplodeOption> explosions_;
  BombScript* script_;
  bool scriptedTouches_;
  bool failed_ = false;
  bool started_ = false;
  bool exploded_ = false;
  double startTime_ = 0.0;
  int64_t startFrame_ = 0;
  int64_t endFrame_ = -1;
  int peakAwake_ = 0;
};

/// Adds the physics world, the round's managers (the bomb pools among them), the control rig
/// (camera, hands and their throw points), a sun, the bomb script and the director to SCENE.
/// CONTENTDIR is the built content tree. Returns the director (owned by the scene).
RoundDirector& SetUpRoundScene(Scene& scene, int country, int level, const Options& options,
                               const std::string& contentDir);

/// For --scene round:C:L: sets up SCENE (game state in DATADIR) and returns its director;
/// nullptr for other scenes.
RoundDirector* BuildRoundScene(Scene& scene, const Options& options, const std::string& dataDir);
/// Writes --report, if asked for, with the round of ROUND (may be null). False if it failed.
bool WriteRunReport(const Options& options, const RoundDirector* round);

}  // namespace td
