// AudioManager: the one place gameplay and screens ask for sound effects. For now it takes
// the currency sounds and records each request (how many of each, and the last one), so the
// callers' sound behaviour is observable before the clips and players exist.
#pragma once

#include <array>

#include "platform/scene/Component.h"

namespace td {

class AudioManager : public Component {
 public:
  /// The live manager: set in Awake, cleared in OnDestroy. Main thread only.
  static inline AudioManager* Instance = nullptr;

  /// The sounds asked for so far.
  enum class Sound { coinsAdd, coinsDeduct, gemsAdd, gemsDeduct, none };
  static constexpr int kSoundCount = static_cast<int>(Sound::none);

  void Awake() override;
  void OnDestroy() override;

  void PlayCoinsAdd();     ///< coins added
  void PlayCoinsDeduct();  ///< coins spent
  void PlayGemsAdd();      ///< gems, stars or wrenches added
  void PlayGemsDeduct();   ///< gems spent

  /// Times SOUND was asked for since this manager was made.
  int requests(Sound sound) const { return requests_[static_cast<size_t>(sound)]; }
  int totalRequests() const;
  Sound lastRequest() const { return last_; }

 private:
  void Request(Sound sound);

  std::array<int, kSoundCount> requests_{};
  Sound last_ = Sound::none;
};

}  // namespace td
