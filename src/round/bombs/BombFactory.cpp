/*
 * Builds low-poly meshes from lists of simple shapes and assembles whole bomb nodes around them.
 * The constructor makes the meshes and materials once for each template, and Create then hangs
 * them on as many nodes as are asked for, so bombs of a kind share their geometry. Builder gathers
 * the triangles, AddPart places one shape among them, and Finish turns the result into a mesh
 * whose first sub-mesh is the body and whose second, if present, is the rest. Blink changes the
 * shared light material, which reaches its users without visiting a node.
 */
#include "round/bombs/BombFactory.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/StaticValues.h"
#include "media/ParticleItem.h"
#include "platform/particles/ParticleRenderer.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "round/bombs/BombBall.h"
#include "round/bombs/BombBlack.h"
#include "round/bombs/BombBonus0.h"
#include "round/bombs/BombGen.h"
#include "round/bombs/BombMul.h"
#include "round/bombs/BombMulParts.h"
#include "round/bombs/BombRocket.h"

namespace td {
namespace {

constexpr int kRoundSides = 10;  // around spheres, cylinders and cones: low-poly but round
constexpr int kSphereRings = 6;
constexpr float kPi = 3.14159265f;
constexpr float kLightEmission = 1.0f;
constexpr int kEffectParticles = 48;  // a rate of 60 for half a second at most
constexpr float kEffectRate = 60.0f;
const glm::vec4 kLightOn{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 kLightOff{0.35f, 0.35f, 0.35f, 1.0f};

// Gathers triangles in four parallel arrays with one entry per vertex in each. Corners are not
// shared between triangles, since each face needs its own normal and texture coordinates. The
// transform, color and patternTile fields are read as triangles are added, so they must be set
// before a shape is drawn.
struct Builder {
  std::vector<glm::vec3> vertices;
  std::vector<glm::vec3> normals;
  std::vector<Color32> colors;
  std::vector<glm::vec2> uvs;
  glm::mat4 transform{1.0f};
  Color32 color{255, 255, 255, 255};
  float patternTile = 1.0f;

  /// One flat triangle, counter-clockwise seen from outside.
  void Triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    a = glm::vec3(transform * glm::vec4(a, 1.0f));
    b = glm::vec3(transform * glm::vec4(b, 1.0f));
    c = glm::vec3(transform * glm::vec4(c, 1.0f));
    // Taken from the transformed corners, so the normal already includes the part's rotation. Its
    // sign follows the corner order: a clockwise triangle would get a normal pointing inward.
    const glm::vec3 n = glm::cross(b - a, c - a);
    const float length = glm::length(n);
    // A triangle without area has no direction; it gets straight up instead of a division by zero.
    const glm::vec3 unit = length > 0.0f ? n / length : glm::vec3(0.0f, 1.0f, 0.0f);
    // A skin's pattern is projected on each face along the axis it faces most: low-poly faces
    // show it flat and even, with a break only where the projection turns.
    const glm::vec3 facing = glm::abs(unit);
    // Ties go to x first, then y: a normal of (0.6, 0.6, 0.53) counts as facing x and is mapped by
    // z and y.
    const int axis = facing.x >= facing.y && facing.x >= facing.z ? 0 : (facing.y >= facing.z ? 1 : 2);
    for (const glm::vec3& v : {a, b, c}) {
      vertices.push_back(v);
      normals.push_back(unit);
      colors.push_back(color);
      const glm::vec2 plane = axis == 0 ? glm::vec2(v.z, v.y) : (axis == 1 ? glm::vec2(v.x, v.z) : glm::vec2(v.x, v.y));
      // With a tile of 2, a corner at z = 3, y = 1 on a face along x gets (1.5, 0.5). The tile
      // must not be zero.
      uvs.push_back(plane / patternTile);
    }
  }
  // Corners go counter-clockwise around the outline; both halves share the diagonal from a to c
  // and keep that winding.
  void Quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }

  void Box(const glm::vec3& size) {
    const glm::vec3 h = size * 0.5f;
    // Corners 0 to 3 go round the -z face, and 4 to 7 repeat them at +z. Each quad below lists its
    // four so that they run counter-clockwise seen from outside.
    const glm::vec3 p[8] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
                            {-h.x, -h.y, h.z},  {h.x, -h.y, h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
    Quad(p[0], p[3], p[2], p[1]);  // -z
    Quad(p[4], p[5], p[6], p[7]);  // +z
    Quad(p[0], p[4], p[7], p[3]);  // -x
    Quad(p[1], p[2], p[6], p[5]);  // +x
    Quad(p[0], p[1], p[5], p[4]);  // -y
    Quad(p[3], p[7], p[6], p[2]);  // +y
  }

  // The minus on the sine makes a growing angle run counter-clockwise seen from above (+y). The
  // shapes below rely on this for outward faces.
  static glm::vec3 Around(float angle, float radius, float y) {
    return {radius * std::cos(angle), y, -radius * std::sin(angle)};
  }

  // Rings run from the top pole (ring 0) to the bottom one, 30 degrees apart. The two end rings
  // give 10 triangles each and the four between give 20 each: 100 triangles, or 300 vertices.
  void Sphere(float diameter) {
    const float r = diameter * 0.5f;
    auto at = [r](int ring, int side) {
      const float polar = kPi * static_cast<float>(ring) / kSphereRings;
      const float azimuth = 2.0f * kPi * static_cast<float>(side) / kRoundSides;
      return Around(azimuth, r * std::sin(polar), r * std::cos(polar));
    };
    for (int ring = 0; ring < kSphereRings; ++ring) {
      for (int side = 0; side < kRoundSides; ++side) {
        const glm::vec3 a = at(ring, side), b = at(ring + 1, side), c = at(ring + 1, side + 1), d = at(ring, side + 1);
        // At the top pole a and d coincide, and in the last ring b and c do. One triangle fills
        // the gap there, where a quad would add a second one without area.
        if (ring == 0) {
          Triangle(a, b, c);
        } else if (ring == kSphereRings - 1) {
          Triangle(a, b, d);
        } else {
          Quad(a, b, c, d);
        }
      }
    }
  }

  // Stands along y, centered on the origin. A cone uses the same base but closes to a point at +h,
  // so it needs no top cap: 20 triangles against a cylinder's 40.
  void Cylinder(float diameter, float height, bool cone) {
    const float r = diameter * 0.5f;
    const float h = height * 0.5f;
    for (int side = 0; side < kRoundSides; ++side) {
      const float a0 = 2.0f * kPi * static_cast<float>(side) / kRoundSides;
      const float a1 = 2.0f * kPi * static_cast<float>(side + 1) / kRoundSides;
      const glm::vec3 b0 = Around(a0, r, -h), b1 = Around(a1, r, -h);
      if (cone) {
        Triangle(b0, b1, {0.0f, h, 0.0f});
      } else {
        const glm::vec3 t0 = Around(a0, r, h), t1 = Around(a1, r, h);
        Quad(b0, b1, t1, t0);
        Triangle({0.0f, h, 0.0f}, t0, t1);
      }
      // The base lists its rim backwards compared with the top cap, which turns it to face down.
      Triangle({0.0f, -h, 0.0f}, b1, b0);
    }
  }
};

}  // namespace

namespace {

// Size is read by shape: a box uses all three values, a sphere only x as its diameter, and
// cylinders and cones x as diameter and y as height.
void AddPart(Builder& builder, const BombPart& part, const glm::vec3& at = glm::vec3(0.0f)) {
  const glm::quat rotation(glm::radians(part.euler));
  // The part turns about its own center, in degrees, and is moved afterwards, so its rotation does
  // not swing the offset or AT around.
  builder.transform = glm::translate(glm::mat4(1.0f), at + part.offset) * glm::mat4_cast(rotation);
  builder.color = part.color;
  switch (part.shape) {
    case BombPart::Shape::box: builder.Box(part.size); break;
    case BombPart::Shape::sphere: builder.Sphere(part.size.x); break;
    case BombPart::Shape::cylinder: builder.Cylinder(part.size.x, part.size.y, false); break;
    case BombPart::Shape::cone: builder.Cylinder(part.size.x, part.size.y, true); break;
  }
}

/// The mesh of BUILDER's triangles, split into sub-meshes after the first SPLIT vertices (0: one).
std::shared_ptr<Mesh> Finish(Builder& builder, size_t split) {
  auto mesh = std::make_shared<Mesh>();
  // Read before the arrays are moved out below; the builder is not meant to be used again after
  // this.
  const size_t count = builder.vertices.size();
  std::vector<uint32_t> indices(count);
  for (size_t i = 0; i < count; ++i) indices[i] = static_cast<uint32_t>(i);
  mesh->SetVertices(std::move(builder.vertices));
  mesh->SetNormals(std::move(builder.normals));
  mesh->SetColors(std::move(builder.colors));
  mesh->SetUvs(std::move(builder.uvs));
  mesh->SetIndices(std::move(indices));
  // A split at 0 or at the very end would leave one sub-mesh empty, so the mesh stays whole. For a
  // sphere body with one trim box, 300 of 336 vertices, the ranges are {0, 300} and {300, 36}.
  if (split > 0 && split < count) {
    mesh->SetSubMeshes({SubMesh{0, static_cast<uint32_t>(split)},
                        SubMesh{static_cast<uint32_t>(split), static_cast<uint32_t>(count - split)}});
  }
  return mesh;
}

}  // namespace

// Goes over the parts twice, because a sub-mesh is one continuous range: the body must be complete
// before the first trim vertex. For lights the first pass takes every light part, trim or not, and
// the second is skipped.
std::shared_ptr<Mesh> BombFactory::MakeMesh(const std::vector<BombPart>& parts, bool light, float patternTile) {
  Builder builder;
  builder.patternTile = patternTile;
  for (const BombPart& part : parts) {
    if (part.light == light && (light || !part.trim)) AddPart(builder, part);
  }
  const size_t body = builder.vertices.size();
  if (!light) {
    for (const BombPart& part : parts) {
      if (part.trim && !part.light) AddPart(builder, part);
    }
  }
  return Finish(builder, body);
}

std::shared_ptr<Mesh> BombFactory::DisplayMesh(const BombTemplate& bomb) {
  Builder builder;
  builder.patternTile = bomb.patternTile;
  for (const BombPart& part : bomb.parts) {
    if (!part.light && !part.trim) AddPart(builder, part);
  }
  // One sphere serves all the seats; AddPart shifts it by each seat in turn. These go in before
  // the split is read, which puts them in the skin's sub-mesh.
  const BombPart bomblet{BombPart::Shape::sphere, glm::vec3(bomb.bombletDiameter), {}, {}, bomb.bombletColor};
  for (const glm::vec3& seat : bomb.bombletSeats) AddPart(builder, bomblet, seat);
  const size_t body = builder.vertices.size();
  for (const BombPart& part : bomb.parts) {
    if (part.light || part.trim) AddPart(builder, part);
  }
  std::shared_ptr<Mesh> mesh = Finish(builder, body);
  mesh->name = std::string(bomb.name) + "_display";
  return mesh;
}

std::vector<std::shared_ptr<Material>> BombFactory::DisplayMaterials() {
  // The order matches the sub-meshes of DisplayMesh: body first, then trim and lights.
  return {std::make_shared<Material>(glm::vec4(1.0f), "bomb"),
          std::make_shared<Material>(glm::vec4(1.0f), "bomb_trim")};
}

BombFactory::BombFactory(const std::array<BombTemplate, BombManager::kBombTypeCount>& templates)
    : templates_(templates),
      body_(std::make_shared<Material>(glm::vec4(1.0f), "bomb")),
      trim_(std::make_shared<Material>(glm::vec4(1.0f), "bomb_trim")),
      light_(std::make_shared<Material>(kLightOn, "bomb_light")) {
  light_->SetFloat("_Emission", kLightEmission);
  spark_ = MakeMesh({{BombPart::Shape::box, glm::vec3(1.0f), {}, {}, Color32{255, 255, 255, 255}}}, false);
  for (size_t k = 0; k < templates.size(); ++k) {
    const BombTemplate& t = templates[k];
    bodies_[k] = MakeMesh(t.parts, false, t.patternTile);
    bodies_[k]->name = t.name;
    bool hasLight = false;
    for (const BombPart& part : t.parts) hasLight |= part.light;
    // Kinds without a light part keep a null mesh here, and Create reads that as no light child.
    if (hasLight) lights_[k] = MakeMesh(t.parts, true);
    if (!t.bombletSeats.empty()) {
      bomblets_[k] = MakeMesh({{BombPart::Shape::sphere, glm::vec3(t.bombletDiameter), {}, {}, t.bombletColor}}, false,
                              t.patternTile);
    }
  }
}

// Time 2.3 leaves 0.3 and is on; 2.7 leaves 0.7 and is off. The material is touched only when the
// state changes. It also draws the particles of the attached effects, so a change here reaches
// those too.
void BombFactory::Blink(double time) {
  const bool on = std::fmod(time, 1.0) < 0.5;
  if (on == lightOn_) return;
  lightOn_ = on;
  light_->color = on ? kLightOn : kLightOff;
  light_->SetFloat("_Emission", on ? kLightEmission : 0.0f);
}

Node& BombFactory::Create(Scene& scene, Node* parent, int kind, const glm::vec3& hideOffset) const {
  const BombTemplate& t = templates_[static_cast<size_t>(kind)];
  // Opens the build that FinishBuild closes once every part is attached. BombBall, for one,
  // collects its sphere colliders in Awake and would miss those added after it woke.
  scene.BeginBuild();
  Node& bomb = scene.CreateNode(t.name, parent);
  bomb.SetLayer(t.layer);
  // Born hidden, in the pooled state: a pool of bodies made in one spot with their colliders on
  // would pair up in the broadphase, and those pairs would be walked every step from then on.
  bomb.SetPosition(StaticValues::ObjectHide + hideOffset);
  bomb.AddComponent<MeshRenderer>(bodies_[static_cast<size_t>(kind)], body_).SetSharedMaterials({body_, trim_});
  if (t.bombType != BombManager::BombType::bonus) {
    // A skin's model change; no mesh until a skin with one is worn.
    Node& decor = scene.CreateNode(kDecorNode, &bomb);
    decor.SetLayer(t.layer);
    decor.AddComponent<MeshRenderer>(nullptr, trim_);
  }
  if (lights_[static_cast<size_t>(kind)] != nullptr) {
    Node& light = scene.CreateNode("light", &bomb);
    light.SetLayer(t.layer);
    MeshRenderer& renderer = light.AddComponent<MeshRenderer>(lights_[static_cast<size_t>(kind)], light_);
    renderer.castShadows = false;
  }
  Rigidbody& body = bomb.AddComponent<Rigidbody>();
  body.SetMass(t.mass);
  body.SetDrag(t.drag);
  body.SetAngularDrag(t.angularDrag);
  body.SetUseGravity(t.useGravity);
  body.SetContinuousCollision(true);  // 130 to 200 units/s: several units a step
  // Kinematic with its colliders off, the body rests until a throw frees it.
  body.SetKinematic(true);
  // The solid sphere must be added before the touch one, since BombBall tells them apart by
  // component order.
  bomb.AddComponent<SphereCollider>(t.colliderRadius).SetEnabled(false);
  if (t.touchRadius > 0.0f) {
    SphereCollider& touch = bomb.AddComponent<SphereCollider>(t.touchRadius);
    touch.SetTrigger(true);
    touch.SetEnabled(false);
  }
  if (t.effect) {
    Node& effect = scene.CreateNode("effect", &bomb);
    effect.SetLocalPosition(t.effectOffset);
    ParticleSystem& system = effect.AddComponent<ParticleSystem>(kEffectParticles);
    system.main.loop = true;
    system.main.startLifetime = {0.25f, 0.5f};
    system.main.startSpeed = {1.0f, 3.0f};
    system.main.startSize = {0.2f, 0.45f};
    system.main.endSize = 0.2f;
    // Template colors run from 0 to 255 and the particle system gets them scaled to 0 to 1, so 51
    // becomes 0.2.
    system.main.startColor = glm::vec4(t.effectColor) / 255.0f;
    system.emission.rateOverTime = kEffectRate;
    system.shape.radius = 0.15f;
    system.shape.randomizeDirection = 1.0f;
    effect.AddComponent<ParticleRenderer>(spark_, light_);
    effect.AddComponent<ParticleItem>();
  }
  // Each bomblet has a body and collider of its own, held still like the bomb's, and sits at its
  // seat as a child of the bomb.
  for (const glm::vec3& seat : t.bombletSeats) {
    Node& bomblet = scene.CreateNode("bomblet", &bomb);
    bomblet.SetLayer(t.layer);
    bomblet.SetLocalPosition(seat);
    bomblet.AddComponent<MeshRenderer>(bomblets_[static_cast<size_t>(kind)], body_);
    Rigidbody& part = bomblet.AddComponent<Rigidbody>();
    part.SetMass(t.bombletMass);
    part.SetContinuousCollision(true);
    part.SetKinematic(true);
    bomblet.AddComponent<SphereCollider>(t.bombletDiameter * 0.5f).SetEnabled(false);
    bomblet.AddComponent<BombMulParts>();
  }
  using BombType = BombManager::BombType;
  // Chosen by the template's bombType, not by KIND. The ball takes no values from the template
  // here, as it sets its own knock-back radius and force in Awake.
  switch (t.bombType) {
    case BombType::gen: bomb.AddComponent<BombGen>(t.force); break;
    case BombType::black: bomb.AddComponent<BombBlack>(t.force, t.boomTime); break;
    case BombType::mul: bomb.AddComponent<BombMul>(t.force, t.boomTime); break;
    case BombType::ball: bomb.AddComponent<BombBall>(); break;
    case BombType::rocket: bomb.AddComponent<BombRocket>(t.force, t.boomTime); break;
    case BombType::bonus: bomb.AddComponent<BombBonus0>(t.radius, t.damage, t.force); break;
  }
  scene.FinishBuild(bomb);
  return bomb;
}

}  // namespace td
