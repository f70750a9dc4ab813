// ReplayFlow: the instant replay between the round, the results card and the camera. It has
// the recorder make its buffers when a level is shown, record while a round plays and a little
// past its finish; the card's Replay button then hides the card and plays the round's last
// seconds again in slow motion, effects and sounds with them, from a camera circling the
// structure, and brings the card back when it ends or a tap skips it. Save clip plays it the
// same way while each frame is drawn small and handed to a clip writer, which encodes on its
// own thread into the data directory's clips/ while the card shows its progress.
//
// The game stands still meanwhile (time scale 0): nothing is paid, saved or simulated, and the
// card's own sequence waits. A round given up from the pause keeps nothing to replay. Main
// thread only.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>

#include "platform/render/Image.h"
#include "platform/scene/Component.h"

namespace td {

class Button;
class ClipWriter;
class GameResults;
class IngameLogic;
class InstantReplay;
class Label;
class LevelInfo;
class LevelManager;
class Node;
class RenderTexture;
class Slider;

class ReplayFlow : public Component {
 public:
  /// The live flow of the game scene, or nullptr. Main thread only.
  static inline ReplayFlow* Instance = nullptr;

  static constexpr float kSlowMotion = 0.5f;         ///< replay seconds a real second shows
  static constexpr float kOrbitSpeed = 0.25f;        ///< radians a real second the camera turns
  static constexpr float kOrbitDistance = 2.4f;      ///< camera distance, in the structure's radii
  static constexpr float kOrbitHeight = 0.55f;       ///< camera height above the centre, in radii
  static constexpr float kMinOrbitRadius = 12.0f;    ///< world units: a small structure is not filled to the edges
  static constexpr int kClipMaxSide = 540;           ///< pixels: neither side of a clip is longer
  static constexpr int kClipFrameMilliseconds = 66;  ///< 15 frames a second
  static constexpr const char* kClipFolder = "clips";

  ReplayFlow();
  ~ReplayFlow() override;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  /// The card's buttons follow whether there is a replay to show.
  void Update() override;
  /// Plays the replay on, after the physics and the camera rig have moved for the frame.
  void LateUpdate() override;

  /// The Replay button: shows the replay, if there is one.
  void PlayReplay();
  /// A tap during the replay (not while a clip is drawn: the clip needs every frame).
  void SkipReplay();
  /// Save clip: plays the replay into a clip at PATH (empty: a new file in the data
  /// directory's clips/). False, with a warning, when no clip can be made now.
  bool SaveClip(const std::string& path = {});

  bool replaying() const { return mode_ != Mode::idle; }
  /// A clip is being drawn or encoded.
  bool savingClip() const { return writer_ != nullptr; }
  int clipsWritten() const { return clipsWritten_; }
  int clipsFailed() const { return clipsFailed_; }
  const std::string& lastClip() const { return lastClip_; }

 private:
  enum class Mode { idle, playing, capturing, resuming };

  void Connect();
  void Disconnect();
  void Bind();
  void OnLevelStackShown(bool changedSlot);
  void OnRoundBegan(LevelInfo& level);
  void OnRoundFinished(float progress, bool won);
  void OnRoundAbandoned(float progress);
  void OnMenuDue();
  void OnClipButton();
  void Begin(Mode mode);
  void End();
  void PlaceCamera(float realSeconds);
  void CaptureFrame();
  void FollowClip();
  void ShowStatus(const std::string& text, float progress, bool bar);

  InstantReplay* replay_ = nullptr;
  IngameLogic* round_ = nullptr;
  LevelManager* levels_ = nullptr;
  GameResults* results_ = nullptr;

  Mode mode_ = Mode::idle;
  float orbit_ = 0.0f;
  Node* camera_ = nullptr;  ///< the game camera's node while the replay holds it
  glm::vec3 cameraPosition_{0.0f};
  glm::quat cameraRotation_{1.0f, 0.0f, 0.0f, 0.0f};

  std::unique_ptr<ClipWriter> writer_;
  std::shared_ptr<RenderTexture> clipTarget_;
  Image clipFrame_;
  bool framePending_ = false;  ///< drawn, waiting for room in the writer's queue
  int clipsWritten_ = 0;
  int clipsFailed_ = 0;
  std::string lastClip_;

  // The card's widgets (null when the screen lacks them).
  Node* cardPanel_ = nullptr;
  Node* overlay_ = nullptr;
  Label* overlayText_ = nullptr;
  Button* replayButton_ = nullptr;
  Button* clipButton_ = nullptr;
  Node* status_ = nullptr;
  Label* statusText_ = nullptr;
  Slider* statusBar_ = nullptr;
  std::string statusScratch_;
  // The words the replay shows, looked up once.
  std::string termSkip_, termRecording_, termSaved_, termFailed_;
};

}  // namespace td
