/*
 * Turns gameplay and screen requests for sounds into plays on audio sources. Players are built as
 * child nodes and gathered in Awake, while LoadClips fills clip lists that the play methods index
 * by group or by fixed slot. World sounds go through PlayAt, which rotates over the positional
 * pool with the shared soundID; breaks, explosions and gas must first get past a timer that Update
 * advances. The other sounds go to the single flat player and are counted when asked for, whether
 * or not a clip exists.
 */
#include "media/AudioManager.h"

#include <algorithm>
#include <string>

#include "media/HapticsManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundIndex.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"
#include "platform/system/Log.h"

namespace td {
namespace {

// The sound builder's group names, in the order of the sound group ids and BreakSndType.
constexpr const char* kExplosionGroups[AudioManager::kExplosionGroupCount] = {"gen",  "black",  "mul",
                                                                              "ball", "rocket", "bonus"};
constexpr const char* kBreakGroups[AudioManager::kBreakSndTypeCount] = {"brick", "concrete", "generic",
                                                                        "glass", "metal",    "wood"};

}  // namespace

// Must run before the manager's Awake, which finds these players by searching the node's children;
// sources added later do not join the pool.
void AudioManager::BuildPlayers(Node& node, int positional) {
  Scene& scene = node.scene();
  Node& flat = scene.CreateNode("Sound", &node);
  flat.AddComponent<AudioSource>(AudioPlayerKind::flat);
  for (int i = 0; i < positional; ++i) {
    Node& player = scene.CreateNode("Snd" + std::to_string(i), &node);
    player.AddComponent<AudioSource>(AudioPlayerKind::positional);
  }
}

// Without an audio system it returns early and leaves the clip fields as they were. Clips keep the
// order of their paths in the index, and the play methods rely on that order for currency, map,
// result and interface sounds.
void AudioManager::LoadClips(const SoundIndex& index) {
  AudioSystem* system = AudioSystem::Of(scene());
  if (system == nullptr) return;
  AudioDevice& device = system->device();
  auto load = [&](const char* group) {
    std::vector<AudioClipId> clips;
    for (const std::string& path : index.Group(group)) clips.push_back(device.LoadClip(path));
    if (clips.empty()) Log::Warning("sounds: no \"%s\" sounds in the sound index; those play silently", group);
    return clips;
  };
  InterfaceClip = load("interface");
  CurrencyClip = load("currency");
  MapClip = load("map");
  ResultClip = load("result");
  WaterClip = load("water");
  WhooshClip = load("whoosh");
  // Only the first gas clip is kept, so gas explosions do not vary; an empty group leaves an
  // invalid id.
  const std::vector<AudioClipId> gas = load("gas");
  GasExpClip = gas.empty() ? AudioClipId{} : gas.front();
  exp_bomb_sounds.assign(kExplosionGroupCount, Sounds{});
  put_bomb_sounds.assign(kExplosionGroupCount, Sounds{});
  for (int i = 0; i < kExplosionGroupCount; ++i) {
    // The group name is a temporary string, alive until the whole statement ends, so its c_str()
    // stays valid throughout the load call.
    exp_bomb_sounds[static_cast<size_t>(i)].clip = load(("explosion." + std::string(kExplosionGroups[i])).c_str());
    put_bomb_sounds[static_cast<size_t>(i)].clip = load(("putbomb." + std::string(kExplosionGroups[i])).c_str());
  }
  breaks_sounds.assign(kBreakSndTypeCount, Sounds{});
  for (int i = 0; i < kBreakSndTypeCount; ++i) {
    breaks_sounds[static_cast<size_t>(i)].clip = load(("break." + std::string(kBreakGroups[i])).c_str());
  }
}

void AudioManager::Awake() {
  Instance = this;
  // The flat player is the first source among the children, the pool the positional ones.
  std::vector<AudioSource*> found;
  node().GetComponentsInChildren<AudioSource>(found, true);
  sounds.clear();
  sndTransforms.clear();
  // sounds and sndTransforms are filled in step: PlayAt uses one index for both, so entry i of
  // each must belong to the same player. A flat player already set is kept.
  for (AudioSource* source : found) {
    if (source->kind() == AudioPlayerKind::positional) {
      sounds.push_back(source);
      sndTransforms.push_back(&source->node());
    } else if (sound == nullptr && source->kind() == AudioPlayerKind::flat) {
      sound = source;
    }
  }
  soundID = 0;
  RefreshSoundVolume();
  ConnectCurrency();
}

// Second try, for when the currency manager did not exist yet in Awake; it does nothing if that
// connection succeeded.
void AudioManager::Start() { ConnectCurrency(); }

void AudioManager::OnDestroy() {
  // The stored pointer is compared with the live instance before it is used, since the currency
  // manager may have been destroyed first.
  if (currency_ != nullptr && CurrencyManager::Instance == currency_) currency_->soundDue.Disconnect(this);
  currency_ = nullptr;
  if (Instance == this) Instance = nullptr;
}

// Safe to repeat: a set currency_ means the handler is already connected, so no sound is heard
// twice.
void AudioManager::ConnectCurrency() {
  if (currency_ != nullptr || CurrencyManager::Instance == nullptr) return;
  currency_ = CurrencyManager::Instance;
  currency_->soundDue.Connect<&AudioManager::OnCurrencySound>(this);
}

void AudioManager::OnCurrencySound(CurrencyManager::Sound sound) {
  switch (sound) {
    case CurrencyManager::Sound::coinsAdd: PlayCoinsAdd(); break;
    case CurrencyManager::Sound::coinsDeduct: PlayCoinsDeduct(); break;
    case CurrencyManager::Sound::gemsAdd: PlayGemsAdd(); break;
    case CurrencyManager::Sound::gemsDeduct: PlayGemsDeduct(); break;
  }
}

void AudioManager::Update() {
  const float dt = Time::deltaTime();
  timer_breaks += dt;
  timer_explosion += dt;
  timer_gas_exp += dt;
}

bool AudioManager::Pass(float& timer) {
  if (timer <= timer_delay) return false;  // dropped, not delayed
  timer = 0.0f;
  return true;
}

// With 16 players, 15 is followed by 0.
void AudioManager::IncreaseSndID() {
  ++soundID;
  if (soundID >= static_cast<int>(sounds.size())) soundID = 0;
}

AudioClipId AudioManager::At(const std::vector<AudioClipId>& clips, size_t index) {
  return index < clips.size() ? clips[index] : AudioClipId{};
}

// The empty check comes first because there would be no element to index. Range's upper bound is
// taken as exclusive, so the size itself is passed.
AudioClipId AudioManager::Pick(const std::vector<AudioClipId>& group) {
  if (group.empty()) return {};
  return group[static_cast<size_t>(scene().random().Range(0, static_cast<int>(group.size())))];
}

// With first = 2 the choice is slot 2 or 3. If slot 3 was drawn but the list has only three clips,
// At gives an invalid id and slot 2 is used instead.
AudioClipId AudioManager::PickOfTwo(const std::vector<AudioClipId>& clips, size_t first) {
  const size_t choice = first + static_cast<size_t>(scene().random().Range(0, 2));
  const AudioClipId picked = At(clips, choice);
  return picked.valid() ? picked : At(clips, first);
}

// The result tells whether the pool had a player to use. An invalid clip still takes a turn and
// returns true, but raises no event, so listeners receive valid clips only.
bool AudioManager::PlayAt(const glm::vec3& pos, AudioClipId clip) {
  if (sounds.empty()) return false;
  // soundID is a public field, so its range is checked again before it indexes the pool.
  if (soundID < 0 || soundID >= static_cast<int>(sounds.size())) soundID = 0;
  // In turn, whether or not the player chosen is still sounding: a new play cuts its old one.
  sndTransforms[static_cast<size_t>(soundID)]->SetPosition(pos);
  sounds[static_cast<size_t>(soundID)]->PlayOneShot(clip);
  IncreaseSndID();
  if (clip.valid()) worldSoundPlayed.Raise(clip, pos);
  return true;
}

void AudioManager::PlayFlat(AudioClipId clip) {
  if (sound != nullptr) sound->PlayOneShot(clip);
}

void AudioManager::PlayPutBomb(const glm::vec3& pos, int expID) {
  if (expID < 0 || expID >= static_cast<int>(put_bomb_sounds.size())) return;
  if (PlayAt(pos, Pick(put_bomb_sounds[static_cast<size_t>(expID)].clip))) ++putBombPlays;
}

// Every call counts as a request, but the play count, last group and last position change only for
// calls that pass the throttle.
void AudioManager::PlayExplosion(const glm::vec3& pos, int expID) {
  ++explosionRequests;
  // An unknown group is a content fault: nothing plays, and the family's throttle is not spent on it.
  if (expID < 0 || expID >= static_cast<int>(exp_bomb_sounds.size())) return;
  if (!Pass(timer_explosion)) return;
  ++explosionPlays;
  lastExplosionGroup = expID;
  lastExplosionPosition = pos;
  PlayAt(pos, Pick(exp_bomb_sounds[static_cast<size_t>(expID)].clip));
}

void AudioManager::PlayBreaks(const glm::vec3& pos, int breakID) {
  ++breakRequests;
  if (breakID < 0 || breakID >= static_cast<int>(breaks_sounds.size())) return;
  if (!Pass(timer_breaks)) return;
  ++breakPlays;
  lastBreakPosition = pos;
  PlayAt(pos, Pick(breaks_sounds[static_cast<size_t>(breakID)].clip));
}

// Unlike explosions and breaks, the position is recorded before the throttle, so it belongs to the
// latest call even if that one was dropped; gasPlays counts those that passed.
void AudioManager::PlayGasExplosion(const glm::vec3& pos) {
  ++gasExplosionPlays;
  lastGasExplosionPosition = pos;
  if (!Pass(timer_gas_exp)) return;
  ++gasPlays;
  PlayAt(pos, GasExpClip);
}

void AudioManager::PlayWaterSplash(const glm::vec3& pos) {
  if (PlayAt(pos, Pick(WaterClip))) ++waterPlays;
}

// The count and the haptic tap come before the clip lookup, so a valid id without a loaded clip
// still gives both.
void AudioManager::PlayInterface(int id) {
  if (id < 0 || id >= kInterfaceSoundCount) return;
  ++interfacePlays[static_cast<size_t>(id)];
  if (HapticsManager::Instance != nullptr) HapticsManager::Instance->Light();
  PlayFlat(At(InterfaceClip, static_cast<size_t>(id)));
}

// Sound::none must not be passed: its value equals the size of requests_, one past the last
// counter.
void AudioManager::Request(Sound which) {
  ++requests_[static_cast<size_t>(which)];
  last_ = which;
}

int AudioManager::totalRequests() const {
  int total = 0;
  for (int count : requests_) total += count;
  return total;
}

// CurrencyClip slots are fixed: 0 and 1 coins added, 2 coins deducted, 3 gems added, 4 gems
// deducted, 5 no currency. Reordering the group changes which sound plays.
void AudioManager::PlayCoinsAdd() {
  Request(Sound::coinsAdd);
  PlayFlat(PickOfTwo(CurrencyClip, 0));
}

void AudioManager::PlayCoinsDeduct() {
  Request(Sound::coinsDeduct);
  PlayFlat(At(CurrencyClip, 2));
}

void AudioManager::PlayGemsAdd() {
  Request(Sound::gemsAdd);
  PlayFlat(At(CurrencyClip, 3));
}

void AudioManager::PlayGemsDeduct() {
  Request(Sound::gemsDeduct);
  PlayFlat(At(CurrencyClip, 4));
}

void AudioManager::PlayNoCurrency() {
  Request(Sound::noCurrency);
  PlayFlat(At(CurrencyClip, 5));
}

// Slots 0 and 1 of MapClip are for opening, 2 and 3 for closing.
void AudioManager::PlayMapOpen() {
  Request(Sound::mapOpen);
  PlayFlat(PickOfTwo(MapClip, 0));
}

void AudioManager::PlayMapClose() {
  Request(Sound::mapClose);
  PlayFlat(PickOfTwo(MapClip, 2));
}

// ResultClip slots are fixed too: 0 and 1 failed voices, 2 failed, 3 and 4 success voices, 5
// success.
void AudioManager::PlaySuccess() {
  Request(Sound::success);
  PlayFlat(At(ResultClip, 5));
}

void AudioManager::PlaySuccessVoice() {
  Request(Sound::successVoice);
  PlayFlat(PickOfTwo(ResultClip, 3));
}

void AudioManager::PlayFailed() {
  Request(Sound::failed);
  PlayFlat(At(ResultClip, 2));
}

void AudioManager::PlayFailedVoice() {
  Request(Sound::failedVoice);
  PlayFlat(PickOfTwo(ResultClip, 0));
}

void AudioManager::PlayWhoosh() {
  Request(Sound::whoosh);
  PlayFlat(Pick(WhooshClip));
}

// Reads the setting only when called, so it has to run again after the setting changes. Values are
// clamped, so 1.4 becomes 1.0.
void AudioManager::RefreshSoundVolume() {
  AudioSystem* system = AudioSystem::Of(scene());
  if (system == nullptr) return;
  const float volume = volumeSource != nullptr ? std::clamp(volumeSource(), 0.0f, 1.0f) : 1.0f;
  system->device().SetMasterVolume(volume);
}

}  // namespace td
