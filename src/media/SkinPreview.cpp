/*
 * Turns one skin's model on a stage of its own and copies the stage camera's picture into the
 * texture behind a sprite. Awake builds the stage, texture and sprite and leaves the component
 * disabled, so it must run before the other calls, which use the stage unchecked. Show dresses and
 * selects the model, while Play and Stop switch the camera and the per-frame work together.
 */
#include "media/SkinPreview.h"

#include <cmath>

#include "core/SkinsManager.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"
#include "platform/system/Assert.h"
#include "platform/system/Log.h"

namespace td {
namespace {

/// Beside the snapshots' stage, far below the world.
constexpr glm::vec3 kStageAt{200.0f, -5000.0f, 0.0f};

}  // namespace

void SkinPreview::Awake() {
  const SkinsManager* skins = SkinsManager::Instance;
  TD_ASSERT(skins != nullptr);
  std::array<std::shared_ptr<Mesh>, SkinStage::kModels> meshes{};
  for (int kind = 0; kind < SkinStage::kHandsModel; ++kind) {
    meshes[static_cast<size_t>(kind)] = skins->mesh_bombs[static_cast<size_t>(kind)];
  }
  meshes[SkinStage::kHandsModel] = skins->mesh_hand;
  stage_ = std::make_unique<SkinStage>(scene(), node(), "PreviewStage", kStageAt, kPixels, meshes);
  trim_ = std::make_shared<Material>(glm::vec4(1.0f), "preview_trim");
  picture_ = std::make_shared<Texture>(Image::Filled(kPixels, kPixels, Color32(0, 0, 0, 0)));
  sprite_ = Sprite::Create(picture_, PixelRect{0.0f, 0.0f, static_cast<float>(kPixels), static_cast<float>(kPixels)},
                           glm::vec2(0.5f), 1.0f);
  SetEnabled(false);
}

void SkinPreview::OnDestroy() { stage_.reset(); }

void SkinPreview::Play() {
  playing_ = true;
  stage_->camera().SetEnabled(true);
  SetEnabled(true);
}

void SkinPreview::Stop() {
  playing_ = false;
  stage_->camera().SetEnabled(false);
  SetEnabled(false);
}

void SkinPreview::Show(int type, int id, bool inactive) {
  const SkinsManager* skins = SkinsManager::Instance;
  TD_ASSERT(skins != nullptr);
  if (type < 0 || type >= SkinsManager::kSkinTypes || id < 0 || id >= skins->SkinCount(type)) {
    Log::Warning("SkinPreview: no skin %d of type %d to show", id, type);
    return;
  }
  // Another skin of the same type keeps the current angle, so the model does not jump; a new type
  // starts from its own pose at 0 degrees.
  if (type != type_) yaw_ = 0.0f;
  type_ = type;
  id_ = id;
  inactive_ = inactive;
  if (MeshRenderer* body = stage_->body(type)) {
    skins->WearOn(*body, stage_->decor(type), type, id, inactive);
    // A silhouette is whole: the trim goes dark with the body.
    if (body->sharedMaterials().size() > 1) {
      // The whole material list is replaced, so slot 0 is handed back as it is and only the trim
      // in slot 1 changes.
      body->SetSharedMaterials({body->sharedMaterials()[0], inactive ? skins->mat_inactive : trim_});
    }
  }
  stage_->Show(type, yaw_);
}

void SkinPreview::LateUpdate() {
  // type_ stays -1 until Show accepts a skin, so playing before that turns nothing and reads
  // nothing back.
  if (!playing_ || type_ < 0) return;
  // Unscaled time keeps the model turning when game time is slowed or stopped. At 60 frames a
  // second a step is 0.75 degrees and a full turn takes 8 seconds; the wrap at 360 keeps the angle
  // small, so it loses no float precision on a screen left open.
  yaw_ = std::fmod(yaw_ + kTurnSpeed * Time::unscaledDeltaTime(), 360.0f);
  stage_->Show(type_, yaw_);
  // The picture the camera drew last frame; the screen shows it this frame.
  RenderSystem* render = scene().GetSystem<RenderSystem>();
  if (render != nullptr && render->ReadPixels(*stage_->target(), picture_->mutableImage())) picture_->Apply();
}

}  // namespace td
