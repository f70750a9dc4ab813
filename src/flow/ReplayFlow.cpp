/*
 * Runs the replay as a small state machine. Begin leaves idle for playing or capturing, End moves
 * on to resuming, and the next LateUpdate calls End again to reach idle and restart the clock.
 * Round and level events prepare, start and stop the recorder, while the card's events start or
 * skip playback. While capturing, LateUpdate draws one frame at a time into an off-screen target
 * and queues it with the clip writer. After that, Update follows the writer until it is done, and
 * a live writer_ blocks a second clip throughout.
 */
#include "flow/ReplayFlow.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "control/CameraManager.h"
#include "core/GameData.h"
#include "levels/LevelManager.h"
#include "platform/render/Camera.h"
#include "platform/render/ClipWriter.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"
#include "platform/system/Localization.h"
#include "platform/system/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "rewards/GameResults.h"
#include "round/IngameLogic.h"
#include "round/InstantReplay.h"
#include "round/LevelInfo.h"
#include "round/bombs/BombManager.h"
#include "screens/UIAnimation.h"
#include "screens/UIManager.h"

namespace td {
namespace {

// Without a localization table the key itself is returned, so the caller still has text to show.
std::string Term(std::string_view term) {
  Localization* table = Localization::Current();
  return table != nullptr ? table->Get(term) : std::string(term);
}

// A null root or a missing node gives nullptr, so Bind can look under a panel that was itself not
// found.
template <class T>
T* Widget(Node* root, const char* path) {
  Node* node = root != nullptr ? root->Find(path) : nullptr;
  return node != nullptr ? node->GetComponent<T>() : nullptr;
}

/// A new clip's name in the data directory's clips folder: round-1.webp, round-2.webp, ...
std::string NextClipPath() {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(GameData::storageDirectory()) / ReplayFlow::kClipFolder;
  std::error_code error;
  fs::create_directories(folder, error);
  // The first free number wins, so with round-1 and round-3 present the next clip is round-2. The
  // error-code form of exists gives false on failure instead of throwing, which also ends the
  // loop.
  for (int n = 1;; ++n) {
    fs::path candidate = folder / ("round-" + std::to_string(n) + ".webp");
    if (!fs::exists(candidate, error)) return candidate.string();
  }
}

}  // namespace

// Defined here, where ClipWriter is a complete type: the header only declares it, and unique_ptr
// needs the full type to destroy it.
ReplayFlow::ReplayFlow() = default;
ReplayFlow::~ReplayFlow() = default;

void ReplayFlow::Awake() {
  Instance = this;
  termSkip_ = Term("replay_skip");
  termRecording_ = termRecording_;
  termSaved_ = termSaved_;
  termFailed_ = termFailed_;
  Connect();
  Bind();
}

// Second chance for managers that did not exist at Awake.
void ReplayFlow::Start() { Connect(); }

void ReplayFlow::OnDestroy() {
  // The recorder may have been destroyed first, so it is called only if it is still the live one.
  if (mode_ != Mode::idle && replay_ != nullptr && InstantReplay::Instance == replay_) replay_->EndPlayback();
  Time::SetEffectTimeScale(-1.0f);
  Disconnect();
  if (Instance == this) Instance = nullptr;
}

// Safe to repeat: each manager is subscribed to once, when its pointer is still null. The recorder
// has no events here, so its pointer is simply taken.
void ReplayFlow::Connect() {
  if (replay_ == nullptr) replay_ = InstantReplay::Instance;
  if (round_ == nullptr && IngameLogic::Instance != nullptr) {
    round_ = IngameLogic::Instance;
    round_->roundBegan.Connect<&ReplayFlow::OnRoundBegan>(this);
    round_->roundFinished.Connect<&ReplayFlow::OnRoundFinished>(this);
    round_->roundAbandoned.Connect<&ReplayFlow::OnRoundAbandoned>(this);
  }
  if (levels_ == nullptr && LevelManager::Instance != nullptr) {
    levels_ = LevelManager::Instance;
    levels_->levelStackShown.Connect<&ReplayFlow::OnLevelStackShown>(this);
  }
  if (results_ == nullptr && GameResults::Instance != nullptr) {
    results_ = GameResults::Instance;
    results_->replayDue.Connect<&ReplayFlow::PlayReplay>(this);
    results_->clipDue.Connect<&ReplayFlow::OnClipButton>(this);
    results_->replaySkipped.Connect<&ReplayFlow::SkipReplay>(this);
    results_->menuDue.Connect<&ReplayFlow::OnMenuDue>(this);
  }
}

// A manager that is no longer the live instance is treated as gone and its events are left alone.
// The pointers are cleared either way, so a later Connect would start afresh.
void ReplayFlow::Disconnect() {
  if (round_ != nullptr && IngameLogic::Instance == round_) {
    round_->roundBegan.Disconnect(this);
    round_->roundFinished.Disconnect(this);
    round_->roundAbandoned.Disconnect(this);
  }
  if (levels_ != nullptr && LevelManager::Instance == levels_) levels_->levelStackShown.Disconnect(this);
  if (results_ != nullptr && GameResults::Instance == results_) {
    results_->replayDue.Disconnect(this);
    results_->clipDue.Disconnect(this);
    results_->replaySkipped.Disconnect(this);
    results_->menuDue.Disconnect(this);
  }
  round_ = nullptr;
  levels_ = nullptr;
  results_ = nullptr;
  replay_ = nullptr;
}

// Leaves the widget pointers null when the screen or a node is missing; the code that uses them
// checks for that.
void ReplayFlow::Bind() {
  if (UIManager::Instance == nullptr) return;
  UIAnimation* screen = UIManager::Screen(UIManager::id::GameResults);
  if (screen == nullptr) return;
  Node& root = screen->node();
  cardPanel_ = root.Find("Panel");
  overlay_ = root.Find("ReplayOverlay");
  overlayText_ = Widget<Label>(overlay_, "Text");
  replayButton_ = Widget<Button>(cardPanel_, "Card/ReplayRow/Replay");
  clipButton_ = Widget<Button>(cardPanel_, "Card/ReplayRow/SaveClip");
  status_ = cardPanel_ != nullptr ? cardPanel_->Find("Card/ClipStatus") : nullptr;
  statusText_ = Widget<Label>(status_, "Text");
  statusBar_ = Widget<Slider>(status_, "Bar");
  if (overlay_ != nullptr) overlay_->SetActive(false);
  if (status_ != nullptr) status_->SetActive(false);
  // Progress text is rebuilt every frame while a clip is drawn or encoded, so the string keeps one
  // buffer for it.
  statusScratch_.reserve(128);
}

// (Bind runs with the screens; the words are looked up whether or not there are any.)

// ---- The round ------------------------------------------------------------------------------

void ReplayFlow::OnLevelStackShown(bool) {
  // The buffers are made as the level is shown, never while it plays.
  if (replay_ == nullptr || levels_ == nullptr || levels_->CurLvlInfo == nullptr) return;
  if (replay_->recording()) return;  // its round began as it was shown, and listed it then
  if (mode_ != Mode::idle) End();
  replay_->Prepare(*levels_->CurLvlInfo, BombManager::Instance != nullptr ? &BombManager::Instance->node() : nullptr);
}

void ReplayFlow::OnRoundBegan(LevelInfo& level) {
  if (replay_ == nullptr) return;
  // The game's first level begins as it is shown: its buffers are made now, in its first frame.
  if (replay_->level() != &level) {
    replay_->Prepare(level, BombManager::Instance != nullptr ? &BombManager::Instance->node() : nullptr);
  }
  replay_->Begin();
  // The last round's clip message is not this round's (a clip still encoding says so again).
  if (status_ != nullptr && writer_ == nullptr) status_->SetActive(false);
}

void ReplayFlow::OnRoundFinished(float, bool) {
  if (replay_ != nullptr) replay_->Finish();
}

void ReplayFlow::OnRoundAbandoned(float) {
  // Given up from the pause: no card follows to replay it from, and the menu takes its level's
  // figures down, so nothing of the round is sampled or kept.
  if (replay_ != nullptr) replay_->Forget();
}

void ReplayFlow::OnMenuDue() {
  // The card is gone (the replay is kept until the next level is shown, which replaces it).
  if (mode_ != Mode::idle) End();
}

// ---- The card -------------------------------------------------------------------------------

void ReplayFlow::Update() {
  // Both buttons need an idle flow and a finished recording. The state is compared before it is
  // set, so an unchanged button is not touched each frame.
  const bool ready = mode_ == Mode::idle && replay_ != nullptr && replay_->HasReplay() && !replay_->recording();
  if (replayButton_ != nullptr && replayButton_->interactable() != ready) replayButton_->SetInteractable(ready);
  // A clip still encoding blocks only another clip; the replay itself can be watched meanwhile.
  const bool clipReady = ready && writer_ == nullptr;
  if (clipButton_ != nullptr && clipButton_->interactable() != clipReady) clipButton_->SetInteractable(clipReady);
  // While capturing, LateUpdate shows the progress itself, so the writer is followed here only
  // once drawing is over.
  if (writer_ != nullptr && mode_ != Mode::capturing) FollowClip();
}

void ReplayFlow::PlayReplay() {
  // Repeats the tests behind the button's state, because the request may come from elsewhere than
  // an enabled button.
  if (mode_ != Mode::idle || replay_ == nullptr || !replay_->HasReplay() || replay_->recording()) return;
  Begin(Mode::playing);
}

void ReplayFlow::SkipReplay() {
  // Limited to playing, since an End during resuming would cut short the standstill frame that the
  // physics needs.
  if (mode_ == Mode::playing) End();
}

void ReplayFlow::OnClipButton() { SaveClip(); }

bool ReplayFlow::SaveClip(const std::string& path) {
  if (mode_ != Mode::idle || writer_ != nullptr || replay_ == nullptr || !replay_->HasReplay() ||
      replay_->recording()) {
    return false;
  }
  RenderSystem* render = scene().GetSystem<RenderSystem>();
  // Checked before a writer is started, so a scene that cannot draw leaves no half-begun clip.
  if (render == nullptr || CameraManager::Instance == nullptr || CameraManager::Instance->Cameras.empty()) {
    Log::Warning("clip: this scene draws nothing; no clip");
    return false;
  }
  // The clip keeps the screen's shape, its longer side at most kClipMaxSide pixels (even sizes
  // suit the encoder's colour planes).
  const float scale = std::min(1.0f, static_cast<float>(kClipMaxSide) /
                                         static_cast<float>(std::max(render->screenWidth(), render->screenHeight())));
  // A 1080 x 1920 screen gives a scale of 0.28125: the width 303.75 is cut to 303 and then to the
  // even 302, and the height is 540. Clearing the lowest bit makes the size even, and the floor of
  // 2 keeps it from reaching zero.
  const int width = std::max(2, static_cast<int>(static_cast<float>(render->screenWidth()) * scale) & ~1);
  const int height = std::max(2, static_cast<int>(static_cast<float>(render->screenHeight()) * scale) & ~1);
  const std::string file = path.empty() ? NextClipPath() : path;
  // Slow motion stretches the clip: 4 recorded seconds last 8, which at 66 ms a frame is 121.2,
  // rounded up to 122, plus one, so 123 frames.
  const float seconds = replay_->Duration() / kSlowMotion;
  const int frames = static_cast<int>(std::ceil(seconds * 1000.0f / static_cast<float>(kClipFrameMilliseconds))) + 1;
  std::string error;
  // From here writer_ marks a clip in progress, and it stays set after drawing ends until
  // FollowClip has reported the result.
  writer_ = ClipWriter::Start(file, width, height, kClipFrameMilliseconds, frames, error);
  if (writer_ == nullptr) {
    ++clipsFailed_;
    Log::Warning("clip: %s; no clip saved", error.c_str());
    ShowStatus(termFailed_, 0.0f, false);
    return false;
  }
  clipTarget_ = std::make_shared<RenderTexture>(width, height);
  clipFrame_.width = width;
  clipFrame_.height = height;
  framePending_ = false;
  lastClip_ = file;
  Log::Info("clip: drawing %d frames of %dx%d into %s", frames, width, height, file.c_str());
  Begin(Mode::capturing);
  return true;
}

// ---- Playing --------------------------------------------------------------------------------

void ReplayFlow::Begin(Mode mode) {
  mode_ = mode;
  // The game stands still (nothing is simulated, paid or saved); the replay's effects run on
  // real time, slowed as the replay is.
  if (CameraManager* cameras = CameraManager::Instance) {
    cameras->isSlowMo = false;
    cameras->isSlowMoActive = false;
  }
  Time::SetTimeScale(0.0f);
  // A captured frame covers 66 ms of clip time however quickly it is drawn, so effects run faster
  // than in a watched replay: 0.5 * 66 / 16.7 is about 1.98 instead of 0.5.
  Time::SetEffectTimeScale(mode == Mode::capturing ? kSlowMotion * static_cast<float>(kClipFrameMilliseconds) / 16.7f
                                                   : kSlowMotion);
  camera_ = CameraManager::Instance != nullptr ? CameraManager::Instance->thisTransform : nullptr;
  replay_->BeginPlayback();
  if (camera_ != nullptr) {
    // Saved in local space because End restores it with SetLocalPose; the orbit itself is worked
    // out in world space.
    cameraPosition_ = camera_->localPosition();
    cameraRotation_ = camera_->localRotation();
    const glm::vec3 from = camera_->position() - replay_->Centre();
    // The angle is measured from +z towards +x, matching the sine and cosine in PlaceCamera, so
    // the circle starts on the side the camera is already on. A camera straight behind at -z gives
    // pi.
    orbit_ = std::atan2(from.x, from.z);
  }
  if (cardPanel_ != nullptr) cardPanel_->SetActive(false);
  if (overlay_ != nullptr) overlay_->SetActive(true);
  if (overlayText_ != nullptr) overlayText_->SetText(mode == Mode::capturing ? termRecording_ : termSkip_);
  // Zero seconds sets the opening position without turning, so the first frame is already on the
  // orbit.
  PlaceCamera(0.0f);
}

// Takes two calls to finish. The first stops playback, restores the camera and goes to resuming;
// the second, from the next LateUpdate, goes to idle, restarts time and brings the card back.
void ReplayFlow::End() {
  if (mode_ == Mode::idle) return;
  if (mode_ != Mode::resuming) {
    replay_->EndPlayback();
    if (camera_ != nullptr) camera_->SetLocalPose(cameraPosition_, cameraRotation_);
    Time::SetEffectTimeScale(-1.0f);
    if (writer_ != nullptr && mode_ == Mode::capturing) {
      // Closed but not released: the writer still has queued frames to encode, and Update needs it
      // to report the outcome. Only the drawing target can go now.
      writer_->Close();
      clipTarget_.reset();
    }
  }
  // One frame more at a standstill: the physics shows its bodies' own poses again before it
  // steps, so the replay leaves no trace in the simulation.
  mode_ = mode_ == Mode::resuming ? Mode::idle : Mode::resuming;
  // The first call stops here, with the time scale still 0 and the card still hidden.
  if (mode_ != Mode::idle) return;
  Time::SetTimeScale(1.0f);
  camera_ = nullptr;
  if (overlay_ != nullptr) overlay_->SetActive(false);
  if (cardPanel_ != nullptr) cardPanel_->SetActive(true);
}

void ReplayFlow::LateUpdate() {
  switch (mode_) {
    case Mode::idle: return;
    case Mode::resuming: End(); return;
    case Mode::playing: {
      // The time scale is 0, so only the unscaled delta moves. A 16 ms frame advances the replay
      // by 8 ms, while the camera turns by the full 16.
      const float real = Time::unscaledDeltaTime();
      const bool more = replay_->Advance(real * kSlowMotion, true);
      PlaceCamera(real);
      if (!more) End();
      return;
    }
    case Mode::capturing: {
      // Each clip frame is one step of the replay, however long the frame took to draw; a
      // frame the writer has no room for yet waits, and the replay with it.
      if (framePending_) {
        // Offers the same image again and returns before Advance if it is refused, so a slow
        // encoder delays the replay but loses no frame.
        framePending_ = !writer_->Add(clipFrame_);
        if (framePending_) return;
      }
      // A fixed 0.066 s step: the replay moves 0.033 s and the camera about 0.0165 radians per
      // clip frame, whatever the real frame rate.
      const float step = static_cast<float>(kClipFrameMilliseconds) / 1000.0f;
      const bool more = replay_->Advance(step * kSlowMotion, true);
      PlaceCamera(step);
      CaptureFrame();
      // CaptureFrame drops the writer when the picture cannot be read back, so it has to be tested
      // again.
      if (writer_ != nullptr) ShowStatus(termRecording_, writer_->progress(), true);
      // End closes the writer, so it waits while the last frame drawn is still to be accepted.
      if (!more && !framePending_) End();
      return;
    }
  }
}

// Circles the structure's centre and looks at it. A radius of 5 is raised to 12, putting the
// camera 28.8 units out and 6.6 above the centre; a full turn takes about 25 real seconds.
void ReplayFlow::PlaceCamera(float realSeconds) {
  if (camera_ == nullptr) return;
  orbit_ += realSeconds * kOrbitSpeed;
  const float radius = std::max(replay_->Radius(), kMinOrbitRadius);
  const glm::vec3 centre = replay_->Centre();
  const glm::vec3 position = centre + glm::vec3(std::sin(orbit_) * radius * kOrbitDistance, radius * kOrbitHeight,
                                                std::cos(orbit_) * radius * kOrbitDistance);
  camera_->SetPose(position, LookRotation(centre - position));
}

void ReplayFlow::CaptureFrame() {
  RenderSystem* render = scene().GetSystem<RenderSystem>();
  Camera* camera = CameraManager::Instance != nullptr && !CameraManager::Instance->Cameras.empty()
                       ? CameraManager::Instance->Cameras.front()
                       : nullptr;
  if (render == nullptr || camera == nullptr || writer_ == nullptr) return;
  // The game camera alone, into the clip's own target: no screens over it, drawn at its size.
  std::shared_ptr<RenderTexture> screen = camera->targetTexture;
  // Borrowed for a single draw and put back at once, before anything can return early, or the game
  // camera would go on drawing into the clip's target.
  camera->targetTexture = clipTarget_;
  render->RenderCamera(*camera);
  camera->targetTexture = screen;
  if (!render->ReadPixels(*clipTarget_, clipFrame_)) {
    Log::Warning("clip: this renderer cannot read back what it drew (a headless run); no clip");
    writer_.reset();
    ++clipsFailed_;
    ShowStatus(termFailed_, 0.0f, false);
    End();
    return;
  }
  // A full queue refuses the frame; clipFrame_ then holds it until LateUpdate offers it again.
  framePending_ = !writer_->Add(clipFrame_);
}

// Polls the writer from Update, so the widgets are touched only on the main thread although the
// encoding runs on another.
void ReplayFlow::FollowClip() {
  if (!writer_->done()) {
    ShowStatus(termRecording_, writer_->progress(), true);
    return;
  }
  if (writer_->failed()) {
    ++clipsFailed_;
    Log::Warning("clip: %s; no clip saved", writer_->error().c_str());
    ShowStatus(termFailed_, 0.0f, false);
  } else {
    ++clipsWritten_;
    Log::Info("clip: %d frames saved to %s", writer_->framesAdded(), writer_->path().c_str());
    ShowStatus(termSaved_, 1.0f, false);
  }
  // Released last, since the messages above read its error, path and frame count; this also makes
  // Save clip available again.
  writer_.reset();
}

void ReplayFlow::ShowStatus(const std::string& text, float progress, bool bar) {
  if (status_ == nullptr) return;
  if (!status_->activeSelf()) status_->SetActive(true);
  if (statusBar_ != nullptr) {
    if (statusBar_->node().activeSelf() != bar) statusBar_->node().SetActive(bar);
    // Maps progress from 0 to 1 onto the slider's own range: 0.25 on a slider from 0 to 10 sets
    // 2.5. Setting it without notifying keeps this from looking like user input.
    statusBar_->SetValueWithoutNotify(progress * (statusBar_->maxValue() - statusBar_->minValue()) +
                                      statusBar_->minValue());
  }
  if (statusText_ != nullptr) {
    statusScratch_ = text;
    if (bar) {
      statusScratch_ += "  ";
      // The cast cuts the fraction off, so 0.999 shows as 99% and 100% appears only when progress
      // reaches 1.
      statusScratch_ += std::to_string(static_cast<int>(progress * 100.0f));
      statusScratch_ += "%";
    }
    statusText_->SetText(statusScratch_);
  }
}

}  // namespace td
