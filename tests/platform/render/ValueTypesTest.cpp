// The renderer's value types: bounds, meshes, materials, images, cube maps, sprites, settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/CubeMap.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Sprite.h"
#include "support/LogCapture.h"

namespace td {
namespace {

// Checks each value type on its own, with no scene, camera or back end: a test builds a value by
// hand, changes it or reads it back, and compares the result with figures worked out from the
// inputs. The tests share no fixture or state, so they can run in any order. Where input is
// refused or cut down, a LogCapture made in that test catches the messages to be counted or
// searched. Only the image test writes to disk, to a file in the temporary directory that it
// removes again.
TEST(Bounds, EncapsulateAndTransform) {
  Bounds box = Bounds::FromMinMax(glm::vec3(-1.0f), glm::vec3(1.0f));
  box.Encapsulate(glm::vec3(3.0f, 0.0f, 0.0f));
  EXPECT_EQ(box.min(), glm::vec3(-1.0f));
  EXPECT_EQ(box.max(), glm::vec3(3.0f, 1.0f, 1.0f));
  EXPECT_TRUE(box.Contains(glm::vec3(2.5f, 0.5f, -0.5f)));
  EXPECT_FALSE(box.Intersects(Bounds{glm::vec3(10.0f), glm::vec3(1.0f)}));

  // A mirroring, non-uniform transform: extents stay positive and exact.
  const glm::mat4 m =
      glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(5.0f, 0.0f, 0.0f)), glm::vec3(-2.0f, 1.0f, 3.0f));
  // Bounds hold a centre and half-sizes. The centre's x becomes 1 * -2 + 5 = 3; the half-sizes
  // take the scale without its sign: 1 * 2 = 2, 2 * 1 = 2 and 0.5 * 3 = 1.5.
  const Bounds moved = Bounds{glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(1.0f, 2.0f, 0.5f)}.Transformed(m);
  EXPECT_NEAR(moved.center.x, 3.0f, 1e-5f);
  EXPECT_NEAR(moved.extents.x, 2.0f, 1e-5f);
  EXPECT_NEAR(moved.extents.y, 2.0f, 1e-5f);
  EXPECT_NEAR(moved.extents.z, 1.5f, 1e-5f);
}

TEST(Mesh, PrimitivesWindOutwardWithBounds) {
  auto box = primitives::Box(glm::vec3(2.0f, 4.0f, 6.0f), glm::vec4(1.0f));
  // Four vertices for each of the six faces: corners are not shared between faces, so each face
  // can keep its own flat normal.
  EXPECT_EQ(box->vertexCount(), 24);
  EXPECT_EQ(box->triangleCount(), 12);
  EXPECT_EQ(box->bounds().extents, glm::vec3(1.0f, 2.0f, 3.0f));
  auto cone = primitives::Cone(2.0f, 5.0f, 6, glm::vec4(1.0f));
  EXPECT_EQ(cone->triangleCount(), 12);
  EXPECT_NEAR(cone->bounds().max().y, 5.0f, 1e-5f);
  EXPECT_NEAR(cone->bounds().min().y, 0.0f, 1e-5f);
  // Every triangle winds anticlockwise seen from outside: its geometric normal matches the
  // stored one and points away from the mesh's middle.
  for (const auto& mesh : {box, cone}) {
    EXPECT_TRUE(mesh->valid());
    const auto& v = mesh->vertices();
    const auto& i = mesh->indices();
    const glm::vec3 middle = mesh->bounds().center;
    for (size_t t = 0; t < i.size(); t += 3) {
      const glm::vec3 n = glm::normalize(glm::cross(v[i[t + 1]] - v[i[t]], v[i[t + 2]] - v[i[t]]));
      EXPECT_NEAR(glm::dot(n, mesh->normals()[i[t]]), 1.0f, 1e-5f) << mesh->name << " triangle " << t / 3;
      // The triangle's centroid, taken from the middle, must lie on the side its normal points to.
      // This holds as a test of facing outward because both shapes are convex.
      EXPECT_GT(glm::dot(n, (v[i[t]] + v[i[t + 1]] + v[i[t + 2]]) / 3.0f - middle), 0.0f) << mesh->name;
    }
  }
}

TEST(Mesh, AppendCarriesPositionsNormalsAndWinding) {
  auto box = primitives::Box(glm::vec3(2.0f), glm::vec4(1.0f));
  Mesh merged;
  merged.Append(*box, glm::translate(glm::mat4(1.0f), glm::vec3(10.0f, 0.0f, 0.0f)));
  // A mirror reverses the turn of every triangle, so Append has to swap the index order as well as
  // transform the normals; otherwise the loop below would find dot products of -1.
  merged.Append(*box, glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f)));  // mirrored
  EXPECT_EQ(merged.vertexCount(), 48);
  EXPECT_EQ(merged.triangleCount(), 24);
  EXPECT_TRUE(merged.valid());
  EXPECT_NEAR(merged.bounds().min().x, -1.0f, 1e-5f);
  // The first copy spans 9 to 11 in x and the mirrored one -1 to 1, so the merged bounds run from
  // -1 to 11.
  EXPECT_NEAR(merged.bounds().max().x, 11.0f, 1e-5f);
  ASSERT_EQ(merged.subMeshes().size(), 1u);
  // Both copies land in one range: 2 boxes * 12 triangles * 3 indices = 72. The second copy's
  // indices therefore start at 36.
  EXPECT_EQ(merged.subMeshes()[0].indexCount, 72u);
  const auto& v = merged.vertices();
  const auto& idx = merged.indices();
  for (size_t t = 36; t < idx.size(); t += 3) {  // the mirrored copy still faces outward
    const glm::vec3 n = glm::normalize(glm::cross(v[idx[t + 1]] - v[idx[t]], v[idx[t + 2]] - v[idx[t]]));
    EXPECT_NEAR(glm::dot(n, merged.normals()[idx[t]]), 1.0f, 1e-4f);
  }
}

TEST(Mesh, RecalculateNormalsAndSubMeshRanges) {
  Mesh quad;
  // The order matters: the first triangle's edges (0, 0, 1) and (1, 0, 1) have the cross product
  // (0, 1, 0), so the normals come out pointing up.
  quad.SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}});
  quad.SetIndices({0, 1, 2, 0, 2, 3});
  quad.RecalculateNormals();
  for (const glm::vec3& n : quad.normals()) EXPECT_NEAR(n.y, 1.0f, 1e-5f);
  quad.SetSubMeshes({{0, 3}, {3, 300}});  // the second range runs past the end: cut
  EXPECT_EQ(quad.subMeshes()[1].indexCount, 3u);
  quad.SetIndices({0, 1});
  EXPECT_FALSE(quad.valid());  // not whole triangles
}

TEST(Material, NamedValuesHaveAFixedCapacity) {
  LogCapture log;
  Material material(glm::vec4(1.0f), "glass");
  material.SetFloat("_Emission", 0.4f);
  material.SetVector("_Tint", glm::vec4(1, 2, 3, 4));
  EXPECT_FLOAT_EQ(material.GetFloat("_Emission"), 0.4f);
  EXPECT_EQ(material.GetVector("_Tint"), glm::vec4(1, 2, 3, 4));
  EXPECT_FLOAT_EQ(material.GetFloat("_Missing", 7.0f), 7.0f);
  // With _Emission already stored, kMaxProperties new names are at least one too many. The surplus
  // is refused with a warning and pushes out nothing set before.
  for (int i = 0; i < Material::kMaxProperties; ++i) material.SetFloat("_P" + std::to_string(i), 1.0f);
  EXPECT_GE(log.Count(LogLevel::warning, "no room"), 1);
  EXPECT_TRUE(material.HasProperty("_Emission"));  // earlier values survive
  EXPECT_NE(Material().id(), material.id());
}

TEST(Image, PngRoundTripKeepsBottomRowFirst) {
  Image image = Image::Filled(4, 3, Color32(0, 0, 255, 255));
  // Marking two opposite corners makes a flip show: PNG keeps its top row first, so a save or load
  // that did not turn the rows over would move red from row 0 to row 2.
  image.SetPixel(0, 0, Color32(255, 0, 0, 255));  // bottom-left
  image.SetPixel(3, 2, Color32(0, 255, 0, 255));  // top-right
  const std::string path = (std::filesystem::temp_directory_path() / "td_image_test.png").string();
  ASSERT_TRUE(image.SavePng(path));
  const auto loaded = Image::Load(path);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->pixels, image.pixels);
  std::filesystem::remove(path);

  LogCapture log;
  EXPECT_FALSE(Image::Load("/nonexistent/none.png").has_value());
  EXPECT_TRUE(log.Contains("/nonexistent/none.png"));
  EXPECT_FALSE(image.SavePng("/nonexistent/dir/x.png"));
  EXPECT_EQ(image.Pixel(-1, 0), Color32(0));  // outside: transparent black, no crash
}

TEST(CubeMap, GradientFacesMatchTheirDirections) {
  GradientSky sky;
  sky.zenith = glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
  sky.horizon = glm::vec4(1.0f, 1.0f, 1.0f, 1.0f);
  sky.nadir = glm::vec4(0.0f, 1.0f, 0.0f, 1.0f);
  sky.sunGlow = 0.0f;
  auto cube = CubeMap::Gradient(16, sky);
  // Blue is 1 at both zenith and horizon, so it barely changes near the top. Red climbs from 0 to
  // 1 between them, and no texel of an even-sized face is centred straight up, hence the wider
  // margin on the next line.
  EXPECT_NEAR(cube->Sample(glm::vec3(0, 1, 0)).b, 1.0f, 0.02f);
  EXPECT_NEAR(cube->Sample(glm::vec3(0, 1, 0)).r, 0.0f, 0.1f);
  EXPECT_NEAR(cube->Sample(glm::vec3(0, -1, 0)).g, 1.0f, 0.02f);
  EXPECT_GT(cube->Sample(glm::vec3(1, 0.01f, 0)).r, 0.6f);  // near the horizon: mostly white
  // Sampling a texel's own direction finds that texel, on every face.
  for (int face = 0; face < CubeMap::kFaces; ++face) {
    // Column 3, row 11 is off both the centre and the diagonal: swapped axes would read (11, 3),
    // and a mirrored one column 12 or row 4, so neither mistake finds the painted texel.
    cube->mutableFace(face).SetPixel(3, 11, Color32(9, 9, 9, 255));
    EXPECT_EQ(ToColor32(cube->Sample(cube->TexelDirection(face, 3, 11))), Color32(9, 9, 9, 255)) << face;
  }
}

TEST(Sprite, CreateClipsTheRectangleAndChecksScale) {
  auto texture = std::make_shared<Texture>(Image::Filled(100, 50, Color32(255)));
  auto whole = Sprite::Create(texture, PixelRect{0, 0, 100, 50}, glm::vec2(0.0f), 1.0f);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->size(), glm::vec2(100.0f, 50.0f));
  EXPECT_EQ(whole->uvMax(), glm::vec2(1.0f));

  LogCapture log;
  // Two things are corrected here, with one warning expected for each: the rectangle is cut to the
  // 100 - 50 = 50 by 50 - 25 = 25 pixels left in the texture, and a scale of 0 becomes 1.
  auto clipped = Sprite::Create(texture, PixelRect{50, 25, 100, 100}, glm::vec2(0.5f), 0.0f);
  ASSERT_NE(clipped, nullptr);
  EXPECT_EQ(clipped->rect().width, 50.0f);
  EXPECT_EQ(clipped->rect().height, 25.0f);
  EXPECT_EQ(clipped->pixelsPerUnit(), 1.0f);
  EXPECT_EQ(log.Count(LogLevel::warning), 2);
  EXPECT_EQ(Sprite::Create(nullptr, PixelRect{}, glm::vec2(0.0f), 1.0f), nullptr);
}

TEST(RenderSettings, GlobalsAndHemisphereAmbient) {
  RenderSettings settings;
  EXPECT_FALSE(settings.HasGlobal("_FogEnd"));
  settings.SetGlobalFloat("_FogStart", 0.0f);
  settings.SetGlobalFloat("_FogEnd", 1900.0f);
  settings.SetGlobalFloat("_FogEnd", 800.0f);  // replaced, not added
  EXPECT_FLOAT_EQ(settings.GetGlobalFloat("_FogEnd"), 800.0f);
  EXPECT_EQ(settings.GetGlobalTexture("_Skybox"), nullptr);
  settings.ambientSkyColor = glm::vec4(1, 0, 0, 1);
  settings.ambientEquatorColor = glm::vec4(0, 1, 0, 1);
  settings.ambientGroundColor = glm::vec4(0, 0, 1, 1);
  // Each ambient colour has a channel to itself, so exact equality shows that straight up, level
  // and straight down take one colour with nothing mixed in from the others.
  EXPECT_EQ(settings.AmbientFor(glm::vec3(0, 1, 0)), glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(settings.AmbientFor(glm::vec3(1, 0, 0)), glm::vec4(0, 1, 0, 1));
  EXPECT_EQ(settings.AmbientFor(glm::vec3(0, -1, 0)), glm::vec4(0, 0, 1, 1));
}

}  // namespace
}  // namespace td
