// AudioManager: the game's sound effects. Playback grows here with the sound effects; for now
// the requests are counted and the break sounds throttled per family, as the mixer will be.
#pragma once

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>

#include "platform/scene/Component.h"

namespace td {

class AudioManager : public Component {
 public:
  /// Material class of every breakable piece, which picks its break sound.
  enum class BreakSndType : int32_t { brick = 0, concrete = 1, generic = 2, glass = 3, metal = 4, wood = 5 };
  static constexpr int kBreakSndTypeCount = 6;
  static constexpr int kInterfaceSoundCount = 16;

  /// The live manager of the game scene, or nullptr. Main thread only.
  static AudioManager* Instance;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  /// Interface sound ID (2 refusal, 3 selection, ...); unknown ids are ignored.
  void PlayInterface(int id);
  /// Break sound of kind TYPE at POSITION; dropped while the family's 0.15 s throttle runs.
  void PlayBreaks(const glm::vec3& position, BreakSndType type);

  /// Frequent world sounds of one family play at most once per this many seconds.
  static constexpr float kWorldSoundThrottle = 0.15f;

  std::array<int, kInterfaceSoundCount> interfacePlays{};
  int breakRequests = 0;  ///< every PlayBreaks call
  int breakPlays = 0;     ///< the ones that passed the throttle
  glm::vec3 lastBreakPosition{0.0f};

 private:
  float breakThrottle_ = 0.0f;  ///< seconds until the next break sound may play
};

}  // namespace td
