/*
 * Sends pulses to the attached controllers through SDL handles held in the first padCount_ slots
 * of pads_. Open starts the subsystem and polls once, so pads already plugged in are ready for the
 * first pulse. Later Poll calls rebuild the whole set when the joystick count changes, while
 * Rumble and hasMotor just walk it. The destructor closes the handles before it gives the
 * subsystem back.
 */
#include "platform/system/SdlRumbleHaptics.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>

#include "platform/system/Log.h"

namespace td {
namespace {

SDL_GameController* Pad(void* pad) { return static_cast<SDL_GameController*>(pad); }

// Adding 0.5 before the truncating cast rounds to nearest: a share of 0.5 gives 32767.5 + 0.5 =
// 32768, and 1 gives 65535.5, cut to 65535, which still fits.
Uint16 Strength(float share) {
  return static_cast<Uint16>(std::clamp(share, 0.0f, 1.0f) * static_cast<float>(UINT16_MAX) + 0.5f);
}

}  // namespace

std::unique_ptr<SdlRumbleHaptics> SdlRumbleHaptics::Open() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Warning("haptics: SDL's game controllers cannot start (%s); no vibration", SDL_GetError());
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not reach it.
  std::unique_ptr<SdlRumbleHaptics> device(new SdlRumbleHaptics());
  // joysticksSeen_ starts at -1, so even a count of 0 differs and this first poll goes through to
  // Reopen.
  device->Poll();
  return device;
}

SdlRumbleHaptics::~SdlRumbleHaptics() {
  for (int i = 0; i < padCount_; ++i) SDL_GameControllerClose(Pad(pads_[static_cast<size_t>(i)]));
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlRumbleHaptics::hasMotor() const {
  for (int i = 0; i < padCount_; ++i) {
    if (SDL_GameControllerHasRumble(Pad(pads_[static_cast<size_t>(i)])) == SDL_TRUE) return true;
  }
  return false;
}

void SdlRumbleHaptics::Rumble(const RumblePulse& pulse) {
  // A negative duration becomes 0 here; cast straight to unsigned it would turn into a very long
  // one.
  const Uint32 length = static_cast<Uint32>(std::max(pulse.milliseconds, 0));
  for (int i = 0; i < padCount_; ++i) {
    SDL_GameController* pad = Pad(pads_[static_cast<size_t>(i)]);
    if (SDL_GameControllerGetAttached(pad) != SDL_TRUE) continue;
    // A pad without motors says so by failing; that is no error for the game.
    SDL_GameControllerRumble(pad, Strength(pulse.lowFrequency), Strength(pulse.highFrequency), length);
  }
}

void SdlRumbleHaptics::Poll() {
  const int joysticks = SDL_NumJoysticks();
  if (joysticks == joysticksSeen_) return;
  joysticksSeen_ = joysticks;
  Reopen();
}

void SdlRumbleHaptics::Reopen() {
  for (int i = 0; i < padCount_; ++i) SDL_GameControllerClose(Pad(pads_[static_cast<size_t>(i)]));
  padCount_ = 0;
  // The index runs over all joysticks, so one that is no game controller is passed over without
  // using up a slot.
  for (int index = 0; index < joysticksSeen_ && padCount_ < kMaxPads; ++index) {
    if (SDL_IsGameController(index) != SDL_TRUE) continue;
    SDL_GameController* pad = SDL_GameControllerOpen(index);
    if (pad == nullptr) continue;
    pads_[static_cast<size_t>(padCount_++)] = pad;
    Log::Info("haptics: %s%s", SDL_GameControllerName(pad) != nullptr ? SDL_GameControllerName(pad) : "a pad",
              SDL_GameControllerHasRumble(pad) == SDL_TRUE ? " rumbles" : " has no rumble");
  }
}

}  // namespace td
