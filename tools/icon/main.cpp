// app_icon: draws the game's own icon, a building tipping over under a sky with a bomb going
// off at its foot, in the flat low-poly look of the game, as a PNG of the size asked for.
// Usage: app_icon OUT.png [SIZE]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <glm/glm.hpp>
#include <string>

#include "platform/render/Image.h"

namespace {

using td::Color32;

/// Sets pixels through a coverage function sampled 4x4 per pixel (smooth edges), over what is there.
class Canvas {
 public:
  explicit Canvas(int size) : image_(td::Image::Filled(size, size, Color32(0, 0, 0, 0))), size_(size) {}

  /// Paints COLOR where INSIDE(x, y) holds, in units of the icon (0..1, y down).
  template <class Inside>
  void Fill(glm::vec4 color, Inside inside) {
    for (int py = 0; py < size_; ++py) {
      for (int px = 0; px < size_; ++px) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy) {
          for (int sx = 0; sx < 4; ++sx) {
            const float x =
                (static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / 4.0f) / static_cast<float>(size_);
            const float y =
                (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / 4.0f) / static_cast<float>(size_);
            hits += inside(x, y) ? 1 : 0;
          }
        }
        if (hits == 0) continue;
        const float a = color.a * static_cast<float>(hits) / 16.0f;
        const int row = size_ - 1 - py;  // images keep the bottom row first
        const glm::vec4 under = td::ToColor(image_.Pixel(px, row));
        const float outA = a + under.a * (1.0f - a);
        const glm::vec3 rgb =
            outA > 0.0f ? (glm::vec3(color) * a + glm::vec3(under) * under.a * (1.0f - a)) / outA : glm::vec3(0.0f);
        image_.SetPixel(px, row, td::ToColor32(glm::vec4(rgb, outA)));
      }
    }
  }
  const td::Image& image() const { return image_; }

 private:
  td::Image image_;
  int size_;
};

glm::vec4 Rgb(int r, int g, int b) { return glm::vec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); }

bool InRoundedSquare(float x, float y, float inset, float radius) {
  const float lo = inset + radius, hi = 1.0f - inset - radius;
  const float dx = std::max({lo - x, 0.0f, x - hi});
  const float dy = std::max({lo - y, 0.0f, y - hi});
  return x >= inset && x <= 1.0f - inset && y >= inset && y <= 1.0f - inset && dx * dx + dy * dy <= radius * radius;
}

/// Inside the rectangle of HALF size centred at CENTER and turned by ANGLE (radians).
bool InBox(float x, float y, glm::vec2 center, glm::vec2 half, float angle) {
  const glm::vec2 d(x - center.x, y - center.y);
  const float c = std::cos(-angle), s = std::sin(-angle);
  const glm::vec2 local(c * d.x - s * d.y, s * d.x + c * d.y);
  return std::abs(local.x) <= half.x && std::abs(local.y) <= half.y;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: app_icon OUT.png [SIZE]\n");
    return 2;
  }
  const int size = argc > 2 ? std::atoi(argv[2]) : 256;
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "app_icon: size %d is outside 16..1024\n", size);
    return 2;
  }
  Canvas canvas(size);
  constexpr float kInset = 0.04f, kRadius = 0.18f;
  auto card = [](float x, float y) { return InRoundedSquare(x, y, kInset, kRadius); };
  // Sky, lighter toward the horizon, in bands (flat shading), then the ground.
  for (int band = 0; band < 6; ++band) {
    const float top = 0.04f + 0.1f * static_cast<float>(band);
    const glm::vec4 sky = glm::mix(Rgb(66, 142, 222), Rgb(168, 214, 248), static_cast<float>(band) / 5.0f);
    canvas.Fill(sky, [&](float x, float y) { return card(x, y) && y >= top && y < top + 0.1f + 0.001f; });
  }
  canvas.Fill(Rgb(120, 196, 90), [&](float x, float y) { return card(x, y) && y >= 0.64f; });
  canvas.Fill(Rgb(96, 170, 74), [&](float x, float y) { return card(x, y) && y >= 0.8f; });
  // The building, tipping to the right, with its windows and red roof.
  const float tilt = 0.32f;
  const glm::vec2 centre(0.47f, 0.42f), half(0.13f, 0.25f);
  canvas.Fill(Rgb(214, 110, 64), [&](float x, float y) { return InBox(x, y, centre, half, tilt); });
  canvas.Fill(Rgb(184, 86, 48), [&](float x, float y) {
    return InBox(x, y, centre, half, tilt) && !InBox(x, y, centre + glm::vec2(-0.03f, 0.0f), half, tilt);
  });
  const float c = std::cos(tilt), s = std::sin(tilt);
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 2; ++col) {
      const glm::vec2 local(-0.05f + 0.1f * static_cast<float>(col), -0.16f + 0.1f * static_cast<float>(row));
      const glm::vec2 at = centre + glm::vec2(c * local.x - s * local.y, s * local.x + c * local.y);
      canvas.Fill(Rgb(250, 232, 170), [&](float x, float y) { return InBox(x, y, at, {0.028f, 0.032f}, tilt); });
    }
  }
  const glm::vec2 roofLocal(0.0f, -half.y - 0.035f);
  const glm::vec2 roof = centre + glm::vec2(c * roofLocal.x - s * roofLocal.y, s * roofLocal.x + c * roofLocal.y);
  canvas.Fill(Rgb(200, 40, 40), [&](float x, float y) { return InBox(x, y, roof, {0.15f, 0.035f}, tilt); });
  // Blocks flying off, and the blast at the building's foot.
  const glm::vec2 blocks[] = {{0.76f, 0.3f}, {0.83f, 0.47f}, {0.25f, 0.26f}};
  for (const glm::vec2& block : blocks) {
    canvas.Fill(Rgb(190, 92, 56), [&](float x, float y) { return InBox(x, y, block, {0.035f, 0.03f}, 0.7f); });
  }
  auto disc = [](glm::vec2 at, float r) {
    return [at, r](float x, float y) { return (x - at.x) * (x - at.x) + (y - at.y) * (y - at.y) <= r * r; };
  };
  canvas.Fill(Rgb(255, 196, 40), disc({0.32f, 0.71f}, 0.16f));
  canvas.Fill(Rgb(255, 240, 150), disc({0.32f, 0.71f}, 0.09f));
  // The bomb: a red charge with its light.
  canvas.Fill(Rgb(36, 36, 44), disc({0.68f, 0.76f}, 0.11f));
  canvas.Fill(Rgb(220, 40, 40), disc({0.68f, 0.76f}, 0.085f));
  canvas.Fill(Rgb(120, 255, 120), disc({0.68f, 0.72f}, 0.025f));
  // A dark edge keeps the card readable on light and dark desktops.
  canvas.Fill(glm::vec4(0.1f, 0.12f, 0.2f, 0.9f), [&](float x, float y) {
    return card(x, y) && !InRoundedSquare(x, y, kInset + 0.012f, kRadius - 0.012f);
  });
  if (!canvas.image().SavePng(argv[1])) {
    std::fprintf(stderr, "app_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
