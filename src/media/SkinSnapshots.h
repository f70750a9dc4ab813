// SkinSnapshots: the start-up routine that photographs every skin of every category (the five
// bomb kinds and the hands) and the bonus bomb on a stage of its own, and turns the pictures
// into the sprites the skins screen, the HUD and the round's stack widgets show. It runs while
// the loading screen is up: once the catalogue is in and a quarter of a second has passed, a
// few pictures a frame, each rendered at twice the icon's size, read back, smoothed down into
// one of a few atlas pages and cut out as a sprite. Then the tiles take their icons and
// picturesTaken lets the start-up go on to the menu. A headless run reads back blank pictures
// of the right size and goes on the same way.
//
// The chests join the pass when they have a model: spr_chests stays empty until then.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "media/SkinStage.h"
#include "platform/render/Image.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scene/Routine.h"

namespace td {

class RenderTexture;
class Sprite;
class Texture;

class SkinSnapshots : public Component {
 public:
  /// Side of an icon in pixels (the tiles show them at about this size on a phone).
  static constexpr int kIconSize = 160;
  /// Pictures are rendered this many times larger and smoothed down (edges without jags).
  static constexpr int kSupersample = 2;
  /// Icons an atlas page holds across and down.
  static constexpr int kPageColumns = 12;
  static constexpr int kPageRows = 12;
  /// Pictures taken in one frame: the loading screen keeps drawing between them.
  static constexpr int kIconsPerFrame = 12;
  /// The wait before the first picture, as the scene settles.
  static constexpr float kStartDelay = 0.25f;

  /// The live routine of the game scene, or nullptr. Main thread only.
  static SkinSnapshots* Instance;

  /// Every picture is taken, the tiles have their icons: the start-up may go on.
  Event<> picturesTaken;

  /// Builds the stage from the skins manager's display models (set before).
  void Awake() override;
  /// Starts TakePictures.
  void Start() override;
  void OnDestroy() override;

  /// The routine; see the file comment.
  Routine TakePictures();

  bool done() const { return done_; }
  int iconsTaken() const { return iconsTaken_; }
  /// Frames from the first picture to the last (the catalogue and the delay not counted).
  int framesTaken() const { return framesTaken_; }
  /// Wall-clock seconds the pictures took, for the benchmark; nothing depends on it.
  double passSeconds() const { return passSeconds_; }
  int pageCount() const { return static_cast<int>(pages_.size()); }

  /// The snapshot camera and its target (the size every picture is rendered at).
  Camera* CameraRenderTexture = nullptr;
  std::shared_ptr<RenderTexture> mainRendTexture;

 private:
  /// Renders the model shown now, reads it back and cuts its sprite from the atlas.
  std::shared_ptr<Sprite> Capture();

  std::unique_ptr<SkinStage> stage_;
  std::vector<std::shared_ptr<Texture>> pages_;
  Image picture_;  ///< the read-back, reused
  int slot_ = 0;   ///< icons placed on the current page
  int iconsTaken_ = 0;
  int iconsPlanned_ = 0;
  int framesTaken_ = 0;
  double passSeconds_ = 0.0;
  bool done_ = false;
};

}  // namespace td
