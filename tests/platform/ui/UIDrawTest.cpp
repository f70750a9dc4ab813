// Pictures of the UI drawn by the GL back end over an empty screen, read back: rounded
// rectangles with clean corners, inline icons in their colours, clipping, and hidden groups.
#include <gtest/gtest.h>

#include "platform/render/RenderSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UITestSupport.h"
#include "platform/ui/gl/UIRendererGL.h"
#include "support/GlTestContext.h"

namespace td::test {
namespace {

constexpr int kWidth = 270;  // a quarter of the reference phone: canvas units are 0.25 px
constexpr int kHeight = 480;

class UIDrawTest : public GlTestContext {
 protected:
  void SetUp() override {
    GlTestContext::SetUp();
    if (HasFatalFailure()) return;
    gl_ = backend_.get();
    render_ = &t_.scene.AddSystem(std::make_unique<RenderSystem>(std::move(backend_), kWidth, kHeight));
    renderer_ = UIRendererGL::Create(t_.ui, *render_);
    ASSERT_NE(renderer_, nullptr);
  }
  void TearDown() override { renderer_.reset(); }

  Image Snap() {
    gl_->SetFullQuality(true);
    t_.Frames(1);
    Image image;
    EXPECT_TRUE(render_->ReadScreen(image));
    return image;
  }

  UITestScene t_{{kWidth, kHeight}};
  GlRenderer* gl_ = nullptr;
  RenderSystem* render_ = nullptr;
  std::unique_ptr<UIRendererGL> renderer_;
};

TEST_F(UIDrawTest, RoundedRectanglesIconsClipsAndGroupsShowAsLaidOut) {
  Node& screen = t_.Build(R"({"name": "S", "components": [{"type": "Canvas"}, {"type": "CanvasScaler"}], "children": [
    {"name": "Card", "components": [{"type": "RectTransform", "sizeDelta": [800, 400], "anchoredPosition": [0, 400]},
                                    {"type": "Image", "color": "#ff0000", "cornerRadius": 160}]},
    {"name": "Wallet", "components": [{"type": "RectTransform", "sizeDelta": [900, 200], "anchoredPosition": [0, -100]},
                                      {"type": "Label", "text": "<sprite=0> 10 <sprite=1>", "fontSize": 160}]},
    {"name": "Clip", "components": [{"type": "RectTransform", "sizeDelta": [200, 200], "anchoredPosition": [0, -600]},
                                    {"type": "RectMask"}],
     "children": [{"name": "Bar", "components": [{"type": "RectTransform", "sizeDelta": [1000, 100]},
                                                 {"type": "Image", "color": "#00ff00"}]}]},
    {"name": "Picture", "components": [{"type": "RectTransform", "sizeDelta": [100, 100], "anchoredPosition": [-420, -350]},
                                       {"type": "Image"}]},
    {"name": "Ghost", "components": [{"type": "RectTransform", "sizeDelta": [200, 200], "anchoredPosition": [0, -850]},
                                     {"type": "CanvasGroup", "alpha": 0}, {"type": "Image", "color": "#0000ff"}]}
  ]})");
  // A renderer sprite (a snapshot, say) shown by an image: half of a two-colour texture.
  Image pixels = Image::Filled(2, 1, Color32(255, 0, 255, 255));
  pixels.SetPixel(1, 0, Color32(0, 255, 255, 255));
  auto texture = std::make_shared<Texture>(std::move(pixels), TextureFilter::point);
  screen.Find("Picture")->GetComponent<UIImage>()->SetSprite(Sprite::Create(texture, {0, 0, 1, 1}, {0.5f, 0.5f}, 1));
  const Image image = Snap();
  ASSERT_EQ(image.width, kWidth);
  // Nothing is drawn in the top-left corner: whatever is there is the empty screen.
  const Color32 empty = image.Pixel(2, kHeight - 3);
  auto isEmpty = [&](Color32 p) {
    return std::abs(p.r - empty.r) < 12 && std::abs(p.g - empty.g) < 12 && std::abs(p.b - empty.b) < 12;
  };
  // In pixels the card is 200 x 100 around (135, 340) with 40-pixel corners.
  const Color32 inside = image.Pixel(135, 340);
  EXPECT_GT(inside.r, 240);
  EXPECT_LT(inside.g, 20);
  EXPECT_GT(image.Pixel(135 - 95, 340).r, 240);           // the straight edge reaches the side
  EXPECT_TRUE(isEmpty(image.Pixel(135 - 98, 340 + 48)));  // the corner is cut round
  // The coin is golden, the gem blue; both in the left and right thirds of the line.
  int gold = 0;
  int blue = 0;
  for (int y = 195; y < 235; ++y) {
    for (int x = 10; x < 260; ++x) {
      const Color32 p = image.Pixel(x, y);
      if (x < 110 && p.r > 200 && p.g > 140 && p.b < 90) ++gold;
      if (x > 160 && p.b > 180 && p.r < 120) ++blue;
    }
  }
  EXPECT_GT(gold, 60);
  EXPECT_GT(blue, 40);
  // White glyphs of "10" in the middle.
  int white = 0;
  for (int y = 195; y < 235; ++y) {
    for (int x = 115; x < 155; ++x) white += image.Pixel(x, y).r > 200 && image.Pixel(x, y).b > 200 ? 1 : 0;
  }
  EXPECT_GT(white, 30);
  // The bar shows only inside its 50-pixel mask; the faded group not at all.
  EXPECT_GT(image.Pixel(135, 90).g, 240);
  EXPECT_LT(image.Pixel(135, 90).r, 20);
  EXPECT_TRUE(isEmpty(image.Pixel(135 + 40, 90)));
  EXPECT_TRUE(isEmpty(image.Pixel(135, 27)));
  const Color32 picture = image.Pixel(30, 153);
  EXPECT_GT(picture.r, 240);
  EXPECT_LT(picture.g, 20);
  EXPECT_GT(picture.b, 240);
  EXPECT_GE(renderer_->drawCalls(), 3);  // the atlases' quads, the sprite's texture, the masked bar

  // Hiding a group through its alpha takes it off the picture.
  screen.AddComponent<CanvasGroup>().alpha = 0.0f;
  const Image hidden = Snap();
  EXPECT_TRUE(isEmpty(hidden.Pixel(135, 340)));
  EXPECT_EQ(renderer_->quads(), 0);
}

}  // namespace
}  // namespace td::test
