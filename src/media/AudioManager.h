// AudioManager: the one place gameplay and screens ask for sound effects. For now it takes
// the currency, interface and break sounds and records each request (how many of each, and
// the last one), so the callers' sound behaviour is observable before the clips and players
// exist. Break sounds are already throttled per family, as the mixer will be.
#pragma once

#include <array>
#include <cstdint>

#include <glm/vec3.hpp>

#include "platform/scene/Component.h"

namespace td {

class AudioManager : public Component {
 public:
  /// The live manager: set in Awake, cleared in OnDestroy. Main thread only.
  static inline AudioManager* Instance = nullptr;

  /// The sounds asked for so far.
  enum class Sound { coinsAdd, coinsDeduct, gemsAdd, gemsDeduct, none };
  static constexpr int kSoundCount = static_cast<int>(Sound::none);

  /// Material class of every breakable piece, which picks its break sound.
  enum class BreakSndType : int32_t { brick = 0, concrete = 1, generic = 2, glass = 3, metal = 4, wood = 5 };
  static constexpr int kBreakSndTypeCount = 6;
  static constexpr int kInterfaceSoundCount = 16;
  /// Frequent world sounds of one family play at most once per this many seconds.
  static constexpr float kWorldSoundThrottle = 0.15f;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  void PlayCoinsAdd();     ///< coins added
  void PlayCoinsDeduct();  ///< coins spent
  void PlayGemsAdd();      ///< gems, stars or wrenches added
  void PlayGemsDeduct();   ///< gems spent

  /// Interface sound ID (2 refusal, 3 selection, ...); unknown ids are ignored.
  void PlayInterface(int id);
  /// Break sound of kind TYPE at POSITION; dropped while the family's 0.15 s throttle runs.
  void PlayBreaks(const glm::vec3& position, BreakSndType type);
  /// A bomb of sound group EXPID (its bomb kind) sticks at POSITION; never throttled.
  void PlayPutBomb(const glm::vec3& position, int expID);
  /// Explosion of sound group EXPID at POSITION; dropped while the family's 0.15 s throttle runs.
  void PlayExplosion(const glm::vec3& position, int expID);
  /// A gas barrel's explosion at POSITION (never throttled: each barrel is heard).
  void PlayGasExplosion(const glm::vec3& position);

  /// Times SOUND was asked for since this manager was made.
  int requests(Sound sound) const { return requests_[static_cast<size_t>(sound)]; }
  int totalRequests() const;
  Sound lastRequest() const { return last_; }

  std::array<int, kInterfaceSoundCount> interfacePlays{};
  int breakRequests = 0;  ///< every PlayBreaks call
  int breakPlays = 0;     ///< the ones that passed the throttle
  glm::vec3 lastBreakPosition{0.0f};
  int putBombPlays = 0;
  int explosionRequests = 0;  ///< every PlayExplosion call
  int explosionPlays = 0;     ///< the ones that passed the throttle
  int lastExplosionGroup = -1;
  glm::vec3 lastExplosionPosition{0.0f};
  int gasExplosionPlays = 0;
  glm::vec3 lastGasExplosionPosition{0.0f};

 private:
  void Request(Sound sound);

  std::array<int, kSoundCount> requests_{};
  Sound last_ = Sound::none;
  float breakThrottle_ = 0.0f;      ///< seconds until the next break sound may play
  float explosionThrottle_ = 0.0f;  ///< seconds until the next explosion sound may play
};

}  // namespace td
