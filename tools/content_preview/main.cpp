// content_preview: draws a cooked level (pieces, plinth, props) to a PNG with a small software
// rasteriser, so recipe authors can look at a building without starting the game.
//   content_preview CONTENT_DIR COUNTRY LEVEL OUT.png [ANGLE_DEGREES]
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "core/ResourcePaths.h"
#include "platform/resources/ResourceLoader.h"

namespace {

constexpr int kWidth = 540, kHeight = 960;

// The picture and its depth buffer, both stored row by row from the top left. Shapes can be drawn
// in any order because the nearest surface wins at each pixel, but viewProjection must be set
// before the first one.
struct Canvas {
  std::vector<uint8_t> rgb = std::vector<uint8_t>(kWidth * kHeight * 3, 0);
  std::vector<float> depth = std::vector<float>(kWidth * kHeight, 1e30f);
  glm::mat4 viewProjection{1.0f};
  // The direction the light travels, pointing down, which is why Triangle negates the dot product
  // with the surface normal.
  glm::vec3 sun = glm::normalize(glm::vec3(-0.45f, -1.0f, -0.3f));

  // Shades the whole triangle with one normal, projects its corners to pixels, then tests each
  // pixel centre in the clamped bounding box. Back faces are drawn too, but the winding decides
  // which way the normal points and so how bright the face is.
  void Triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, uint32_t color) {
    const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
    // Faces turned away from the sun keep 0.45 of their colour, and one facing it squarely gets
    // 1.0.
    const float light = 0.45f + 0.55f * std::max(0.0f, -glm::dot(n, sun));
    glm::vec3 p[3];
    const glm::vec3 in[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
      const glm::vec4 clip = viewProjection * glm::vec4(in[i], 1.0f);
      // One corner behind or almost at the eye drops the whole triangle. There is no clipping, and
      // dividing by a w near zero or below it would throw the corner to a meaningless place.
      if (clip.w <= 0.1f) return;
      // Clip space has y up and the image has y down, hence the flip. The third component keeps w,
      // the distance along the view direction, for the depth test.
      p[i] = glm::vec3((clip.x / clip.w * 0.5f + 0.5f) * kWidth, (1.0f - (clip.y / clip.w * 0.5f + 0.5f)) * kHeight,
                       clip.w);
    }
    const int x0 = std::max(0, static_cast<int>(std::min({p[0].x, p[1].x, p[2].x})));
    const int x1 = std::min(kWidth - 1, static_cast<int>(std::max({p[0].x, p[1].x, p[2].x})));
    const int y0 = std::max(0, static_cast<int>(std::min({p[0].y, p[1].y, p[2].y})));
    const int y1 = std::min(kHeight - 1, static_cast<int>(std::max({p[0].y, p[1].y, p[2].y})));
    // Twice the signed area. Dividing the weights by it makes them positive inside the triangle
    // for either winding, and the check below skips triangles seen edge-on.
    const float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
    if (std::abs(area) < 1e-6f) return;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const float px = x + 0.5f, py = y + 0.5f;
        const float w0 = ((p[1].x - px) * (p[2].y - py) - (p[2].x - px) * (p[1].y - py)) / area;
        const float w1 = ((p[2].x - px) * (p[0].y - py) - (p[0].x - px) * (p[2].y - py)) / area;
        const float w2 = 1.0f - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        const float z = w0 * p[0].z + w1 * p[1].z + w2 * p[2].z;
        const size_t i = static_cast<size_t>(y) * kWidth + x;
        if (z >= depth[i]) continue;
        depth[i] = z;
        for (int ch = 0; ch < 3; ++ch) {
          // The lowest byte is red and the top byte is ignored: 0xff30a0f0 gives red 0xf0, green
          // 0xa0 and blue 0x30.
          rgb[i * 3 + ch] = static_cast<uint8_t>(std::min(255.0f, ((color >> (8 * ch)) & 0xff) * light));
        }
      }
    }
  }

  void Box(const glm::vec3& center, const glm::quat& rotation, const glm::vec3& half, uint32_t color) {
    const glm::mat3 r = glm::mat3_cast(rotation);
    // Bits 0, 1 and 2 of the index choose the positive side in x, y and z, so corner 5 is (+x, -y,
    // +z).
    auto corner = [&](int i) {
      return center + r * glm::vec3((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z);
    };
    // Each face lists its corners so that the cross product in Triangle points out of the box.
    // Reordering them would light that face from the inside.
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
      Triangle(corner(f[0]), corner(f[1]), corner(f[2]), color);
      Triangle(corner(f[0]), corner(f[2]), corner(f[3]), color);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: content_preview CONTENT_DIR COUNTRY LEVEL OUT.png [ANGLE_DEGREES]\n");
    return 2;
  }
  const std::string root = argv[1];
  const int country = std::atoi(argv[2]), level = std::atoi(argv[3]);
  const float angle = glm::radians(argc > 5 ? static_cast<float>(std::atof(argv[5])) : 35.0f);
  char path[64];
  std::snprintf(path, sizeof path, "%s", td::paths::Level(country, level).c_str());
  std::string problem;
  auto resource = td::ResourceLoader::LoadFile(*td::ResourceLoader::FileFor(root, path), path, problem);
  const std::string meshPath = td::paths::LevelMesh(country, level);
  auto meshResource = td::ResourceLoader::LoadFile(*td::ResourceLoader::FileFor(root, meshPath), meshPath, problem);
  if (!resource || !meshResource) {
    std::fprintf(stderr, "content_preview: cannot load %s: %s\n", path, problem.c_str());
    return 1;
  }
  const td::LevelData& l = *resource->level();
  Canvas canvas;
  for (size_t i = 0; i < canvas.rgb.size(); i += 3) {
    canvas.rgb[i] = 140, canvas.rgb[i + 1] = 200, canvas.rgb[i + 2] = 240;
  }
  const glm::vec3 centre = (l.boundsMin + l.boundsMax) * 0.5f;
  // Uses the first camera point's distance from the vertical axis plus 50, so cameraPath must not
  // be empty.
  const float radius = glm::length(glm::vec2(l.cameraPath[0].x, l.cameraPath[0].z)) + 50.0f;
  // With bounds from 0 to 40 in height the eye sits at 20 + 10 + 10 = 40 and looks slightly down
  // at the middle.
  const glm::vec3 eye(std::cos(angle) * radius, centre.y + 0.25f * (l.boundsMax.y - l.boundsMin.y) + 10.0f,
                      std::sin(angle) * radius);
  canvas.viewProjection = glm::perspective(glm::radians(60.0f), static_cast<float>(kWidth) / kHeight, 0.5f, 2000.0f) *
                          glm::lookAt(eye, glm::vec3(0, centre.y, 0), glm::vec3(0, 1, 0));
  const td::MeshData& mesh = meshResource->levelMesh()->mesh;
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    // The colour of the first corner fills the whole triangle, with no blending between vertices.
    canvas.Triangle(mesh.positions[mesh.indices[t]], mesh.positions[mesh.indices[t + 1]],
                    mesh.positions[mesh.indices[t + 2]], mesh.colors[mesh.indices[t]]);
  }
  for (const td::PieceData& piece : l.pieces) {
    if (piece.shape.kind == td::ShapeKind::box) {
      canvas.Box(piece.position, piece.rotation, piece.shape.halfExtents, piece.color);
      continue;
    }
    const td::HullData& hull = l.hulls[piece.shape.hull];
    for (uint32_t t = 0; t + 2 < hull.indexCount; t += 3) {
      auto at = [&](uint32_t k) {
        // Hull indices count from the hull's own firstPoint, and its points are local to the
        // piece, so they are rotated and then moved into the world.
        return piece.position + piece.rotation * l.hullPoints[hull.firstPoint + l.hullIndices[hull.firstIndex + t + k]];
      };
      canvas.Triangle(at(0), at(1), at(2), piece.color);
    }
  }
  for (const td::PropData& prop : l.props) canvas.Box(prop.position, prop.rotation, prop.halfExtents, prop.color);
  for (const td::BarrelData& b : l.barrels) {
    canvas.Box(b.position, glm::quat(1, 0, 0, 0), {b.radius, b.halfHeight, b.radius}, b.color);
  }
  for (const td::LiquidData& q : l.liquids) canvas.Box(q.position, glm::quat(1, 0, 0, 0), glm::vec3(q.radius), q.color);
  for (const td::FigureSpotData& f : l.figures) {
    // Raising the box by its half height of 0.9 puts its base at the figure's position.
    canvas.Box(f.position + glm::vec3(0, 0.9f, 0), glm::quat(1, 0, 0, 0), {0.35f, 0.9f, 0.35f}, 0xff30a0f0u);
  }
  if (stbi_write_png(argv[4], kWidth, kHeight, 3, canvas.rgb.data(), kWidth * 3) == 0) return 1;
  std::printf("%s: %s, %zu pieces\n", argv[4], l.archetype.c_str(), l.pieces.size());
  return 0;
}
