// AudioManager: the one place gameplay and screens ask for sound effects. World sounds
// (bombs placed and exploding, breaks, gas, water) play where they happen through a pool of
// positional players used strictly in turn; interface, currency, map, result and whoosh
// sounds play on one flat player. Breaks, explosions and gas explosions are throttled per
// family: within 0.15 s of the last one of its family a call is dropped, not delayed.
// Clips are loaded and players made at start-up; playing allocates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

#include "core/CurrencyManager.h"
#include "core/GameTypes.h"
#include "platform/audio/AudioDevice.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

namespace td {

class AudioSource;
class Node;
class SoundIndex;

class AudioManager : public Component {
 public:
  /// The live manager: set in Awake, cleared in OnDestroy. Main thread only.
  static inline AudioManager* Instance = nullptr;

  /// The flat sounds, as counted by requests().
  enum class Sound {
    coinsAdd,
    coinsDeduct,
    gemsAdd,
    gemsDeduct,
    noCurrency,
    mapOpen,
    mapClose,
    success,
    successVoice,
    failed,
    failedVoice,
    whoosh,
    none
  };
  static constexpr int kSoundCount = static_cast<int>(Sound::none);

  /// Material class of every breakable piece, which picks its break sound.
  /// The shared piece materials (core/GameTypes.h), which are also the break sound families.
  using BreakSndType = td::BreakSndType;
  static constexpr int kBreakSndTypeCount = td::kBreakSndTypeCount;
  /// Explosion and put-bomb sound groups: gen, black, mul (also each part of a cluster), ball, rocket, bonus.
  static constexpr int kExplosionGroupCount = 6;
  static constexpr int kInterfaceSoundCount = 16;
  /// Frequent world sounds of one family play at most once per this many seconds.
  static constexpr float timer_delay = 0.15f;
  static constexpr float kWorldSoundThrottle = timer_delay;
  /// Positional players the game scene makes: as many world sounds can overlap.
  static constexpr int kPositionalPlayers = 16;

  /// A group of interchangeable clips; one is picked at random for each play.
  struct Sounds {
    std::vector<AudioClipId> clip;
  };

  /// Reads the player's sound volume setting (0..1): the game state's volume_sound.
  using VolumeSource = float (*)();

  /// Adds the flat player ("Sound") and POSITIONAL pool players ("Snd0", ...) under NODE, as
  /// the game scene builds the manager.
  static void BuildPlayers(Node& node, int positional = kPositionalPlayers);

  /// Fills the clip fields from the sound builder's groups in INDEX, loading each file through
  /// the scene's audio device (start-up; this decodes and allocates). Missing groups stay empty
  /// and their operations are silent.
  void LoadClips(const SoundIndex& index);

  void Awake() override;
  /// Listens for the currency sounds once the currency manager is there.
  void Start() override;
  void OnDestroy() override;
  void Update() override;

  // World sounds, at POS. EXPID is the bomb's sound group, BREAKID a BreakSndType.
  void PlayPutBomb(const glm::vec3& pos, int expID);
  void PlayExplosion(const glm::vec3& pos, int expID);  ///< throttled
  void PlayBreaks(const glm::vec3& pos, int breakID);   ///< throttled
  void PlayBreaks(const glm::vec3& pos, BreakSndType type) { PlayBreaks(pos, static_cast<int>(type)); }
  void PlayGasExplosion(const glm::vec3& pos);  ///< throttled
  void PlayWaterSplash(const glm::vec3& pos);
  /// CLIP at POS on the next pool player, as the world's sounds play (an instant replay plays
  /// the recorded ones again); nothing for an invalid clip.
  void PlayClipAt(const glm::vec3& pos, AudioClipId clip) { PlayAt(pos, clip); }

  /// Each sound of the world that played: its clip and where.
  Event<AudioClipId, glm::vec3> worldSoundPlayed;

  /// Interface sound ID (0 success, 1 closed, 2 back or refused, 3 press, 7 feature taken, 8
  /// feature announced), with a light haptic tap first; unknown ids are ignored.
  void PlayInterface(int id);
  void PlayCoinsAdd();     ///< coins added
  void PlayCoinsDeduct();  ///< coins spent
  void PlayGemsAdd();      ///< gems, stars or wrenches added
  void PlayGemsDeduct();   ///< gems spent
  void PlayNoCurrency();   ///< a skin that cannot be paid for
  void PlayMapOpen();
  void PlayMapClose();
  void PlaySuccess();
  void PlaySuccessVoice();
  void PlayFailed();
  void PlayFailedVoice();
  void PlayWhoosh();

  /// The master volume takes the sound volume setting; music is exempt from it.
  void RefreshSoundVolume();
  /// Advances soundID as the positional operations do, wrapping at the pool size.
  void IncreaseSndID();

  // Set in the scene.
  AudioSource* sound = nullptr;      ///< the flat player
  std::vector<AudioSource*> sounds;  ///< the positional pool, gathered at creation
  std::vector<Node*> sndTransforms;  ///< their nodes
  int soundID = 0;                   ///< the pool player to use next
  std::vector<AudioClipId> InterfaceClip;
  std::vector<AudioClipId> CurrencyClip;  ///< at least 6
  std::vector<AudioClipId> MapClip;       ///< at least 4
  std::vector<AudioClipId> ResultClip;    ///< at least 6
  std::vector<AudioClipId> WaterClip;
  std::vector<AudioClipId> WhooshClip;
  AudioClipId GasExpClip;
  // Sized for every group from the start: a group without clips is silent, its ids still valid.
  std::vector<Sounds> exp_bomb_sounds = std::vector<Sounds>(kExplosionGroupCount);  ///< by explosion sound group
  std::vector<Sounds> put_bomb_sounds = std::vector<Sounds>(kExplosionGroupCount);  ///< by explosion sound group
  std::vector<Sounds> breaks_sounds = std::vector<Sounds>(kBreakSndTypeCount);      ///< by BreakSndType
  VolumeSource volumeSource = nullptr;                                              ///< nullptr: full volume

  /// Seconds since the last sound of each throttled family; each grows by the frame time.
  float timer_breaks = 1.0f;
  float timer_explosion = 1.0f;
  float timer_gas_exp = 1.0f;

  /// Times SOUND was asked for since this manager was made.
  int requests(Sound sound) const { return requests_[static_cast<size_t>(sound)]; }
  int totalRequests() const;
  Sound lastRequest() const { return last_; }

  // What the world asked for and what passed the throttles, for checks of the callers.
  std::array<int, kInterfaceSoundCount> interfacePlays{};
  int breakRequests = 0;  ///< every PlayBreaks call
  int breakPlays = 0;     ///< the ones that passed the throttle
  glm::vec3 lastBreakPosition{0.0f};
  int explosionRequests = 0;
  int explosionPlays = 0;
  int lastExplosionGroup = -1;
  glm::vec3 lastExplosionPosition{0.0f};
  int gasExplosionPlays = 0;  ///< every PlayGasExplosion call (each barrel that went off)
  glm::vec3 lastGasExplosionPosition{0.0f};
  int gasPlays = 0;  ///< the gas explosions that passed the throttle
  int putBombPlays = 0;
  int waterPlays = 0;

 private:
  void Request(Sound sound);
  /// A clip of GROUP picked uniformly; invalid when the group is empty.
  AudioClipId Pick(const std::vector<AudioClipId>& group);
  /// Of CLIPS[FIRST] and CLIPS[FIRST + 1], one at random (or the one that exists).
  AudioClipId PickOfTwo(const std::vector<AudioClipId>& clips, size_t first);
  static AudioClipId At(const std::vector<AudioClipId>& clips, size_t index);
  /// Plays CLIP on the next pool player at POS and advances soundID. False when nothing played.
  bool PlayAt(const glm::vec3& pos, AudioClipId clip);
  void PlayFlat(AudioClipId clip);
  /// The throttle of one family: true (and the timer reset) when a sound may play now.
  static bool Pass(float& timer);

  std::array<int, kSoundCount> requests_{};
  Sound last_ = Sound::none;

 private:
  void ConnectCurrency();
  void OnCurrencySound(CurrencyManager::Sound sound);
  CurrencyManager* currency_ = nullptr;  ///< listened to; not owned
};

}  // namespace td
