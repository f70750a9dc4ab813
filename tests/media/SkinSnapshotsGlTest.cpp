// The start-up snapshots on the GL back end (a real window; scripts/run-tests provides Xvfb):
// every icon of the test content's catalogue is a picture of its model, no two skins of a type
// look alike, and the classic gen bomb is red.
#include <gtest/gtest.h>

#include <set>

#include "app/GameScene.h"
#include "core/SkinsManager.h"
#include "core/SpriteManager.h"
#include "media/SkinSnapshots.h"
#include "platform/input/TouchInput.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Scene.h"
#include "support/GlTestContext.h"
#include "support/StorageFolder.h"

namespace td {
namespace {

class SkinSnapshotsGl : public test::GlTestContext {
 protected:
  void SetUp() override {
    GlTestContext::SetUp();
    if (HasFatalFailure()) return;
    scene_ = std::make_unique<Scene>();
    scene_->AddSystem(std::make_unique<TouchInput>());
    scene_->AddSystem(std::make_unique<RenderSystem>(std::move(backend_), 540, 960));
    GameSceneConfig config;
    config.contentDir = TD_TEST_CONTENT;
    config.uiContentDir = TD_CONTENT_DIR;
    config.repeatableLoads = true;
    BuildGameScene(*scene_, config);
  }
  void TearDown() override { scene_.reset(); }

  StorageFolder storage_;
  std::unique_ptr<Scene> scene_;
};

/// The icon's pixels, and how many of them the model covers.
struct Picture {
  std::vector<uint8_t> pixels;
  int covered = 0;
  glm::vec3 average{0.0f};  ///< of the covered pixels, 0..255
};

Picture Read(const Sprite& icon) {
  Picture out;
  const Image& page = icon.texture()->image();
  const int x0 = static_cast<int>(icon.rect().x), y0 = static_cast<int>(icon.rect().y);
  const int size = static_cast<int>(icon.rect().width);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const Color32 c = page.Pixel(x0 + x, y0 + y);
      out.pixels.insert(out.pixels.end(), {c.r, c.g, c.b, c.a});
      if (c.a > 128) {
        ++out.covered;
        out.average += glm::vec3(c.r, c.g, c.b);
      }
    }
  }
  if (out.covered > 0) out.average /= static_cast<float>(out.covered);
  return out;
}

TEST_F(SkinSnapshotsGl, EverySkinIsPhotographedAndNoTwoOfATypeLookAlike) {
  if (HasFatalFailure()) return;
  for (int i = 0; i < 600 && (SkinSnapshots::Instance == nullptr || !SkinSnapshots::Instance->done()); ++i) {
    scene_->Frame(1.0f / 60.0f);
  }
  ASSERT_TRUE(SkinSnapshots::Instance->done());
  const SkinsManager& skins = *SkinsManager::Instance;
  const SpriteManager& sprites = *SpriteManager::Instance;
  constexpr int kArea = SkinSnapshots::kIconSize * SkinSnapshots::kIconSize;
  for (int c = 0; c < SpriteManager::kSkinCategories; ++c) {
    std::set<std::vector<uint8_t>> seen;
    for (int i = 0; i < skins.SkinCount(c); ++i) {
      const Sprite* icon = sprites.Skin(c, i);
      ASSERT_NE(icon, nullptr);
      const Picture picture = Read(*icon);
      // The model fills a good part of the picture and leaves its background see-through.
      EXPECT_GT(picture.covered, kArea / 8) << "category " << c << " skin " << i;
      EXPECT_LT(picture.covered, kArea * 3 / 4) << "category " << c << " skin " << i;
      EXPECT_EQ(Read(*icon).pixels[3], 0) << "the corner is background";
      EXPECT_TRUE(seen.insert(picture.pixels).second) << "category " << c << " skin " << i << " repeats a picture";
      if (c == 0 && i == 0) {
        EXPECT_GT(picture.average.r, 1.6f * picture.average.g) << "the classic gen bomb is red";
      }
    }
  }
  const Picture bonus = Read(*sprites.spr_bonus);
  EXPECT_GT(bonus.covered, kArea / 8);
  EXPECT_GT(bonus.average.r, bonus.average.b * 1.5f) << "the bonus bomb is golden";
}

}  // namespace
}  // namespace td
