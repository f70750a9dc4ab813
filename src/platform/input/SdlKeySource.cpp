/*
 * Translates SDL keyboard and controller events into KeyEvents and pushes them into a KeyInput.
 * Handle is the entry point: it sorts events by type, maps codes with the KeyOf overloads and
 * scales sticks with StickValue. It also opens and closes controllers as SDL reports them coming
 * and going. The open ones fill the first padCount_ places of pads_ without gaps, and this class
 * owns them until Close or the destructor. Events are not told apart by controller, so all open
 * ones act as a single pad.
 */
#include "platform/input/SdlKeySource.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <optional>

#include "platform/input/KeyInput.h"
#include "platform/system/Log.h"

namespace td {
namespace {

// Keycodes follow the keyboard layout, so w, a, s and d are the keys that type those letters,
// wherever they sit.
std::optional<Key> KeyOf(SDL_Keycode code) {
  switch (code) {
    case SDLK_UP: return Key::up;
    case SDLK_DOWN: return Key::down;
    case SDLK_LEFT: return Key::left;
    case SDLK_RIGHT: return Key::right;
    case SDLK_w: return Key::w;
    case SDLK_a: return Key::a;
    case SDLK_s: return Key::s;
    case SDLK_d: return Key::d;
    case SDLK_SPACE: return Key::space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::enter;
    case SDLK_e: return Key::e;
    case SDLK_ESCAPE: return Key::escape;
    default: return std::nullopt;
  }
}

// Buttons without a Key, such as the stick clicks, give nothing. The triggers are missing here
// because SDL reports them as axes.
std::optional<Key> KeyOf(SDL_GameControllerButton button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return Key::padA;
    case SDL_CONTROLLER_BUTTON_B: return Key::padB;
    case SDL_CONTROLLER_BUTTON_X: return Key::padX;
    case SDL_CONTROLLER_BUTTON_Y: return Key::padY;
    case SDL_CONTROLLER_BUTTON_START: return Key::padStart;
    case SDL_CONTROLLER_BUTTON_BACK: return Key::padBack;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::padUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::padDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::padLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::padRight;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return Key::padLeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return Key::padRightShoulder;
    default: return std::nullopt;
  }
}

/// A stick's raw reading as -1..1 with the dead zone taken out (and the rest stretched to full).
float StickValue(Sint16 raw) {
  // Sint16 reaches -32768, so the value can fall slightly below -1; the fmin further down brings
  // it back to full travel.
  const float value = static_cast<float>(raw) / 32767.0f;
  const float travel = std::fabs(value);
  if (travel < SdlKeySource::kDeadZone) return 0.0f;
  // Measured from the edge of the dead zone, so the value grows from 0 without a jump. If the dead
  // zone were 0.2, a travel of 0.6 would give 0.4 / 0.8 = 0.5.
  const float share = std::fmin((travel - SdlKeySource::kDeadZone) / (1.0f - SdlKeySource::kDeadZone), 1.0f);
  return value < 0.0f ? -share : share;
}

}  // namespace

// Must run while SDL's controller subsystem is still up, since shutting that down closes the
// controllers itself.
SdlKeySource::~SdlKeySource() {
  for (int i = 0; i < padCount_; ++i)
    SDL_GameControllerClose(static_cast<SDL_GameController*>(pads_[static_cast<size_t>(i)]));
}

// Takes a device index, the number SDL sends when a controller is added; removal uses an instance
// id instead. With kMaxPads open, a further controller is ignored without a message.
void SdlKeySource::Open(int deviceIndex) {
  if (padCount_ == kMaxPads || SDL_IsGameController(deviceIndex) != SDL_TRUE) return;
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (pad == nullptr) return;
  pads_[static_cast<size_t>(padCount_++)] = pad;
  const char* name = SDL_GameControllerName(pad);
  Log::Info("input: controller %s", name != nullptr ? name : "(unnamed)");
}

void SdlKeySource::Close(int instanceId) {
  for (int i = 0; i < padCount_; ++i) {
    auto* pad = static_cast<SDL_GameController*>(pads_[static_cast<size_t>(i)]);
    // Device indices shift as controllers come and go, so the lasting instance id is compared. An
    // id that matches no open controller changes nothing.
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) != instanceId) continue;
    SDL_GameControllerClose(pad);
    // The last entry fills the gap, which keeps the used places together but not in the order of
    // opening.
    pads_[static_cast<size_t>(i)] = pads_[static_cast<size_t>(padCount_ - 1)];
    --padCount_;
    // KeyInput does not know which device holds a key, so this lets go of keys held on the
    // keyboard or another controller as well.
    input_->ReleaseAll();  // what the pad held will never report its release
    return;
  }
}

// True means the event was one of this source's. An unmapped keyboard key gives false, while an
// unmapped controller button still gives true.
bool SdlKeySource::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Repeats are not queued, where they would only take up room, but the answer is the same as
      // for the first press.
      if (event.key.repeat != 0) return KeyOf(event.key.keysym.sym).has_value();
      const std::optional<Key> key = KeyOf(event.key.keysym.sym);
      if (!key) return false;
      input_->Push(KeyEvent{event.type == SDL_KEYDOWN ? KeyEvent::Kind::down : KeyEvent::Kind::up, *key});
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED: Open(event.cdevice.which); return true;
    case SDL_CONTROLLERDEVICEREMOVED: Close(event.cdevice.which); return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const std::optional<Key> key = KeyOf(static_cast<SDL_GameControllerButton>(event.cbutton.button));
      if (!key) return true;
      input_->Push(KeyEvent{event.type == SDL_CONTROLLERBUTTONDOWN ? KeyEvent::Kind::down : KeyEvent::Kind::up, *key});
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const Sint16 raw = event.caxis.value;
      switch (event.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
          input_->Push(KeyEvent{KeyEvent::Kind::axis, Key::space, PadAxis::leftX, StickValue(raw)});
          break;
        case SDL_CONTROLLER_AXIS_LEFTY:  // SDL counts down as positive; the game counts up
          // A centred stick gives -0.0 here, which equals 0.0, so KeyInput sees no change in it.
          input_->Push(KeyEvent{KeyEvent::Kind::axis, Key::space, PadAxis::leftY, -StickValue(raw)});
          break;
        case SDL_CONTROLLER_AXIS_RIGHTX:
          input_->Push(KeyEvent{KeyEvent::Kind::axis, Key::space, PadAxis::rightX, StickValue(raw)});
          break;
        case SDL_CONTROLLER_AXIS_RIGHTY:
          input_->Push(KeyEvent{KeyEvent::Kind::axis, Key::space, PadAxis::rightY, -StickValue(raw)});
          break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
          const Key key =
              event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? Key::padLeftTrigger : Key::padRightTrigger;
          // There is one threshold for both directions. If it were 0.5, a reading of 16384 would
          // count as pulled and 16383 as let go.
          const bool pulled = static_cast<float>(raw) / 32767.0f > kTriggerPress;
          // KeyInput ignores a down while held and an up while free, so every reading may be sent.
          input_->Push(KeyEvent{pulled ? KeyEvent::Kind::down : KeyEvent::Kind::up, key});
          break;
        }
        default: break;
      }
      return true;
    }
    default: return false;
  }
}

}  // namespace td
