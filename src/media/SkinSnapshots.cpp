/*
 * Renders each skin, the bonus bomb and the chests one after another on a private stage and packs
 * the pictures into atlas pages as sprites. Start launches the TakePictures coroutine, which waits
 * for the skins manager's content, then alternates between dressing the stage's model and calling
 * Capture, yielding a frame between batches. Capture works on whatever the stage shows at that
 * moment and relies on the planned and taken counts that TakePictures resets first. The finished
 * sprites go into SpriteManager, and listeners are told last.
 */
#include "media/SkinSnapshots.h"

#include <algorithm>

#include "core/SkinsManager.h"
#include "core/SpriteManager.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"
#include "platform/system/Assert.h"
#include "platform/system/Log.h"

namespace td {
namespace {

/// Far below the world, where no other camera looks.
constexpr glm::vec3 kStageAt{0.0f, -5000.0f, 0.0f};

/// Averages SCALE x SCALE blocks of FROM into TO at (X0, Y0), weighting colours by their alpha so
/// the see-through background does not darken the model's edges.
void Downsample(const Image& from, int scale, Image& to, int x0, int y0) {
  // Whole blocks only: pixels left over at the far edges, when a side is not a multiple of the
  // scale, are not read. TO must have room for the resulting width and height at (X0, Y0).
  const int width = from.width / scale, height = from.height / scale;
  const float samples = static_cast<float>(scale * scale);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
      for (int sy = 0; sy < scale; ++sy) {
        for (int sx = 0; sx < scale; ++sx) {
          const uint8_t* p =
              &from.pixels[(static_cast<size_t>(y * scale + sy) * static_cast<size_t>(from.width) + x * scale + sx) *
                           4];
          const float alpha = p[3] / 255.0f;
          r += p[0] * alpha;
          g += p[1] * alpha;
          b += p[2] * alpha;
          a += alpha;
        }
      }
      uint8_t* q = &to.pixels[(static_cast<size_t>(y0 + y) * static_cast<size_t>(to.width) + x0 + x) * 4];
      // A wholly clear block has no colour to average, and dividing by its zero alpha sum must be
      // avoided.
      if (a <= 0.0f) {
        q[0] = q[1] = q[2] = q[3] = 0;
        continue;
      }
      // Colours divide by the alpha sum, coverage by the sample count. At scale 2, one opaque
      // pixel with red 200 among three clear ones gives red 200, not 50, and alpha 1/4 * 255 =
      // 63.75, stored as 64. Adding 0.5 rounds to nearest, since the cast cuts off.
      q[0] = static_cast<uint8_t>(r / a + 0.5f);
      q[1] = static_cast<uint8_t>(g / a + 0.5f);
      q[2] = static_cast<uint8_t>(b / a + 0.5f);
      q[3] = static_cast<uint8_t>(a / samples * 255.0f + 0.5f);
    }
  }
}

}  // namespace

SkinSnapshots* SkinSnapshots::Instance = nullptr;

void SkinSnapshots::Awake() {
  Instance = this;
  const SkinsManager* skins = SkinsManager::Instance;
  TD_ASSERT(skins != nullptr);
  std::array<std::shared_ptr<Mesh>, SkinStage::kModels> meshes{};
  for (int kind = 0; kind < SkinStage::kHandsModel; ++kind)
    meshes[static_cast<size_t>(kind)] = skins->mesh_bombs[static_cast<size_t>(kind)];
  meshes[SkinStage::kHandsModel] = skins->mesh_hand;
  meshes[SkinStage::kBonusModel] = skins->mesh_bombs[static_cast<size_t>(BombType::bonus)];
  meshes[SkinStage::kChestModel] = skins->mesh_chest;
  // The target is 160 * 2 = 320 pixels a side, the size Capture expects to read back.
  stage_ = std::make_unique<SkinStage>(scene(), node(), "SnapshotStage", kStageAt, kIconSize * kSupersample, meshes);
  CameraRenderTexture = &stage_->camera();
  mainRendTexture = stage_->target();
}

void SkinSnapshots::Start() { StartRoutine(TakePictures()); }

void SkinSnapshots::OnDestroy() {
  stage_.reset();
  if (Instance == this) Instance = nullptr;
}

Routine SkinSnapshots::TakePictures() {
  co_await WaitForSeconds{kStartDelay};
  SkinsManager* skins = SkinsManager::Instance;
  SpriteManager* sprites = SpriteManager::Instance;
  TD_ASSERT(skins != nullptr && sprites != nullptr);
  while (!skins->catalogueLoaded() || !skins->chestModelLoaded()) co_await NextFrame{};
  // The stage was built with the chest there was then (the plain box until the content came).
  stage_->SetMesh(SkinStage::kChestModel, skins->mesh_chest);

  std::array<int, SpriteManager::kSkinCategories> counts{};
  int total = 1;  // the bonus bomb
  const bool chests = stage_->body(SkinStage::kChestModel) != nullptr;
  // The total must match the captures made below, because Capture sizes the last atlas page from
  // it.
  if (chests) total += SpriteManager::kChestTypes;
  for (int c = 0; c < SpriteManager::kSkinCategories; ++c) {
    counts[static_cast<size_t>(c)] = skins->SkinCount(c);
    total += counts[static_cast<size_t>(c)];
  }
  // Comes before the loops below, which assign into spr_skins by index and do not grow it
  // themselves.
  sprites->Prepare(counts);
  iconsPlanned_ = total;
  pages_.clear();
  slot_ = 0;
  iconsTaken_ = 0;
  // Taken after the delay and the wait for content, so the pass time leaves those out but includes
  // the frames between batches.
  const double begin = Time::realtimeSinceStartup();
  framesTaken_ = 1;
  int thisFrame = 0;
  for (int c = 0; c < SpriteManager::kSkinCategories; ++c) {
    const int model = c;  // the categories are the stage's first models
    stage_->Show(model);
    for (int i = 0; i < counts[static_cast<size_t>(c)]; ++i) {
      // A category without a mesh has no body to dress and the stage shows nothing, yet Capture
      // still runs, so each skin gets a sprite and the count stays as planned.
      if (MeshRenderer* body = stage_->body(model)) skins->WearOn(*body, stage_->decor(model), c, i);
      sprites->spr_skins[static_cast<size_t>(c)][static_cast<size_t>(i)] = Capture();
      if (++thisFrame == kIconsPerFrame && iconsTaken_ < total) {
        // The loading screen draws a frame between batches.
        thisFrame = 0;
        passSeconds_ += Time::realtimeSinceStartup() - begin;
        co_await NextFrame{};
        ++framesTaken_;
      }
    }
  }
  // The bonus bomb and the chests are not counted into a batch; they are taken in the same frame
  // as whatever skins came last.
  stage_->Show(SkinStage::kBonusModel);
  sprites->spr_bonus = Capture();
  if (chests) {
    // Each chest type in its wood and metal.
    stage_->Show(SkinStage::kChestModel);
    // Not null here, since chests is true only when the stage has this body.
    MeshRenderer& chest = *stage_->body(SkinStage::kChestModel);
    for (int t = 0; t < SpriteManager::kChestTypes; ++t) {
      chest.SetSharedMaterials(
          {skins->mat_chests[static_cast<size_t>(t)], skins->mat_chest_trims[static_cast<size_t>(t)]});
      sprites->spr_chests[static_cast<size_t>(t)] = Capture();
    }
  }
  stage_->Show(-1);
  passSeconds_ = Time::realtimeSinceStartup() - begin;
  Log::Info("skin snapshots: %d icons on %zu atlas pages in %d frames, %.0f ms", iconsTaken_, pages_.size(),
            framesTaken_, passSeconds_ * 1000.0);

  // The sprites are all stored before the skins manager is told to use them, and done_ is set
  // before the event, so a listener that asks done() gets true.
  skins->RefreshBombSprites();
  skins->PrepareSkinCases();
  done_ = true;
  picturesTaken.Raise();
}

std::shared_ptr<Sprite> SkinSnapshots::Capture() {
  RenderSystem* render = scene().GetSystem<RenderSystem>();
  const int rendered = kIconSize * kSupersample;
  bool read = false;
  if (render != nullptr) {
    // The stage leaves its camera disabled, so a picture is drawn only by this call. Reading back
    // straight after it, in the same frame, ties the picture to the model and skin set just
    // before.
    render->RenderCamera(*CameraRenderTexture);
    read = render->ReadPixels(*mainRendTexture, picture_);
  }
  // The size is checked as well because Downsample takes its output size from the picture: a
  // larger one would spill into the neighbouring icons.
  if (!read || picture_.width != rendered || picture_.height != rendered) {
    // Without a picture the icon stays see-through, at its size.
    picture_ = Image::Filled(rendered, rendered, Color32(0, 0, 0, 0));
  }
  constexpr int kPerPage = kPageColumns * kPageRows;
  if (pages_.empty() || slot_ == kPerPage) {
    // The last page is only as tall as the icons left need.
    const int left = std::max(1, iconsPlanned_ - iconsTaken_);
    // Rounds up to whole rows. With 200 icons planned, the first page gets all 12 rows (144
    // icons); the second has 56 left, so (56 + 11) / 12 = 5 rows.
    const int rows = std::min(kPageRows, (left + kPageColumns - 1) / kPageColumns);
    pages_.push_back(std::make_shared<Texture>(
        Image::Filled(kPageColumns * kIconSize, rows * kIconSize, Color32(0, 0, 0, 0)), TextureFilter::bilinear));
    slot_ = 0;
  }
  const std::shared_ptr<Texture>& page = pages_.back();
  // Slots fill a row from left to right, then move to the next: slot 14 lies at column 2, row 1,
  // so x = 320 and y = 160.
  const int x = (slot_ % kPageColumns) * kIconSize;
  const int y = (slot_ / kPageColumns) * kIconSize;
  Downsample(picture_, kSupersample, page->mutableImage(), x, y);
  page->Apply();
  ++slot_;
  ++iconsTaken_;
  return Sprite::Create(page,
                        PixelRect{static_cast<float>(x), static_cast<float>(y), static_cast<float>(kIconSize),
                                  static_cast<float>(kIconSize)},
                        glm::vec2(0.0f), 1.0f);
}

}  // namespace td
