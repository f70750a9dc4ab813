// SkinPreview: the skins screen's large turning model. A stage of its own renders the chosen
// category's display model in a given skin (or the dark silhouette of one not owned) while the
// screen is open; each frame's picture is read back into a texture the screen shows as a sprite.
// Off, it renders nothing.
#pragma once

#include <memory>

#include "media/SkinStage.h"
#include "platform/scene/Component.h"

namespace td {

class Material;
class Sprite;
class Texture;

class SkinPreview : public Component {
 public:
  /// Side of the picture in pixels.
  static constexpr int kPixels = 384;
  /// Degrees a second the model turns.
  static constexpr float kTurnSpeed = 45.0f;

  /// Builds the stage from the skins manager's display models (set before).
  void Awake() override;
  void OnDestroy() override;
  /// Turns the model and takes the last frame's picture into the sprite's texture.
  void LateUpdate() override;

  /// Starts and stops rendering.
  void Play();
  void Stop();
  bool playing() const { return playing_; }
  /// Shows skin ID of skin type TYPE (the stage's model of that category); INACTIVE draws the
  /// silhouette. A type or id the catalogue does not have is refused with a warning and the
  /// preview keeps what it shows.
  void Show(int type, int id, bool inactive);
  int shownType() const { return type_; }
  int shownId() const { return id_; }
  bool shownInactive() const { return inactive_; }

  /// The picture, for the screen's image.
  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }

 private:
  std::unique_ptr<SkinStage> stage_;
  std::shared_ptr<Texture> picture_;
  std::shared_ptr<Sprite> sprite_;
  std::shared_ptr<Material> trim_;  ///< the trim's own colours, outside the silhouette
  int type_ = -1;
  int id_ = 0;
  bool inactive_ = false;
  bool playing_ = false;
  float yaw_ = 0.0f;
};

}  // namespace td
