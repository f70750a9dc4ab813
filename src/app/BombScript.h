// BombScript: the scripted bombs of a round check (--throw, --detonate). Once the round's
// structure is live it throws each bomb in turn from the hands toward its point, as a quick
// player would, then fires the placed generic bombs, and counts what it threw for the report.
#pragma once

#include <vector>

#include "app/CommandLine.h"
#include "platform/scene/Component.h"

namespace td {

class BombScript : public Component {
 public:
  /// Seconds between two throws, and from the last throw to the detonation (the bombs land).
  static constexpr float kThrowInterval = 0.25f;
  static constexpr float kDetonateDelay = 1.0f;

  BombScript(std::vector<ThrowOption> throws, bool detonate);

  /// Starts the script: the first bomb goes at once.
  void Begin();
  void Update() override;

  int thrown() const { return thrown_; }
  /// Throws the level had no bomb of that kind left for.
  int skipped() const { return skipped_; }
  bool detonated() const { return detonated_; }
  /// Every throw made or skipped, and the detonation done if asked for.
  bool finished() const;

 private:
  void ThrowNext();

  std::vector<ThrowOption> throws_;
  bool detonate_;
  bool begun_ = false;
  bool detonated_ = false;
  size_t next_ = 0;
  float timer_ = 0.0f;
  int thrown_ = 0;
  int skipped_ = 0;
};

}  // namespace td
